#pragma once
// A health pickup: heals the player who walks into it, unless already at full health.
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "kit/player.h"

namespace sp {

class PickupOnTriggerEnter : public Component {
 public:
  bool removeOnUse = true;
  float healthToAdd = 20;
  Clip healthPickupSound;
  Ref<AudioSource> audioSource;         // the player's, taken on contact
  Ref<kit::Player> FPSPlayerComponent;  // the touching player

 protected:
  void onTriggerEnter(Collider& other) override;
};

}  // namespace sp
