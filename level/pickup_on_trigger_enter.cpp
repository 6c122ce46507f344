/*
 * Runs once per trigger contact: the tag check, the player lookup and the health check each end
 * the call early, so a refused contact leaves the pickup in place.
 */
#include "level/pickup_on_trigger_enter.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "kit/damage.h"

namespace sp {

void PickupOnTriggerEnter::onTriggerEnter(Collider& other) {
  log().info("Triggered");
  log().info("Other: " + other.displayText());
  Object& touching = other.object();
  if (!touching.compareTag(kit::kPlayerTag)) return;
  FPSPlayerComponent = touching.get<kit::Player>();
  // An audioSource set beforehand stays in use when the player has none.
  if (AudioSource* source = touching.get<AudioSource>()) audioSource = source;
  kit::Player* player = FPSPlayerComponent.get();
  if (!player) {
    log().error("PickupOnTriggerEnter '" + object().path() + "': '" + touching.path() +
                "' is tagged Player but has no player component");
    return;
  }
  // At 100 of 100 the pickup is kept; at 99 of 100 it goes on to heal.
  if (!(player->hitPoints < player->maximumHitPoints)) {
    log().info("Health is Already Full");
    return;
  }
  player->heal(healthToAdd, false);
  if (audioSource && healthPickupSound) audioSource->playOneShot(healthPickupSound);
  if (removeOnUse) object().destroy();
}

}  // namespace sp
