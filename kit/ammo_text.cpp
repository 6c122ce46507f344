/*
 * Polls the player's weapon each update and touches the Text only when the slot, rounds or reload
 * state differ from those last shown.
 */
#include "kit/ammo_text.h"

#include "engine/object.h"
#include "kit/damage.h"
#include "kit/player_weapons.h"

namespace sp::kit {

std::string AmmoText::format(int magazine, int reserve) {
  std::string s = std::to_string(magazine);
  if (reserve >= 0) s += " / " + std::to_string(reserve);
  return s;
}

void AmmoText::update() {
  if (!weapons_)
    if (Object* o = findPlayer(engine())) weapons_ = Ref<PlayerWeapons>(o->get<PlayerWeapons>());
  const PlayerWeapons* weapons = weapons_.get();
  Text* text = object().get<Text>();
  if (!weapons || !text) return;
  const WeaponBehaviour* w = weapons->currentBehaviour();
  const Shown now = w ? Shown{weapons->currentWeapon(), w->ammoInMagazine, w->reserveAmmo, w->reloading()}
                      : Shown{weapons->currentWeapon(), 0, 0, false};
  // Colours aren't compared, so one assigned later shows only at the next change.
  if (now == shown_) return;
  shown_ = now;
  if (Object* label = reloadingLabel.get()) label->setActive(now.reloading);
  if (!w) {
    text->text.clear();
    return;
  }
  text->text = format(now.magazine, now.reserve);
  // Reloading wins over empty. An unlimited reserve is negative, so it doesn't count as empty even
  // with the magazine at 0.
  text->color = now.reloading ? reloadingColor : now.magazine == 0 && now.reserve == 0 ? emptyColor : color;
}

}  // namespace sp::kit
