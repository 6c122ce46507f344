#include "game/scenes/hud_minimap.h"

#include "core/numbering.h"
#include "engine/visual.h"
#include "game/ui_builder.h"
#include "level/bomb_guide.h"
#include "level/minimap.h"

namespace sp {

void buildMinimapHud(Object& hud, Object& geometry, const ContentSet& content, int mode) {
  // Under the countdown and the pause key, clear of the counters on the left.
  Object& panel = ui::pin(ui::group(hud, "Minimap"), anchors::kTopRight);
  auto* rt = panel.get<RectTransform>();
  rt->stretch = false;
  rt->rect = {1064, 160, 196, 196};
  Minimap& map = Minimap::build(panel);
  map.geometry = Ref<Object>(geometry);
  if (mode != kModeBomb) return;

  map.markerLabel = content.text("bomb.marker");
  map.metres = content.text("hud.metres");
  map.markerDistance = Ref<Text>(
      ui::pin(ui::text(hud, "MarkerDistance", {1064, 360, 196, 32}, "", 24, ui::kAccent), anchors::kTopRight));

  // The guide stays awake on its own object while the hint's panel comes and goes.
  auto& guide = ui::group(hud, "BombGuide").add<BombGuide>();
  Object& hint = ui::pin(ui::panel(hud, "DefuseHint", {340, 596, 600, 56}, ui::kPanel), anchors::kBottom);
  guide.hintPanel = Ref<Object>(hint);
  guide.hint = Ref<Text>(ui::text(hint, "Text", {10, 0, 580, 56}, "", 26, kWhite));
  guide.walkUpText = content.text("bomb.defuse_hint");
  guide.aimText = content.text("bomb.aim_hint");
  guide.defusingText = content.text("bomb.defusing");
}

void addBombBeacon(Object& bomb) {
  // A column of light with a lamp on top: seen over the walls from across the map.
  Object& beacon = bomb.createChild(BombGuide::kBeaconName);
  beacon.transform().localPosition = {0, 2.6f, 0};
  auto& lamp = beacon.add<Visual>();
  lamp.shape = Shape::Sphere;
  lamp.size = Vec3{0.8f};
  lamp.color = Color::rgba8(255, 190, 30);
  lamp.emissive = true;
  Object& column = beacon.createChild("Column");
  auto& light = column.add<Visual>();
  light.shape = Shape::Cylinder;
  light.size = {0.6f, 8.0f, 0.6f};  // a few pixels wide at 80 m, whatever the render scale
  light.offset = {0, 4.3f, 0};
  light.color = Color::rgba8(255, 200, 60);
  light.emissive = true;
}

}  // namespace sp
