#pragma once
// A bomb of Bomb mode. While a collider stays in its trigger volume, it tests whether
// the main camera looks at something tagged "Enemy" (a part of the bomb); if so the
// defusal scene plays, and afterwards control goes back to the player while anything
// tagged "Enemy" remains, or else the countdown freezes and the level is won.
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/sequence.h"
#include "engine/ui/widgets.h"
#include "engine/visual.h"
#include "kit/player_weapons.h"

namespace sp {

class DiffusableBomb : public Component {
 public:
  Ref<Object> myCam;  // close-up camera of the defusal
  Ref<Text3D> timerText;
  Ref<Animator> animator;
  std::string DetonatedString;  // the animation parameter set when the defusal starts
  Ref<Object> pliers;

 private:
  std::optional<RaycastHit> sHit;
  Ref<kit::PlayerWeapons> PlayerWeaponsComponent;

 public:
  Ref<Object> ParticleSystem;  // effect of the live bomb, optional

 protected:
  void awake() override;
  void onTriggerStay(Collider& other) override;

 private:
  Sequence AnimateTimerText();
  Sequence FlagBar(float seconds);
  void selectWeapon(int slot);
};

}  // namespace sp
