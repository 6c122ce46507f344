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
//  - Queries look only near where they ask: the static colliders sit in a bounding volume
//    hierarchy, taken again only when one of them comes, goes, moves or changes shape
//    (enabled or not, and layers, are read at each query); each collider keeps its world
//    placement until its object, one above it, or a field of its shape is assigned.
//  - Moving colliders under a `ColliderGroup` are passed over together by any query that
//    comes no nearer than the group's reach: a crowd's body parts cost a ray one test a
//    body, not one a part, and are not placed again until something comes near.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/tracked.h"
#include "engine/transform.h"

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
  void shapeChanged();

 public:
  template <class T>
  using Field = Tracked<T, Collider, &Collider::shapeChanged>;
  Field<bool> isTrigger{*this, false};
  Field<bool> movable{*this, false};
  Field<Vec3> center{*this, Vec3{0, 0, 0}};  // in the object's local space

  ~Collider() override;
  const Aabb& worldBounds() const {
    refresh();
    return bounds_;
  }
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
  // Takes the world placement again if the object, one above it or the shape changed.
  void refresh() const {
    const std::uint64_t version = transform().worldVersion() + shapeVersion_;
    if (version != placedAt_ || !placed_) {
      place();
      placedAt_ = version;
      placed_ = true;
      rayBoundsValid_ = false;
    }
  }
  // Works out the world placement, bounds_ included, from the transform and the shape.
  virtual void place() const = 0;
  mutable Aabb bounds_;

 private:
  friend class Physics;
  // The bounds as ray queries widen them, kept until the next placement: a ray over
  // many moving colliders would otherwise widen each one again.
  mutable Aabb rayBounds_;
  mutable bool rayBoundsValid_ = false;
  enum class Role : std::uint8_t { Unsorted, Level, Moving, LevelTrigger, MovingTrigger };
  std::uint64_t shapeVersion_ = 0;
  mutable std::uint64_t placedAt_ = 0;
  mutable bool placed_ = false;
  Role role_ = Role::Unsorted;
  std::size_t movingSlot_ = 0;  // in the list of the moving, or in its group's
  bool grouped_ = false;        // sorted into a group (which may since have gone)
};

class BoxCollider : public Collider {
 public:
  Field<Vec3> size{*this, Vec3{1, 1, 1}};
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance) const override;
  bool containsPoint(Vec3 world) const override;

 protected:
  void place() const override;

 private:
  const Mat4& toLocal() const;
  mutable Mat4 toWorld_{1}, toLocal_{1};
  mutable bool localPlaced_ = false;
  mutable Quat rotation_ = kIdentityRotation;
  mutable Vec3 sphereCenter_{0};  // of a sphere around the box, for a cheap miss
  mutable float sphereRadius_ = 0;
};

class SphereCollider : public Collider {
 public:
  Field<float> radius{*this, 0.5f};
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance) const override;
  bool containsPoint(Vec3 world) const override;
  Vec3 worldCenter() const {
    refresh();
    return worldCenter_;
  }
  float worldRadius() const {
    refresh();
    return worldRadius_;
  }

 protected:
  void place() const override;

 private:
  mutable Vec3 worldCenter_{0};
  mutable float worldRadius_ = 0;
};

// Upright capsule: `height` is the full height along the object's up axis.
class CapsuleCollider : public Collider {
 public:
  Field<float> radius{*this, 0.5f};
  Field<float> height{*this, 2.0f};
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance) const override;
  bool containsPoint(Vec3 world) const override;
  // The segment between the centres of the end spheres, in world space.
  std::pair<Vec3, Vec3> segment() const {
    refresh();
    return segment_;
  }
  float worldRadius() const {
    refresh();
    return worldRadius_;
  }

 protected:
  void place() const override;

 private:
  mutable std::pair<Vec3, Vec3> segment_;
  mutable float worldRadius_ = 0;
};

// Declares that every movable collider on this object and under it stays within `radius`
// metres (in the world) of the object's origin, whatever pose or state it takes. A
// collider finds its group when it is sorted: when it comes, or its shape changes.
class ColliderGroup : public Component {
 public:
  float radius = 1;
};

// Colliders by their bounds, for queries that look only near where they ask.
class BoundsTree {
 public:
  void build(const std::vector<Collider*>& colliders);
  // Every collider whose bounds the ray may meet, nearest node first; `visit` returns
  // how far along the ray still matters (it shrinks as hits are found).
  template <class Visit>
  void alongRay(Vec3 origin, Vec3 direction, float maxDistance, Visit&& visit) const;
  template <class Visit>
  void overlapping(const Aabb& area, Visit&& visit) const;
  bool empty() const { return nodes_.empty(); }

 private:
  struct Node {
    Aabb box;
    std::uint32_t first = 0;  // leaf: its first item; inner: its second child (the first follows it)
    std::uint32_t count = 0;  // items of a leaf; 0 for an inner node
  };
  struct Item {
    Collider* collider;
    Aabb box;
  };
  std::uint32_t split(std::uint32_t begin, std::uint32_t end);
  std::vector<Node> nodes_;
  std::vector<Item> items_;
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
  void add(Collider& c);
  void remove(Collider& c);
  void reshaped(Collider& c);
  void staticGeometryMoved() { levelStale_ = triggersStale_ = true; }
  void runTriggers();

 private:
  struct Contact {
    Ref<Collider> trigger, other;
  };
  // Sorts the colliders added or reshaped since the last query and rebuilds what went stale.
  void sync() const;
  void sort(Collider& c) const;
  void unsort(Collider& c) const;
  static void countStatic(Collider& c, int change);
  template <class Visit>
  void alongRay(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask, Visit&& visit) const;
  // Every moving collider, group by group: `near(centre, radius)` says whether a group
  // is worth a look (colliders outside any group, or of a group gone, are always visited).
  template <class Near, class Visit>
  void eachMoving(Near&& near, Visit&& visit) const;

  struct Group {
    Ref<ColliderGroup> group;
    std::vector<Collider*> members;
  };
  void leaveGroup(Collider& c) const;

  std::vector<Collider*> colliders_;  // in the order they came, which breaks ties
  // The index, kept up to date by every query before it looks.
  mutable std::vector<Collider*> unsorted_;
  mutable std::vector<Collider*> moving_;  // solids and triggers that can move, in no group
  mutable std::vector<Group> groups_;      // the moving ones in groups
  mutable BoundsTree level_;               // static solids
  mutable BoundsTree levelTriggers_;       // static triggers
  mutable bool levelStale_ = false, triggersStale_ = false;
  std::map<std::pair<std::uint64_t, std::uint64_t>, Contact> previous_;  // by (trigger, other) serial
  std::uint32_t ignored_[32] = {};
};

}  // namespace sp
