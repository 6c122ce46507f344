#pragma once
// One builder per scene of the build.
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/ui/rect.h"
#include "game/content_set.h"
#include "game/navmesh_cache.h"

namespace sp {

class PlayerSettingsPanel;
class WatchVideo;

void buildMainMenu(Scene& scene, const ContentSet& content);
// The language button of the main menu's settings panel.
void buildLanguageChoice(Object& settingsPanel, const ContentSet& content);
// The settings of look, view, graphics and touch controls, built alike wherever they
// show: invert-Y and the graphics choice in a column from `left`, the four sliders in
// one from `right` (the touch controls' two only while they show, with `touchOnlyWhenShown`).
struct PlayerSettingsLayout {
  Vec2 left{0, 0};
  Vec2 right{0, 0};
  bool touchOnlyWhenShown = false;
};
PlayerSettingsPanel& buildPlayerSettings(Object& parent, const ContentSet& content, const PlayerSettingsLayout& layout);
// The key bindings screen on `canvas`, in place of `settingsPanel` while it shows, and
// the settings panel's button at `opener` that opens it.
void buildKeyBindings(Object& canvas, Object& settingsPanel, Rect opener, const ContentSet& content);
// The rewarded video's three popups (watching, not available, watched) on `parent`, at
// `over`, handed to `video`.
void buildVideoPopups(Object& parent, WatchVideo& video, Rect over, const ContentSet& content);
void buildLevelSelection(Scene& scene, const ContentSet& content);
void buildLoading(Scene& scene, const ContentSet& content);
// The level scene of a mode (1, 2 or 3): all its levels, the one to play picked at start.
void buildLevelScene(Scene& scene, const ContentSet& content, NavMeshCache& meshes, int mode);

}  // namespace sp
