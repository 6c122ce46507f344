#pragma once
// Walking, looking, jumping and falling for the player, driven by the player's
// controls. The capsule collides with the level's static boxes: it slides along them
// and steps up ledges no higher than `stepHeight`.
#include <optional>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "kit/geometry.h"

namespace sp::kit {

class Player;

class PlayerMovement : public Component {
 public:
  float walkSpeed = 5.0f;
  float jumpSpeed = 5.5f;
  float gravity = 18.0f;
  float stepHeight = 0.4f;
  float radius = 0.4f;
  float height = 1.8f;
  float maxPitch = 85.0f;
  Clip footstepSound;       // on the player's sound player, once a step on the ground
  float stepLength = 1.8f;  // metres walked between two steps
  float footstepVolume = 0.35f;

  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  void setLook(float yawDegrees, float pitchDegrees);
  bool grounded() const { return grounded_; }
  float verticalSpeed() const { return verticalSpeed_; }
  // How fast the feet actually went in the last frame, walls and ledges included.
  Vec3 velocity() const { return velocity_; }
  // Moves the capsule by `delta` through the level, colliding as it goes.
  void move(Vec3 delta);

 protected:
  void awake() override;
  void update() override;

 private:
  void moveStep(Vec3 delta);
  struct Contacts {
    bool ground = false;
    bool ceiling = false;
  };
  void resolve(Vec3& feet, Contacts* contacts);
  // Where the feet come to rest on the boxes under a capsule at `feet`, between two
  // heights; none when nothing there carries it.
  std::optional<float> restingHeight(Vec3 feet, float lowest, float highest) const;
  void applyLook();

  Ref<Player> player_;
  Ref<Object> camera_;
  StaticGeometry geometry_;
  float yaw_ = 0, pitch_ = 0;
  float verticalSpeed_ = 0;
  Vec3 velocity_{0};
  bool grounded_ = false;
  float walked_ = 0;  // metres on the ground since the last step
};

}  // namespace sp::kit
