/*
 * Works out world placement on demand by walking up the parent chain, and keeps no cached result.
 * The world setters convert into the parent's space and then assign the local fields, so they
 * reach changed() like a direct assignment does.
 */
#include "engine/transform.h"

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/object.h"

namespace sp {

const Transform* Transform::parent() const {
  const Object* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

void Transform::changed() {
  ++version_;
  owner_.transformChanged();
}

std::uint64_t Transform::worldVersion() const {
  // Each term only grows, so the sum changes whenever one of them does.
  std::uint64_t sum = version_;
  for (const Transform* p = parent(); p; p = p->parent()) sum += p->version_;
  return sum;
}

Mat4 Transform::localToWorld() const {
  // Translation x rotation x scale, composed directly.
  Mat4 local = glm::mat4_cast(localRotation.get());
  const Vec3 scale = localScale;
  local[0] *= scale.x;
  local[1] *= scale.y;
  local[2] *= scale.z;
  local[3] = glm::vec4(localPosition.get(), 1.0f);
  const Transform* p = parent();
  return p ? p->localToWorld() * local : local;
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transformPoint(localPosition) : localPosition.get();
}

void Transform::setPosition(Vec3 world) {
  const Transform* p = parent();
  // Needs non-zero scales on every transform above, as the parent's matrix has no inverse
  // otherwise.
  localPosition = p ? p->inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation.get() : localRotation.get();
}

void Transform::setRotation(Quat world) {
  const Transform* p = parent();
  // World is parent x local, so local is inverse(parent) x world; normalising keeps rounding
  // errors from building up.
  localRotation = p ? glm::normalize(glm::inverse(p->rotation()) * world) : world;
}

// Multiplies axis by axis and ignores rotation, so it is inexact below a rotated parent with
// uneven scale.
Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale.get() : localScale.get();
}

Vec3 Transform::transformPoint(Vec3 local) const {
  return Vec3(localToWorld() * glm::vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  return Vec3(glm::affineInverse(localToWorld()) * glm::vec4(world, 1.0f));
}

}  // namespace sp
