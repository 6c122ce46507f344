#pragma once
// The level's solid geometry as the kit sees it: the enabled, non-trigger box colliders
// that do not move. Kept as a cache of weak references with their world boxes, taken
// again when colliders come or go and every half second of game time.
#include <optional>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics.h"

namespace sp {
class Engine;
class Scene;
}  // namespace sp

namespace sp::kit {

struct StaticBox {
  Ref<BoxCollider> collider;
  Vec3 center{0};
  Quat rotation = kIdentityRotation;
  Quat inverse = kIdentityRotation;
  Vec3 half{0.5f};
  Aabb bounds;
};

// Static level geometry: a solid box that does not move.
bool isStaticSolid(const Collider& collider);
StaticBox describe(BoxCollider& box);

class StaticGeometry {
 public:
  void refresh(Engine& engine);
  // Boxes whose bounds touch `area`, still alive and taking part.
  template <class F>
  void forEachNear(const Aabb& area, F&& f) const {
    for (const StaticBox& box : boxes_)
      if (box.bounds.overlaps(area))
        if (const BoxCollider* c = box.collider.get(); c && c->participates()) f(box);
  }
  const std::vector<StaticBox>& boxes() const { return boxes_; }

 private:
  std::vector<StaticBox> boxes_;
  std::size_t colliderCount_ = 0;
  double takenAt_ = -1;
};

// Pushes an upright capsule standing at `feet` (radius, full height) out of `box`.
// Returns the world normal of the push when they overlapped.
std::optional<Vec3> pushOutOfBox(Vec3& feet, float radius, float height, const StaticBox& box);

}  // namespace sp::kit
