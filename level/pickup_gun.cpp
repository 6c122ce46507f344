/*
 * Passes on contacts from player-tagged objects by message name, so it needs no pickup type.
 */
#include "level/pickup_gun.h"

#include "engine/object.h"
#include "engine/physics.h"
#include "kit/damage.h"

namespace sp {

void PickupGun::onTriggerEnter(Collider& other) {
  if (other.object().compareTag(kit::kPlayerTag)) object().sendMessage("PickUpItem");
}

}  // namespace sp
