/*
 * Keeps a list of the level's static boxes and pushes an upright capsule out of one box at a time.
 * refresh rebuilds the list; pushOutOfBox works in the box's own axes, then turns the push back to
 * world space and moves the caller's feet by it.
 */
#include "kit/geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace sp::kit {

bool isStaticSolid(const Collider& c) {
  return !c.isTrigger && !c.movable && c.participates() && dynamic_cast<const BoxCollider*>(&c) != nullptr;
}

StaticBox describe(BoxCollider& box) {
  StaticBox out;
  out.collider = Ref<BoxCollider>(&box);
  const Transform& t = box.transform();
  out.center = t.transformPoint(box.center);
  out.rotation = glm::normalize(t.rotation());
  out.inverse = glm::inverse(out.rotation);
  // The absolute value keeps the half sizes positive under a mirrored scale.
  out.half = glm::abs(box.size * 0.5f * t.lossyScale());
  out.bounds = box.worldBounds();
  return out;
}

void StaticGeometry::refresh(Engine& engine) {
  const std::size_t count = engine.physics().colliders().size();
  const double now = engine.time().time();
  // The time limit also catches boxes that moved, or a swap that leaves the count unchanged.
  if (count == colliderCount_ && takenAt_ >= 0 && now - takenAt_ < 0.5) return;
  colliderCount_ = count;
  takenAt_ = now;
  boxes_.clear();
  for (Collider* c : engine.physics().colliders())
    if (auto* box = dynamic_cast<BoxCollider*>(c); box && isStaticSolid(*box)) boxes_.push_back(describe(*box));
}

std::optional<Vec3> pushOutOfBox(Vec3& feet, float radius, float height, const StaticBox& box) {
  const float r = radius;
  const Vec3 a = box.inverse * (feet + Vec3(0, r, 0) - box.center);
  // A capsule 1.8 tall with radius 0.3 has its segment from 0.3 to 1.5; one shorter than two radii
  // shrinks to a sphere.
  const Vec3 b = box.inverse * (feet + Vec3(0, std::max(height - r, r), 0) - box.center);
  const Vec3 h = box.half;
  const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  // The point of the (upright) segment nearest the box.
  float ys;
  if (y1 < -h.y)
    ys = y1;
  else if (y0 > h.y)
    ys = y0;
  else
    ys = std::clamp(0.0f, std::max(y0, -h.y), std::min(y1, h.y));
  const Vec3 p{a.x, ys, a.z};
  const Vec3 q = glm::clamp(p, -h, h);
  const Vec3 d = p - q;
  const float dist2 = glm::dot(d, d);
  if (dist2 >= r * r) return std::nullopt;
  Vec3 push;
  if (dist2 > 1e-12f) {
    const float dist = std::sqrt(dist2);
    // With radius 0.3 and a gap of 0.1, the push is 0.2 away from the box.
    push = d / dist * (r - dist);
  } else {
    // The segment runs through the box: leave by the shortest way out.
    const float penUp = h.y + r - y0, penDown = y1 + h.y + r;
    const float penX = h.x + r - std::fabs(p.x), penZ = h.z + r - std::fabs(p.z);
    // Each way out includes the radius: half width 1, radius 0.3 and x at 0.8 need 0.5. Ties
    // prefer up.
    const float best = std::min({penUp, penDown, penX, penZ});
    if (best == penUp)
      push = {0, penUp, 0};
    else if (best == penDown)
      push = {0, -penDown, 0};
    else if (best == penX)
      push = {p.x >= 0 ? penX : -penX, 0, 0};
    else
      push = {0, 0, p.z >= 0 ? penZ : -penZ};
  }
  const Vec3 world = box.rotation * push;
  feet += world;
  const float len = glm::length(world);
  return len > 0 ? world / len : Vec3{0, 1, 0};
}

}  // namespace sp::kit
