#pragma once
// Colliders, ray casts and trigger volumes.
//  - Layers 0..31; the default ray-cast layers are all but layer 2 ("Ignore Raycast").
//  - A ray cast returns the first collider hit within its length. Rays ignore trigger
//    volumes and any collider they start inside (so the camera inside the player's own
//    body, or inside a pickup's volume, sees past it).
//  - Trigger contacts: in each physics step, every enabled trigger volume is tested
//    against the enabled solid colliders that can move (`movable`: the player, enemies,
//    grenades); static level geometry never produces contacts. Both objects' components
//    hear onTriggerEnter on the first step of an overlap, onTriggerStay on that and every
//    later step of it, and onTriggerExit when it ends.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace sp {

using LayerMask = std::uint32_t;
inline constexpr int kLayerDefault = 0;
inline constexpr int kLayerIgnoreRaycast = 2;
inline constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask{1} << kLayerIgnoreRaycast);
inline constexpr LayerMask kAllLayers = ~LayerMask{0};

struct Aabb {
  Vec3 min{0}, max{0};
  bool overlaps(const Aabb& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  bool contains(Vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 closestPoint(Vec3 p) const { return glm::clamp(p, min, max); }
};

class Collider;

struct RaycastHit {
  Ref<Collider> collider;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Object* object() const;  // nullptr once the collider is gone
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  bool movable = false;
  Vec3 center{0, 0, 0};  // in the object's local space

  ~Collider() override;
  virtual Aabb worldBounds() const = 0;
  // Distance along a unit ray to where it enters this collider, if within maxDistance
  // and the origin is outside it.
  virtual std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance) const = 0;
  // Whether a point lies inside.
  virtual bool containsPoint(Vec3 world) const = 0;
  // Display text: object name and kind, "Player (CapsuleCollider)".
  std::string displayText() const;
  bool participates() const;  // enabled, awake and on an active object

 protected:
  void onAttach() override;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  Aabb worldBounds() const override;
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance) const override;
  bool containsPoint(Vec3 world) const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  Aabb worldBounds() const override;
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance) const override;
  bool containsPoint(Vec3 world) const override;
  Vec3 worldCenter() const;
  float worldRadius() const;
};

// Upright capsule: `height` is the full height along the object's up axis.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  Aabb worldBounds() const override;
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance) const override;
  bool containsPoint(Vec3 world) const override;
  // The segment between the centres of the end spheres, in world space.
  std::pair<Vec3, Vec3> segment() const;
  float worldRadius() const;
};

class Physics {
 public:
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                    LayerMask mask = kDefaultRaycastLayers) const;
  std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                     LayerMask mask = kDefaultRaycastLayers) const;
  // Solid colliders whose bounds touch the sphere.
  std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask mask = kAllLayers) const;
  const std::vector<Collider*>& colliders() const { return colliders_; }

  void ignoreLayerCollision(int a, int b, bool ignore = true);
  bool layersCollide(int a, int b) const;

  // Engine only.
  void add(Collider& c) { colliders_.push_back(&c); }
  void remove(Collider& c);
  void runTriggers();

 private:
  struct Contact {
    Ref<Collider> trigger, other;
  };
  std::vector<Collider*> colliders_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, Contact> previous_;  // by (trigger, other) serial
  std::uint32_t ignored_[32] = {};
};

}  // namespace sp
