#include "kit/player_movement.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/engine.h"
#include "kit/player.h"

namespace sp::kit {

namespace {
constexpr float kGroundNormalY = 0.6f;
constexpr float kMaxFallSpeed = 50.0f;
float horizontalLength(Vec3 v) {
  return std::sqrt(v.x * v.x + v.z * v.z);
}
}  // namespace

void PlayerMovement::awake() {
  player_ = object().get<Player>();
  if (Object* cam = object().find("MainCamera")) camera_ = cam;
  const Vec3 f = transform().forward();
  yaw_ = glm::degrees(std::atan2(-f.x, -f.z));
  applyLook();
}

void PlayerMovement::setLook(float yawDegrees, float pitchDegrees) {
  yaw_ = std::fmod(yawDegrees, 360.0f);
  pitch_ = std::clamp(pitchDegrees, -maxPitch, maxPitch);
  applyLook();
}

void PlayerMovement::applyLook() {
  transform().setRotation(yawPitch(yaw_));
  if (Object* cam = camera_.get()) cam->transform().localRotation = yawPitch(0, pitch_);
}

void PlayerMovement::update() {
  const auto dt = static_cast<float>(time().deltaTime());
  if (!(dt > 0)) return;
  // Someone may have turned the rig since the last frame (a respawn, a script): the
  // look starts from where the body and the camera point now.
  const Vec3 f = transform().forward();
  yaw_ = glm::degrees(std::atan2(-f.x, -f.z));
  if (Object* cam = camera_.get()) {
    const Vec3 cf = cam->transform().localRotation * Vec3{0, 0, -1};
    pitch_ = glm::degrees(std::asin(std::clamp(cf.y, -1.0f, 1.0f)));
  }
  Controls c;
  if (Player* p = player_.get()) {
    c = p->controls;
    p->controls.look = Vec2{0, 0};  // a look is a turn by so much this frame: use it once
  }
  setLook(yaw_ - c.look.x, pitch_ + c.look.y);

  const Quat facing = yawPitch(yaw_);
  const Vec3 forward = facing * Vec3{0, 0, -1};
  const Vec3 right = facing * Vec3{1, 0, 0};
  Vec2 wish = c.move;
  if (const float len = glm::length(wish); len > 1) wish /= len;
  const Vec3 walk = (right * wish.x + forward * wish.y) * walkSpeed;
  if (grounded_ && c.jump) {
    verticalSpeed_ = jumpSpeed;
    grounded_ = false;
  }
  verticalSpeed_ = std::max(verticalSpeed_ - gravity * dt, -kMaxFallSpeed);
  const Vec3 before = transform().position();
  move(Vec3{walk.x, verticalSpeed_, walk.z} * dt);
  velocity_ = (transform().position() - before) / dt;
  if (grounded_) {
    walked_ += std::sqrt(velocity_.x * velocity_.x + velocity_.z * velocity_.z) * dt;
    if (walked_ >= stepLength) {
      walked_ = std::fmod(walked_, stepLength);
      if (auto* source = object().get<AudioSource>(); source && footstepSound)
        source->playOneShot(footstepSound, footstepVolume);
    }
  }
}

void PlayerMovement::move(Vec3 delta) {
  geometry_.refresh(engine());
  // Small steps, so that a long frame cannot carry the capsule through a thin wall.
  const float maxStep = std::max(radius * 0.5f, 0.05f);
  // Clamped as a float: converting a huge (or NaN) step count to int would be undefined.
  const float wanted = std::ceil(glm::length(delta) / maxStep);
  const int steps = wanted >= 64.0f ? 64 : wanted > 1.0f ? static_cast<int>(wanted) : 1;
  for (int i = 0; i < steps; ++i) moveStep(delta / static_cast<float>(steps));
}

void PlayerMovement::resolve(Vec3& feet, Contacts* contacts) {
  for (int pass = 0; pass < 4; ++pass) {
    bool touched = false;
    const Aabb area{feet - Vec3(radius, 0, radius) - Vec3(0.01f), feet + Vec3(radius, height, radius) + Vec3(0.01f)};
    geometry_.forEachNear(area, [&](const StaticBox& box) {
      if (auto normal = pushOutOfBox(feet, radius, height, box)) {
        touched = true;
        if (contacts && normal->y > kGroundNormalY) contacts->ground = true;
        if (contacts && normal->y < -kGroundNormalY) contacts->ceiling = true;
      }
    });
    if (!touched) return;
  }
}

std::optional<float> PlayerMovement::restingHeight(Vec3 feet, float lowest, float highest) const {
  std::optional<float> best;
  const Aabb area{Vec3{feet.x - radius, lowest - 0.01f, feet.z - radius},
                  Vec3{feet.x + radius, highest + height, feet.z + radius}};
  geometry_.forEachNear(area, [&](const StaticBox& box) {
    const Vec3 local = box.inverse * (feet - box.center);
    const Vec2 flat{local.x, local.z};
    const Vec2 nearest = glm::clamp(flat, Vec2{-box.half.x, -box.half.z}, Vec2{box.half.x, box.half.z});
    const float off = glm::length(flat - nearest);
    if (off >= radius) return;
    // The rounded bottom rests on the box's top edge until the axis is over it.
    const float need = box.center.y + box.half.y + std::sqrt(radius * radius - off * off) - radius;
    if (need > highest + 1e-4f || need < lowest - 1e-4f) return;
    if (!best || need > *best) best = need;
  });
  return best;
}

void PlayerMovement::moveStep(Vec3 delta) {
  const Vec3 start = transform().position();
  Vec3 feet = start;
  const Vec3 horizontal{delta.x, 0, delta.z};
  const float wanted = horizontalLength(horizontal);
  bool stepped = false;
  if (wanted > 0) {
    Vec3 direct = start + horizontal;
    resolve(direct, nullptr);
    const float made = horizontalLength(direct - start);
    if (grounded_ && stepHeight > 0 && made < wanted * 0.9f) {
      // Blocked: make the same move from a ledge's height up, then settle onto what
      // is under the capsule there.
      Vec3 up = start + Vec3{0, stepHeight, 0};
      resolve(up, nullptr);
      up += horizontal;
      resolve(up, nullptr);
      const auto rest = restingHeight(up, start.y - 1e-3f, start.y + stepHeight);
      if (rest && horizontalLength(up - start) > made + 1e-4f) {
        direct = Vec3{up.x, *rest, up.z};
        stepped = true;
      }
    }
    feet = direct;
  }
  Contacts contacts;
  if (stepped) {
    verticalSpeed_ = 0;
    resolve(feet, &contacts);
    grounded_ = true;
  } else {
    feet.y += delta.y;
    resolve(feet, &contacts);
    grounded_ = contacts.ground && verticalSpeed_ <= 0;
    if (contacts.ground && verticalSpeed_ < 0) verticalSpeed_ = 0;
    if (contacts.ceiling && verticalSpeed_ > 0) verticalSpeed_ = 0;
  }
  transform().setPosition(feet);
}

}  // namespace sp::kit
