#pragma once
// The player: hit points, healing, and death with its fade to black. Also the
// controls of this frame, read from Input or written by the bot.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio.h"
#include "engine/bindings.h"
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
  int selectSlot = -1;      // a weapon slot to switch to; -1 for none
  bool nextWeapon = false;  // to the next slot the player may use
};

// One hit the player took, for the HUD's direction marker.
struct Hurt {
  double time = 0;
  float damage = 0;
  Vec3 from{0};          // where it came from: the attacker, or towards the blast
  bool located = false;  // false when nothing says where it came from
};

class Player : public Damageable {
 public:
  static constexpr std::size_t kKeptHurts = 8;
  static constexpr double kFadeSeconds = 1.2;         // to black, then the loss is reported
  static constexpr double kOverlayHoldSeconds = 1.0;  // then the overlay hides

  float hitPoints = 100;
  float maximumHitPoints = 100;
  Clip hurtSound;
  Clip deathSound;
  float lookSensitivity = 1;
  bool invertY = false;
  // What the level is told when the player dies, in the player's language.
  std::string deathMessage;  // looking up and down turned round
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
  // Every hit taken counts one (wrapping round); the last kKeptHurts are kept, the
  // n-th (from 0) at index n % kKeptHurts.
  std::uint32_t hurtCount() const { return hurtCount_; }
  const std::array<Hurt, kKeptHurts>& recentHurts() const { return hurts_; }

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
  std::uint32_t hurtCount_ = 0;
  std::array<Hurt, kKeptHurts> hurts_{};
};

// Controls from the keyboard, mouse and touch axes of this frame.
Controls readControls(const Input& input, const Bindings& bindings, float lookSensitivity, bool invertY = false);

}  // namespace sp::kit
