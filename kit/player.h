#pragma once
// The player: hit points, healing, and death with its fade to black. Also the
// controls of this frame, read from Input or written by the bot.
#include <string_view>

#include "engine/audio.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "kit/damage.h"

namespace sp {
class Input;
}

namespace sp::kit {

struct Controls {
  Vec2 move{0, 0};  // -1..1: x right, y forward
  Vec2 look{0, 0};  // degrees this frame: x yaw right, y pitch up
  bool jump = false;
  bool fire = false;
  bool reload = false;
  bool throwGrenade = false;
  int selectSlot = -1;  // a weapon slot to switch to; -1 for none
};

class Player : public Damageable {
 public:
  static constexpr std::string_view kDeathMessage = "Player Died!";
  static constexpr double kFadeSeconds = 1.2;         // to black, then the loss is reported
  static constexpr double kOverlayHoldSeconds = 1.0;  // then the overlay hides

  float hitPoints = 100;
  float maximumHitPoints = 100;
  Clip hurtSound;
  Clip deathSound;
  float lookSensitivity = 1;
  // While set, Input is not read: whoever drives the player writes `controls`.
  bool externalControls = false;
  Controls controls;

  // Adds hit points up to the maximum (past it with `ignoreMaximum`); a dead player
  // stays dead.
  void heal(float amount, bool ignoreMaximum = false);
  void takeHit(const Hit& hit) override;
  bool dead() const { return dead_; }
  // The fade overlay's opacity, 0 while alive.
  float fadeAlpha() const;
  double lastHurtTime() const { return lastHurtTime_; }

 protected:
  void awake() override;
  void update() override;

 private:
  void die();
  void setFade(float alpha);
  Sequence deathSequence();

  Ref<Object> overlay_;
  bool dead_ = false;
  bool fading_ = false;
  double deathTime_ = 0;
  double lastHurtTime_ = -1;
};

// Controls from the keyboard, mouse and touch axes of this frame.
Controls readControls(const Input& input, float lookSensitivity);

}  // namespace sp::kit
