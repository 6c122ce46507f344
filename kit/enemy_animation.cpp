#include "kit/enemy_animation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/nav_agent.h"
#include "engine/object.h"
#include "engine/visual.h"
#include "kit/enemy.h"

namespace sp::kit {

namespace {
constexpr Vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
// Lying on its back (or front) the body is this far from its feet's plane to its
// middle: half the depth of the head, the widest part.
constexpr float kLyingLift = 0.17f;

Quat turn(float degrees, Vec3 axis) {
  return glm::angleAxis(glm::radians(degrees), axis);
}

Ref<Object> child(Object& root, const char* path) {
  return Ref<Object>(root.find(path));
}

// What the arms, legs and torso do in one frame, in degrees about each joint's x
// (forward and back) and z (to the side); positive x raises a limb to the front.
struct Pose {
  float armL = 0, armR = 0, armLIn = 0, armRIn = 0, legL = 0, legR = 0;
  float lean = 0, roll = 0, headNod = 0, headTilt = 0;
};
}  // namespace

const char* toString(EnemyPose pose) {
  switch (pose) {
    case EnemyPose::Idle: return "idle";
    case EnemyPose::Walk: return "walk";
    case EnemyPose::Run: return "run";
    case EnemyPose::Aim: return "aim";
    case EnemyPose::Fire: return "fire";
    case EnemyPose::Flinch: return "flinch";
    case EnemyPose::Dying: return "dying";
    case EnemyPose::Dead: return "dead";
  }
  return "?";
}

void EnemyAnimation::awake() {
  Object& root = object();
  enemy_ = Ref<Enemy>(root.get<Enemy>());
  torso_ = child(root, "Torso");
  head_ = child(root, "Head");
  armL_ = child(root, "ArmL");
  armR_ = child(root, "ArmR");
  legL_ = child(root, "LegL");
  legR_ = child(root, "LegR");
  agent_ = Ref<NavAgent>(root.get<NavAgent>());
  // Spread the far ones' poses over the frames.
  frame_ = static_cast<int>(std::hash<std::string>{}(root.name()) % 4);
}

void EnemyAnimation::setTurn(const Ref<Object>& part, Quat q) {
  // An unchanged joint is not written: a write moves the part's collider, which the
  // physics then places anew.
  if (Object* o = part.get(); o && Quat(o->transform().localRotation) != q) o->transform().localRotation = q;
}

void EnemyAnimation::update() {
  const Enemy* e = enemy_.get();
  if (!e || pose_ == EnemyPose::Dead) return;
  const double now = time().time();
  if (e->dead()) {
    fall(*e, now);
    return;
  }
  // Far from the camera a body is posed less often: every pose moves its colliders.
  waited_ += static_cast<float>(time().deltaTime());
  if (++frame_ < everyFrames_) return;
  frame_ = 0;
  const float dt = waited_;
  waited_ = 0;
  everyFrames_ = 1;
  if (!camera_ || ++cameraAge_ > 120) {
    camera_ = Ref<Camera>(Camera::main(engine()));
    cameraAge_ = 0;
  }
  if (const Camera* camera = camera_.get()) {
    const float far = glm::distance(camera->position(), transform().position());
    everyFrames_ = far > kFarMetres ? 4 : far > kNearMetres ? 2 : 1;
  }
  const bool zombie = e->settings.kind == EnemyKind::Zombie;
  Vec3 v{0};
  if (const NavAgent* agent = agent_.get()) v = agent->velocity();
  const float speed = std::sqrt(v.x * v.x + v.z * v.z);
  const double sinceHit = now - e->lastHitTime();
  const double sinceAttack = e->lastAttackTime() >= 0 ? now - e->lastAttackTime() : 1e9;

  if (sinceHit < kFlinchSeconds)
    pose_ = EnemyPose::Flinch;
  else if (sinceAttack < kFireSeconds)
    pose_ = EnemyPose::Fire;
  else if (e->aiming())
    pose_ = EnemyPose::Aim;
  else if (speed > 0.1f)
    pose_ = e->alerted() ? EnemyPose::Run : EnemyPose::Walk;
  else
    pose_ = EnemyPose::Idle;

  // One stride is two steps; a zombie's are shorter and heavier.
  const float stride = zombie ? 1.2f : (e->alerted() ? 1.9f : 1.5f);
  const bool leftFoot = phase_ < 3.1415927f;
  phase_ = std::fmod(phase_ + dt * speed / stride * 6.2831853f, 6.2831853f);
  if (leftFoot != (phase_ < 3.1415927f) && speed > 0.1f && footstepSound)
    if (auto* source = object().get<AudioSource>()) source->playOneShot(footstepSound, footstepVolume);
  const float s = std::sin(phase_);
  const float gait = std::clamp(speed / 3.0f, 0.0f, 1.0f);
  const auto breath = static_cast<float>(std::sin(now * 2.1));

  Pose p;
  const bool running = e->alerted() && !zombie;
  const float legSwing = (running ? 38.0f : 26.0f) * gait;
  p.legL = legSwing * s;
  p.legR = -legSwing * s;
  if (zombie) {
    // Arms held out before it, the left leg dragged, the body rolling over each step.
    p.legR *= 0.45f;
    p.armL = 78 + 6 * std::sin(phase_ + 1.0f) + 2 * breath;
    p.armR = 84 + 6 * std::sin(phase_ + 2.4f) + 2 * breath;
    p.armLIn = -6;
    p.armRIn = 6;
    p.lean = -14;
    p.roll = 9 * s * gait + 3;
    p.headTilt = 16;
    p.headNod = -8 + 6 * std::fabs(s) * gait;
  } else {
    // The gun carried low, the free arm swinging against the legs.
    p.armR = 32 + 4 * s * gait + breath;
    p.armRIn = 4;
    p.armL = -(running ? 36.0f : 20.0f) * s * gait + 2 * breath;
    p.lean = running ? -9.0f * gait : breath;
    p.headNod = running ? 6.0f * gait : 0.0f;
  }
  const bool aims = pose_ == EnemyPose::Aim || pose_ == EnemyPose::Fire || (pose_ == EnemyPose::Flinch && e->aiming());
  if (aims) {
    p.legL = p.legR = 0;
    if (zombie) {
      // Reaching for the player; the strike swings both arms up over the head and down.
      const float k = pose_ == EnemyPose::Fire ? static_cast<float>(sinceAttack / kFireSeconds) : 0.0f;
      p.armL = p.armR = 85 + 70 * std::sin(3.14159265f * k) - 20 * k;
      p.lean = -20 * k - 8;
    } else {
      const Vec3 to = e->aimPoint() - (transform().position() + Vec3{0, 1.48f, 0});
      const float flat = std::sqrt(to.x * to.x + to.z * to.z);
      const float pitch = glm::degrees(std::atan2(to.y, std::max(flat, 0.01f)));
      const float kick = pose_ == EnemyPose::Fire ? 9.0f * static_cast<float>(1 - sinceAttack / kFireSeconds) : 0.0f;
      p.armR = 90 + pitch + kick;
      p.armL = 84 + pitch + kick;
      p.armLIn = -28;
      p.armRIn = 6;
      p.lean = 0;
      p.headNod = -pitch * 0.5f;
    }
  }
  if (pose_ == EnemyPose::Flinch) {
    const auto k = static_cast<float>(1 - sinceHit / kFlinchSeconds);
    p.lean += 18 * k;
    p.headNod += 22 * k;
    p.armL -= 25 * k;
    p.armR -= 15 * k;
  }
  // x turns the limb forward; about y (the arm's length) it turns in toward the chest.
  setTurn(armL_, turn(p.armLIn, kY) * turn(p.armL, kX));
  setTurn(armR_, turn(p.armRIn, kY) * turn(p.armR, kX));
  setTurn(legL_, turn(p.legL, kX));
  setTurn(legR_, turn(p.legR, kX));
  setTurn(torso_, turn(p.roll, kZ) * turn(p.lean, kX));
  setTurn(head_, turn(p.headTilt, kZ) * turn(p.headNod, kX));
}

void EnemyAnimation::fall(const Enemy& e, double now) {
  if (!falling_) {
    falling_ = true;
    upright_ = transform().rotation();
    standing_ = transform().position();
  }
  const double t = std::clamp((now - e.diedAt()) / kFallSeconds, 0.0, 1.0);
  const auto k = static_cast<float>(t * t);  // falls faster and faster, as a body does
  // Soldiers go over backwards from the shot; zombies pitch forward onto their faces.
  const float over = e.settings.kind == EnemyKind::Zombie ? -90.0f : 90.0f;
  transform().setPositionAndRotation(standing_ + Vec3{0, kLyingLift * k, 0}, upright_ * turn(over * k, kX));
  const auto blend = [k](const Ref<Object>& part, Quat to) {
    if (Object* o = part.get()) o->transform().localRotation = glm::slerp(Quat(o->transform().localRotation), to, k);
  };
  blend(armL_, turn(-70, kZ));
  blend(armR_, turn(70, kZ));
  blend(legL_, turn(-8, kZ));
  blend(legR_, turn(8, kZ));
  blend(torso_, kIdentityRotation);
  blend(head_, turn(e.settings.kind == EnemyKind::Zombie ? 0.0f : 20.0f, kY));
  pose_ = t >= 1 ? EnemyPose::Dead : EnemyPose::Dying;
}

}  // namespace sp::kit
