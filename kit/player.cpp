#include "kit/player.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "kit/level_events.h"

namespace sp::kit {

Controls readControls(const Input& input, float lookSensitivity, bool invertY) {
  Controls c;
  Vec2 keys{0, 0};
  if (input.getKey(KeyCode::W) || input.getKey(KeyCode::UpArrow)) keys.y += 1;
  if (input.getKey(KeyCode::S) || input.getKey(KeyCode::DownArrow)) keys.y -= 1;
  if (input.getKey(KeyCode::D) || input.getKey(KeyCode::RightArrow)) keys.x += 1;
  if (input.getKey(KeyCode::A) || input.getKey(KeyCode::LeftArrow)) keys.x -= 1;
  c.move = input.move + keys;
  const float len = glm::length(c.move);
  if (len > 1) c.move /= len;
  c.look = input.look * lookSensitivity;
  if (invertY) c.look.y = -c.look.y;
  c.jump = input.getKey(KeyCode::Space);
  c.fire = input.getKey(KeyCode::Mouse0);
  c.reload = input.getKeyDown(KeyCode::R);
  c.throwGrenade = input.getKeyDown(KeyCode::G);
  for (int slot = 1; slot <= 9; ++slot)
    if (input.getKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + slot))) c.selectSlot = slot;
  if (input.getKeyDown(KeyCode::Alpha0)) c.selectSlot = 0;
  return c;
}

void Player::awake() {
  if (Object* o = object().find("FadeCanvas/FadeOverlay")) overlay_ = o;
}

void Player::update() {
  if (!externalControls) controls = readControls(engine().input(), lookSensitivity, invertY);
  if (dead_) controls = Controls{};
  if (fading_) setFade(static_cast<float>((time().time() - deathTime_) / kFadeSeconds));
}

void Player::heal(float amount, bool ignoreMaximum) {
  if (dead_ || !(amount > 0)) return;
  const float healed = hitPoints + amount;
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
    setFade(0);
    o->setActive(true);
  }
  fading_ = true;
  startSequence(deathSequence(), "player death");
}

Sequence Player::deathSequence() {
  co_await wait(kFadeSeconds);
  fading_ = false;
  setFade(1);
  if (LevelEvents* events = levelEvents(engine())) events->onPlayerDead(std::string(kDeathMessage));
  co_await wait(kOverlayHoldSeconds);
  if (Object* o = overlay_.get()) o->setActive(false);
}

}  // namespace sp::kit
