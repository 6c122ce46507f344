#pragma once
// An object's place: position, rotation and scale relative to its parent. Assigning any
// of the three tells the object, which tells the physics when level geometry moved.
#include <cstdint>

#include "engine/math.h"
#include "engine/tracked.h"

namespace sp {

class Object;

class Transform {
  void changed();

 public:
  explicit Transform(Object& owner) : owner_(owner) {}

  template <class T>
  using Field = Tracked<T, Transform, &Transform::changed>;
  Field<Vec3> localPosition{*this, Vec3{0, 0, 0}};
  Field<Quat> localRotation{*this, kIdentityRotation};
  Field<Vec3> localScale{*this, Vec3{1, 1, 1}};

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
  // Grows whenever this transform or one above it is assigned: what was worked out from
  // the world placement at one value holds while it stays.
  std::uint64_t worldVersion() const;

 private:
  const Transform* parent() const;
  Object& owner_;
  std::uint64_t version_ = 0;
};

}  // namespace sp
