#pragma once
// An object's place: position, rotation and scale relative to its parent.
#include "engine/math.h"

namespace sp {

class Object;

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}

  Vec3 localPosition{0, 0, 0};
  Quat localRotation = kIdentityRotation;
  Vec3 localScale{1, 1, 1};

  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 lossyScale() const;
  void setPositionAndRotation(Vec3 world, Quat rotation) {
    setPosition(world);
    setRotation(rotation);
  }

  Vec3 forward() const { return rotation() * Vec3{0, 0, -1}; }
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }

  Mat4 localToWorld() const;
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;

  Object& object() const { return owner_; }

 private:
  const Transform* parent() const;
  Object& owner_;
};

}  // namespace sp
