#include "kit/pickup.h"

#include "engine/engine.h"
#include "kit/damage.h"
#include "kit/player_weapons.h"

namespace sp::kit {

bool ItemPickup::onMessage(std::string_view message) {
  if (message != kMessage) return false;
  collect();
  return true;
}

bool ItemPickup::collect() {
  if (collected_ && removeOnPickup) return false;  // already taken, going away
  Object* player = findPlayer(engine());
  auto* weapons = player ? player->get<PlayerWeapons>() : nullptr;
  if (!weapons) {
    log().warning("ItemPickup '" + object().path() + "': no player to take it");
    return false;
  }
  if (kind == Kind::Grenades) {
    weapons->addGrenades(amount);
  } else {
    // Rounds for a weapon the player cannot draw go to the one in hand.
    const int slot = weaponIndex + 1;
    WeaponBehaviour* w = weaponIndex >= 0 && weapons->mayUse(slot) ? weapons->behaviourInSlot(slot) : nullptr;
    if (!w) w = weapons->currentBehaviour();
    if (!w || w->addAmmo(amount) == 0) return false;  // left lying for when it is needed
  }
  if (auto* source = player->get<AudioSource>(); source && pickupSound) source->playOneShot(pickupSound);
  collected_ = true;
  if (removeOnPickup) object().destroy();
  return true;
}

}  // namespace sp::kit
