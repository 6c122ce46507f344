#pragma once
// One builder per scene of the build.
#include "engine/scene.h"
#include "game/content_set.h"
#include "game/navmesh_cache.h"

namespace sp {

void buildMainMenu(Scene& scene, const ContentSet& content);
// The language button of the main menu's settings panel.
void buildLanguageChoice(Object& settingsPanel, const ContentSet& content);
void buildLevelSelection(Scene& scene, const ContentSet& content);
void buildLoading(Scene& scene, const ContentSet& content);
// The level scene of a mode (1, 2 or 3): all its levels, the one to play picked at start.
void buildLevelScene(Scene& scene, const ContentSet& content, NavMeshCache& meshes, int mode);

}  // namespace sp
