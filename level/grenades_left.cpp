/*
 * Polls the weapons component's grenade count and treats any difference from oldAmmo as the signal
 * to save and redraw. start() must run first, since it gives the component and the label the same
 * saved number.
 */
#include "level/grenades_left.h"

#include <string>

#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {

void GrenadesLeft::start() {
  PlayerWeaponsComponent = engine().findObjectOfType<kit::PlayerWeapons>();
  oldAmmo = prefs().getInt(keys::PlayerGrenades);
  if (kit::PlayerWeapons* weapons = PlayerWeaponsComponent.get())
    weapons->setGrenadeCount(prefs().getInt(keys::PlayerGrenades));
  else
    log().error("GrenadesLeft '" + object().path() + "': no player weapons in the scene; the stock is only shown");
  // With both counts equal, update() writes nothing until the component's count differs; without a
  // component the label keeps this number.
  newAmmo = oldAmmo;
  t_Text = object().get<Text>();
  UpdateText();
}

void GrenadesLeft::update() {
  const kit::PlayerWeapons* weapons = PlayerWeaponsComponent.get();
  if (!weapons) return;
  newAmmo = weapons->grenadeCount();
  if (newAmmo == oldAmmo) return;
  prefs().setInt(keys::PlayerGrenades, newAmmo);
  UpdateText();
  oldAmmo = newAmmo;
}

void GrenadesLeft::UpdateText() {
  if (t_Text) t_Text->text = std::to_string(newAmmo);
}

}  // namespace sp
