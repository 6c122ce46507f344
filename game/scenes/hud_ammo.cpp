// The ammunition panel of the level's HUD: the weapon in hand's magazine and reserve,
// and a label while it reloads. Bottom centre, clear of the thumbs' controls.
#include "game/scenes/hud_ammo.h"

#include "game/ui_builder.h"
#include "kit/ammo_text.h"

namespace sp {

void buildAmmoHud(Object& hud, const ContentSet& content) {
  Object& panel = ui::pin(ui::panel(hud, "AmmoPanel", {500, 640, 280, 60}, ui::kPanel), anchors::kBottom);
  ui::text(panel, "Label", {10, 0, 80, 60}, content.text("hud_ammo.label"), 22, ui::kDim, TextAlign::Left);
  Text& text = ui::text(panel, "AmmoText", {80, 0, 190, 60}, "", 34, kWhite, TextAlign::Right);
  Text& reloading =
      ui::text(panel, "ReloadingText", {0, -44, 280, 40}, content.text("hud_ammo.reloading"), 26, ui::kAccent);
  reloading.object().setActive(false);
  auto& ammo = text.object().add<kit::AmmoText>();
  ammo.reloadingLabel = Ref<Object>(reloading.object());
  ammo.color = kWhite;
  ammo.reloadingColor = ui::kDim;
  ammo.emptyColor = ui::kBad;
}

}  // namespace sp
