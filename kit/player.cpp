/*
 * Reduces the devices' input to one set of controls per frame and carries the player from hits to
 * death. A hit lowers the hit points and is recorded in a ring; the one that brings them to 0 or
 * below sets the dead flag, shows the overlay and starts the death sequence. From then on update
 * raises the overlay's opacity while the sequence waits, reports the death to the level and later
 * hides the overlay.
 */
#include "kit/player.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "kit/level_events.h"

namespace sp::kit {

Controls readControls(const Input& input, const Bindings& bindings, float lookSensitivity, bool invertY) {
  const auto held = [&](Action a) { return actionHeld(input, bindings, a); };
  const auto down = [&](Action a) { return actionDown(input, bindings, a); };
  Controls c;
  Vec2 keys{0, 0};
  // The arrows always move as well, whatever the letters are bound to.
  if (held(Action::Forward) || input.getKey(KeyCode::UpArrow)) keys.y += 1;
  if (held(Action::Back) || input.getKey(KeyCode::DownArrow)) keys.y -= 1;
  if (held(Action::Right) || input.getKey(KeyCode::RightArrow)) keys.x += 1;
  if (held(Action::Left) || input.getKey(KeyCode::LeftArrow)) keys.x -= 1;
  c.move = input.move + keys;
  // Only longer vectors are shortened: forward and right together give (0.71, 0.71), while a stick
  // pushed halfway keeps its 0.5.
  const float len = glm::length(c.move);
  if (len > 1) c.move /= len;
  c.look = input.look * lookSensitivity;
  if (invertY) c.look.y = -c.look.y;
  c.jump = held(Action::Jump);
  c.fire = held(Action::Fire);
  c.reload = down(Action::Reload);
  c.throwGrenade = down(Action::Grenade);
  c.nextWeapon = down(Action::NextWeapon);
  // Counting down lets the lowest slot win when several are pressed at once. The cast needs the
  // ten slot actions to be consecutive in the enum.
  for (int slot = 9; slot >= 0; --slot)
    if (down(static_cast<Action>(static_cast<int>(Action::Slot0) + slot))) c.selectSlot = slot;
  return c;
}

void Player::awake() {
  if (Object* o = object().find("FadeCanvas/FadeOverlay")) overlay_ = o;
}

void Player::update() {
  if (!externalControls) controls = readControls(engine().input(), engine().bindings(), lookSensitivity, invertY);
  // Also wipes whatever an external driver wrote this frame.
  if (dead_) controls = Controls{};
  if (fading_) setFade(static_cast<float>((time().time() - deathTime_) / kFadeSeconds));
}

void Player::heal(float amount, bool ignoreMaximum) {
  // Written as a negation so that NaN is turned away along with zero and negative amounts.
  if (dead_ || !(amount > 0)) return;
  const float healed = hitPoints + amount;
  // Hit points already past the maximum are not cut back: with a maximum of 100, healing 20 takes
  // 90 to 100 but leaves 130 at 130.
  hitPoints = ignoreMaximum ? healed : std::min(healed, std::max(hitPoints, maximumHitPoints));
}

void Player::takeHit(const Hit& hit) {
  if (dead_ || !(hit.damage > 0)) return;
  hitPoints -= hit.damage;
  lastHurtTime_ = time().time();
  Hurt& hurt = hurts_[hurtCount_ % kKeptHurts];
  hurt = {lastHurtTime_, hit.damage, hit.attackerPosition, static_cast<bool>(hit.attacker)};
  // A blast comes from where it went off, whoever set it off.
  if (hit.explosion) hurt = {lastHurtTime_, hit.damage, hit.point - hit.direction, true};
  ++hurtCount_;
  auto* source = object().get<AudioSource>();
  if (hitPoints <= 0) {
    if (source && deathSound) source->playOneShot(deathSound);
    die();
  } else if (source && hurtSound) {
    source->playOneShot(hurtSound);
  }
}

float Player::fadeAlpha() const {
  Object* o = overlay_.get();
  if (!o || !o->activeSelf()) return 0;
  const auto* image = o->get<Image>();
  return image ? image->color.a : 0;
}

void Player::setFade(float alpha) {
  Object* o = overlay_.get();
  if (!o) return;
  if (auto* image = o->get<Image>()) image->color.a = std::clamp(alpha, 0.0f, 1.0f);
}

void Player::die() {
  dead_ = true;
  controls = Controls{};
  deathTime_ = time().time();
  if (Object* o = overlay_.get()) {
    // Cleared before the overlay is shown, so that no opacity left on the image flashes up.
    setFade(0);
    o->setActive(true);
  }
  fading_ = true;
  startSequence(deathSequence(), "player death");
}

Sequence Player::deathSequence() {
  co_await wait(kFadeSeconds);
  // Stops update from writing the opacity, which is then set to exactly full whatever the last
  // frame reached.
  fading_ = false;
  setFade(1);
  if (LevelEvents* events = levelEvents(engine())) events->onPlayerDead(deathMessage);
  co_await wait(kOverlayHoldSeconds);
  if (Object* o = overlay_.get()) o->setActive(false);
}

}  // namespace sp::kit
