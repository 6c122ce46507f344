/*
 * Polls the weapons component's grenade count each update and redraws the label only when the
 * number changes.
 */
#include "level/grenades_text.h"

#include <string>

#include "engine/engine.h"

namespace sp {

int GrenadesText::count() const {
  const kit::PlayerWeapons* weapons = PlayerWeaponsComponent.get();
  return weapons ? weapons->grenadeCount() : 0;
}

void GrenadesText::start() {
  textComponent = object().get<Text>();
  PlayerWeaponsComponent = engine().findObjectOfType<kit::PlayerWeapons>();
  currentAmmo = count();
  // Left at 0 although the label is already drawn: a stock of 3 is drawn again by the first
  // update(), a stock of 0 is not.
  oldAmmo = 0;
  UpdateText();
}

void GrenadesText::update() {
  currentAmmo = count();
  if (currentAmmo == oldAmmo) return;
  UpdateText();
  oldAmmo = currentAmmo;
}

void GrenadesText::UpdateText() {
  if (textComponent) textComponent->text = std::to_string(currentAmmo);
}

}  // namespace sp
