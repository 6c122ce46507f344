/*
 * Answers ray casts, sphere overlaps and trigger contacts over the world's colliders. An attached
 * collider waits in unsorted_ until a query calls sync(), which files it under the loose moving
 * list, a group or one of the two static trees, and rebuilds a tree that went stale. Queries then
 * narrow the candidates by bounds, through BoundsTree for static colliders and eachMoving for the
 * rest, before asking a shape for its exact answer. Shapes fill their world data in place(), run
 * lazily by refresh(), so cached members may be read only after something has refreshed them. The
 * index holds raw pointers, so a collider has to pass through remove() before it dies.
 */
#include "engine/physics.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <map>

#include "engine/engine.h"
#include "engine/object.h"

namespace sp {

Object* RaycastHit::object() const {
  Collider* c = collider.get();
  return c ? &c->object() : nullptr;
}

Collider::~Collider() {
  if (object_) engine().physics().remove(*this);
}

void Collider::onAttach() {
  engine().physics().add(*this);
}

// Runs on an assignment to any Field of a collider. The version bump makes the next refresh() call
// place() again, and reshaped() files the collider anew, since the field may have been isTrigger
// or movable, which decide its role.
void Collider::shapeChanged() {
  ++shapeVersion_;
  if (object_) engine().physics().reshaped(*this);
}

std::string Collider::displayText() const {
  return object().name() + " (" + kindName() + ")";
}

bool Collider::participates() const {
  return isActiveAndEnabled() && !destroyed();
}

namespace {
float maxAbs(Vec3 v) {
  return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// Solves the ray-sphere quadratic with its leading term taken as 1, so d must be a unit vector.
// With the centre 5 ahead and r = 1: b = -5, cc = 24, h = 1, and t = 5 - 1 = 4. A negative h means
// the line misses; a negative t means the sphere lies behind the origin.
std::optional<float> raySphere(Vec3 o, Vec3 d, Vec3 c, float r) {
  const Vec3 oc = o - c;
  const float b = glm::dot(oc, d);
  const float cc = glm::dot(oc, oc) - r * r;
  if (cc <= 0) return std::nullopt;  // starts inside
  const float h = b * b - cc;
  if (h < 0) return std::nullopt;
  const float t = -b - std::sqrt(h);
  if (t < 0) return std::nullopt;
  return t;
}
}  // namespace

// --- Box: an oriented box in the object's space.
void BoxCollider::place() const {
  toWorld_ = transform().localToWorld();
  // Has to be cleared on each placement, or toLocal() would go on returning the inverse of the old
  // matrix.
  localPlaced_ = false;  // most queries are done with the bounds: inverted when first needed
  rotation_ = transform().rotation();
  const Mat4& m = toWorld_;
  const Vec3 h = size * 0.5f;
  sphereCenter_ = Vec3(m * glm::vec4(center.get(), 1.0f));
  const Vec3 x = Vec3(m[0]) * h.x, y = Vec3(m[1]) * h.y, z = Vec3(m[2]) * h.z;
  // The sum of the three half edges is at least the distance to any corner, so the sphere encloses
  // the box even when the axes are skewed. It is loose: a unit cube gets 1.5, where its corners
  // are about 0.87 away.
  sphereRadius_ = glm::length(x) + glm::length(y) + glm::length(z);
  // The box's corners reach this far from its centre along each world axis.
  const Vec3 reach = glm::abs(x) + glm::abs(y) + glm::abs(z);
  bounds_ = {sphereCenter_ - reach, sphereCenter_ + reach};
}

const Mat4& BoxCollider::toLocal() const {
  // Comes before the flag is read, because refresh() may run place(), which resets localPlaced_.
  refresh();
  if (!localPlaced_) {
    toLocal_ = glm::affineInverse(toWorld_);
    localPlaced_ = true;
  }
  return toLocal_;
}

bool BoxCollider::containsPoint(Vec3 world) const {
  const Vec3 p = Vec3(toLocal() * glm::vec4(world, 1.0f)) - center.get();
  const Vec3 h = size * 0.5f;
  return std::fabs(p.x) <= h.x && std::fabs(p.y) <= h.y && std::fabs(p.z) <= h.z;
}

std::optional<RaycastHit> BoxCollider::raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
  // The sphere test below reads sphereCenter_ and sphereRadius_ directly, before toLocal() would
  // have refreshed them.
  refresh();
  const Vec3 h = size * 0.5f;
  // A cheap miss first: the ray against the box's bounding sphere.
  {
    const Vec3 oc = sphereCenter_ - origin;
    const float along = glm::dot(oc, direction);
    const float r = sphereRadius_;
    // Drops a sphere wholly behind the origin or wholly past the end. With r = 1.5 and maxDistance
    // = 10, a centre 12 along the ray is out, since 12 > 11.5. The next line compares the squared
    // distance from the centre to the ray's line.
    if (along < -r || along > maxDistance + r) return std::nullopt;
    if (glm::dot(oc, oc) - along * along > r * r) return std::nullopt;
  }
  const Mat4& toLocal = this->toLocal();
  const Vec3 lo = Vec3(toLocal * glm::vec4(origin, 1.0f)) - center.get();
  if (std::fabs(lo.x) <= h.x && std::fabs(lo.y) <= h.y && std::fabs(lo.z) <= h.z) return std::nullopt;  // inside
  // The direction is transformed with w = 0, so translation leaves it alone, and it is not
  // normalized again. That keeps t in world units: in a box scaled by 2, a world unit step becomes
  // 0.5 locally, and a face 2 local units away is still met at t = 4.
  const Vec3 ld = Vec3(toLocal * glm::vec4(direction, 0.0f));
  // Slab test: tNear is the latest entry over the three axes and tFar the earliest exit, and the
  // ray misses once entry comes after exit. The axis that set tNear names the face that was hit.
  float tNear = -1e30f, tFar = 1e30f;
  int axis = -1;
  float sign = 1;
  for (int i = 0; i < 3; ++i) {
    // The ray runs parallel to this pair of faces, so dividing would blow up. It either stays
    // between them the whole way, and the axis sets no limit, or never gets between them.
    if (std::fabs(ld[i]) < 1e-12f) {
      if (lo[i] < -h[i] || lo[i] > h[i]) return std::nullopt;
      continue;
    }
    float t1 = (-h[i] - lo[i]) / ld[i];
    float t2 = (h[i] - lo[i]) / ld[i];
    // Assumes entry through the negative face, and the swap flips that. With h = 0.5, lo = 3 and
    // ld = -1, t1 = 3.5 and t2 = 2.5; after the swap the ray enters at 2.5 through the positive
    // face, so the normal's sign is 1.
    float s = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > tNear) {
      tNear = t1;
      axis = i;
      sign = s;
    }
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return std::nullopt;
  }
  if (axis < 0 || tNear < 0 || tNear > maxDistance) return std::nullopt;
  Vec3 localNormal{0};
  localNormal[axis] = sign;
  RaycastHit hit;
  hit.distance = tNear;
  hit.point = origin + direction * tNear;
  hit.normal = glm::normalize(rotation_ * localNormal);
  return hit;
}

// --- Sphere.
void SphereCollider::place() const {
  worldCenter_ = transform().transformPoint(center);
  // A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5 with scale
  // (1, 2, -3) gives 1.5.
  worldRadius_ = radius * maxAbs(transform().lossyScale());
  bounds_ = {worldCenter_ - Vec3(worldRadius_), worldCenter_ + Vec3(worldRadius_)};
}

bool SphereCollider::containsPoint(Vec3 world) const {
  const Vec3 d = world - worldCenter();
  // worldRadius_ can be read directly here because worldCenter() has just refreshed both.
  return glm::dot(d, d) <= worldRadius_ * worldRadius_;
}

std::optional<RaycastHit> SphereCollider::raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
  const Vec3 c = worldCenter();
  auto t = raySphere(origin, direction, c, worldRadius());
  if (!t || *t > maxDistance) return std::nullopt;
  RaycastHit hit;
  hit.distance = *t;
  hit.point = origin + direction * *t;
  hit.normal = glm::normalize(hit.point - c);
  return hit;
}

// --- Capsule.
void CapsuleCollider::place() const {
  const Vec3 s = transform().lossyScale();
  worldRadius_ = radius * std::max(std::fabs(s.x), std::fabs(s.z));
  const Vec3 c = transform().transformPoint(center);
  const float halfHeight = height * 0.5f * std::fabs(s.y);
  // The segment is what remains of the half height once the round end is taken off. Height 2 and
  // radius 0.5 at scale 1 give 1 - 0.5 = 0.5 either way from the centre. When the radius is the
  // larger, half is 0 and the shape becomes a sphere.
  const float half = std::max(0.0f, halfHeight - worldRadius_);
  const Vec3 up = transform().up();
  segment_ = {c - up * half, c + up * half};
  const auto [a, b] = segment_;
  bounds_ = {glm::min(a, b) - Vec3(worldRadius_), glm::max(a, b) + Vec3(worldRadius_)};
}

namespace {
Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A segment without length, as from a capsule no taller than it is wide, would divide by zero
  // below.
  if (len2 <= 0) return a;
  const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}
}  // namespace

bool CapsuleCollider::containsPoint(Vec3 world) const {
  auto [a, b] = segment();
  const Vec3 d = world - closestOnSegment(world, a, b);
  return glm::dot(d, d) <= worldRadius() * worldRadius();
}

std::optional<RaycastHit> CapsuleCollider::raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
  // Must test the whole capsule up front: raySphere() rejects only an origin inside the cap it is
  // given, so a ray starting in the middle of a long capsule would otherwise report a cap from
  // within.
  if (containsPoint(origin)) return std::nullopt;
  auto [a, b] = segment();
  const float r = worldRadius();
  // Ray against the infinite cylinder around the segment, then the two end caps.
  std::optional<float> best;
  const Vec3 ba = b - a;
  const Vec3 oa = origin - a;
  const float baba = glm::dot(ba, ba);
  const float bard = glm::dot(ba, direction);
  const float baoa = glm::dot(ba, oa);
  const float rdoa = glm::dot(direction, oa);
  const float oaoa = glm::dot(oa, oa);
  if (baba > 0) {
    // The cylinder quadratic is multiplied through by baba, which saves normalizing the axis. qa
    // falls to about 0 when the ray runs along the axis; then the cylinder is left out and the
    // caps alone decide.
    const float qa = baba - bard * bard;
    const float qb = baba * rdoa - baoa * bard;
    const float qc = baba * oaoa - baoa * baoa - r * r * baba;
    const float h = qb * qb - qa * qc;
    if (qa > 1e-12f && h >= 0) {
      const float t = (-qb - std::sqrt(h)) / qa;
      // The hit's position along the axis, scaled by the segment's length, so the side of the
      // capsule spans 0 to baba. Outside that range the infinite cylinder was hit beyond the
      // segment, and only a cap can count.
      const float y = baoa + t * bard;
      if (t >= 0 && y > 0 && y < baba) best = t;
    }
  }
  for (Vec3 cap : {a, b}) {
    auto t = raySphere(origin, direction, cap, r);
    if (t && (!best || *t < *best)) best = t;
  }
  if (!best || *best > maxDistance) return std::nullopt;
  RaycastHit hit;
  hit.distance = *best;
  hit.point = origin + direction * *best;
  hit.normal = glm::normalize(hit.point - closestOnSegment(hit.point, a, b));
  return hit;
}

// --- The index of the world.
namespace {
// Boxes are widened by this share of their size (and a little more) in the index, so
// that rounding never drops a collider that the exact test would hit.
constexpr float kSlack = 1e-4f;

// The pad grows with the coordinates as well as the size, since float rounding does too. A box
// from 0 to 10 on one axis is padded by (0 + 10 + 10) * 0.0001 + 0.0001 = 0.0021 on each side.
Aabb widened(const Aabb& b) {
  const Vec3 pad = (glm::abs(b.min) + glm::abs(b.max) + (b.max - b.min)) * kSlack + Vec3(kSlack);
  return {b.min - pad, b.max + pad};
}

Aabb merged(const Aabb& a, const Aabb& b) {
  return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
}

// Where a ray enters a box, if it does within maxDistance (0 when it starts inside).
// Without branches on the data, which a walk down a tree would keep mispredicting.
struct RayProbe {
  // inverse holds one factor per axis, worked out once, so that each box test multiplies instead
  // of dividing.
  Vec3 origin, inverse;
  RayProbe(Vec3 o, Vec3 d) : origin(o), inverse(0) {
    // Along an axis the ray hardly moves on, a huge factor puts the box's slab either
    // all around it or out of reach; the boxes are widened, so an origin right on one
    // of their faces misses nothing.
    for (int i = 0; i < 3; ++i) inverse[i] = std::fabs(d[i]) < 1e-12f ? std::copysign(1e30f, d[i]) : 1.0f / d[i];
  }
  // Takes the latest slab entry, but no less than 0, and the earliest exit, but no more than
  // maxDistance; the box is met when entry is not past exit. Slabs of 2..5, 1..4 and -1..9 with
  // maxDistance 10 give 2..4, so the answer is 2.
  std::optional<float> enters(const Aabb& b, float maxDistance) const {
    const Vec3 a = (b.min - origin) * inverse, c = (b.max - origin) * inverse;
    const Vec3 lo = glm::min(a, c), hi = glm::max(a, c);
    const float t0 = std::max(std::max(lo.x, lo.y), std::max(lo.z, 0.0f));
    const float t1 = std::min(std::min(hi.x, hi.y), std::min(hi.z, maxDistance));
    if (t0 > t1) return std::nullopt;
    return t0;
  }
};

constexpr std::uint32_t kLeafSize = 4;
}  // namespace

void BoundsTree::build(const std::vector<Collider*>& colliders) {
  nodes_.clear();
  items_.clear();
  items_.reserve(colliders.size());
  for (Collider* c : colliders) items_.push_back({c, widened(c->worldBounds())});
  if (items_.empty()) return;
  // An estimate, not a bound: 20 items with distinct centres are cut into 5s and then 2s and 3s,
  // making 15 nodes where 12 were reserved.
  nodes_.reserve(2 * items_.size() / kLeafSize + 2);
  split(0, static_cast<std::uint32_t>(items_.size()));
}

// Builds the subtree over items [begin, end), which must not be empty, and returns its node's
// index. Nodes are reached through that index and not by reference, because the recursive calls
// append to nodes_ and may move it.
std::uint32_t BoundsTree::split(std::uint32_t begin, std::uint32_t end) {
  const auto index = static_cast<std::uint32_t>(nodes_.size());
  nodes_.emplace_back();
  Aabb box = items_[begin].box;
  Aabb centers{box.center(), box.center()};
  for (std::uint32_t i = begin + 1; i < end; ++i) {
    box = merged(box, items_[i].box);
    const Vec3 c = items_[i].box.center();
    centers = {glm::min(centers.min, c), glm::max(centers.max, c)};
  }
  nodes_[index].box = box;
  const Vec3 extent = centers.max - centers.min;
  // Coinciding centres also end in a leaf, however many there are, as no cut along an axis could
  // separate them.
  if (end - begin <= kLeafSize || std::max({extent.x, extent.y, extent.z}) <= 0) {
    nodes_[index].first = begin;
    nodes_[index].count = end - begin;
    return index;
  }
  // Halves by count along the widest spread of centres: the depth stays logarithmic.
  const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
  const std::uint32_t middle = begin + (end - begin) / 2;
  // A box that is not a number anywhere sorts as 0: the order stays a strict one.
  auto key = [axis](const Item& item) {
    const float c = item.box.center()[axis];
    return std::isnan(c) ? 0.0f : c;
  };
  std::nth_element(items_.begin() + begin, items_.begin() + middle, items_.begin() + end,
                   [&key](const Item& a, const Item& b) { return key(a) < key(b); });
  // This call has to come right after the node's own work: its root then lands at index + 1, which
  // the walks rely on to find the first child. Only the second child's index is stored.
  split(begin, middle);
  const std::uint32_t second = split(middle, end);
  nodes_[index].first = second;
  return index;
}

template <class Visit>
void BoundsTree::alongRay(Vec3 origin, Vec3 direction, float maxDistance, Visit&& visit) const {
  if (nodes_.empty()) return;
  const RayProbe ray(origin, direction);
  // Shrinks to whatever visit returns, so later nodes and items are tested against a shorter ray.
  float reach = maxDistance;
  auto root = ray.enters(nodes_[0].box, reach);
  if (!root) return;
  struct Pending {
    std::uint32_t node;
    float enter;
  };
  // A step pops one entry and pushes at most two, so the stack grows by at most one per level.
  // Halving a 32-bit count down to leaf size takes about 30 levels, well under 64.
  Pending stack[64];
  int top = 0;
  stack[top++] = {0, *root};
  while (top > 0) {
    const Pending at = stack[--top];
    // Checked again on popping, since hits found after this node was pushed may have brought reach
    // in front of it.
    if (at.enter > reach) continue;
    const Node& node = nodes_[at.node];
    if (node.count > 0) {
      for (std::uint32_t i = node.first; i < node.first + node.count; ++i)
        if (ray.enters(items_[i].box, reach)) reach = visit(*items_[i].collider, reach);
      continue;
    }
    const std::uint32_t near = at.node + 1, far = node.first;
    auto inNear = ray.enters(nodes_[near].box, reach);
    auto inFar = ray.enters(nodes_[far].box, reach);
    // The nearer child is looked at first, so hits found there cut the other one short.
    if (inNear && inFar) {
      if (*inFar < *inNear) {
        stack[top++] = {near, *inNear};
        stack[top++] = {far, *inFar};
      } else {
        stack[top++] = {far, *inFar};
        stack[top++] = {near, *inNear};
      }
    } else if (inNear) {
      stack[top++] = {near, *inNear};
    } else if (inFar) {
      stack[top++] = {far, *inFar};
    }
  }
}

template <class Visit>
void BoundsTree::overlapping(const Aabb& area, Visit&& visit) const {
  if (nodes_.empty()) return;
  std::uint32_t stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const std::uint32_t at = stack[--top];
    const Node& node = nodes_[at];
    if (!node.box.overlaps(area)) continue;
    if (node.count > 0) {
      for (std::uint32_t i = node.first; i < node.first + node.count; ++i)
        if (items_[i].box.overlaps(area)) visit(*items_[i].collider);
      continue;
    }
    stack[top++] = node.first;
    stack[top++] = at + 1;
  }
}

// --- The world.
void Physics::add(Collider& c) {
  // The role is not chosen here but at the next sync(), from the field values at that time.
  colliders_.push_back(&c);
  unsorted_.push_back(&c);
}

void Physics::remove(Collider& c) {
  auto it = std::find(colliders_.begin(), colliders_.end(), &c);
  if (it == colliders_.end()) return;
  // Keeps the order of the others, as sync() feeds the trees in this order. A static tree may
  // still hold the pointer afterwards, but unsort() has marked it stale, so sync() rebuilds it
  // before a query walks it.
  colliders_.erase(it);
  unsort(c);
  std::erase(unsorted_, &c);
}

void Physics::reshaped(Collider& c) {
  // An unsorted collider is already waiting in unsorted_; pushing it again would make sync() file
  // it twice.
  if (c.role_ == Collider::Role::Unsorted) return;  // sorted at the next query
  unsort(c);
  unsorted_.push_back(&c);
}

// Keeps a running count of filed static colliders on the object and each of its ancestors. sort()
// adds 1 and unsort() takes 1 away, so the two must stay paired.
void Physics::countStatic(Collider& c, int change) {
  for (Object* o = &c.object(); o; o = o->parent()) o->staticCollidersBelow_ += change;
}

void Physics::unsort(Collider& c) const {
  using Role = Collider::Role;
  switch (c.role_) {
    case Role::Unsorted: return;
    case Role::Level:
      levelStale_ = true;
      countStatic(c, -1);
      break;
    case Role::LevelTrigger:
      triggersStale_ = true;
      countStatic(c, -1);
      break;
    case Role::Moving:
    case Role::MovingTrigger: {
      if (c.grouped_) {
        leaveGroup(c);
        break;
      }
      // Removes in constant time by moving the last entry into the gap, and gives that entry its
      // new slot. If c is itself the last, it is written over itself and then popped.
      Collider* last = moving_.back();
      moving_[c.movingSlot_] = last;
      last->movingSlot_ = c.movingSlot_;
      moving_.pop_back();
      break;
    }
  }
  c.role_ = Role::Unsorted;
}

void Physics::leaveGroup(Collider& c) const {
  // The group itself may be gone: its entry is the one holding c at its slot.
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    std::vector<Collider*>& members = groups_[g].members;
    if (c.movingSlot_ >= members.size() || members[c.movingSlot_] != &c) continue;
    Collider* last = members.back();
    members[c.movingSlot_] = last;
    last->movingSlot_ = c.movingSlot_;
    members.pop_back();
    // Empty groups are dropped at once, the last group taking their place; nothing stores a
    // group's index, so this order is free to change.
    if (members.empty()) {
      groups_[g] = std::move(groups_.back());
      groups_.pop_back();
    }
    break;
  }
  c.grouped_ = false;
}

void Physics::sort(Collider& c) const {
  using Role = Collider::Role;
  // A movable collider goes to its group if it has one above it, otherwise to moving_. Solids and
  // triggers share these lists, so visitors of eachMoving have to check isTrigger themselves.
  if (c.movable) {
    c.role_ = c.isTrigger ? Role::MovingTrigger : Role::Moving;
    if (ColliderGroup* group = c.object().getInParent<ColliderGroup>()) {
      auto it =
          std::find_if(groups_.begin(), groups_.end(), [group](const Group& g) { return g.group.get() == group; });
      if (it == groups_.end()) it = groups_.insert(groups_.end(), Group{Ref<ColliderGroup>(group), {}});
      c.grouped_ = true;
      c.movingSlot_ = it->members.size();
      it->members.push_back(&c);
      return;
    }
    c.movingSlot_ = moving_.size();
    moving_.push_back(&c);
    return;
  }
  c.role_ = c.isTrigger ? Role::LevelTrigger : Role::Level;
  (c.isTrigger ? triggersStale_ : levelStale_) = true;
  countStatic(c, 1);
}

void Physics::sync() const {
  for (Collider* c : unsorted_) sort(*c);
  unsorted_.clear();
  if (!levelStale_ && !triggersStale_) return;
  // In the order they came: a tree built from the same colliders is the same tree.
  std::vector<Collider*> level, triggers;
  for (Collider* c : colliders_) {
    if (c->role_ == Collider::Role::Level && levelStale_) level.push_back(c);
    if (c->role_ == Collider::Role::LevelTrigger && triggersStale_) triggers.push_back(c);
  }
  if (levelStale_) level_.build(level);
  if (triggersStale_) levelTriggers_.build(triggers);
  levelStale_ = triggersStale_ = false;
}

namespace {
bool rayMeets(const Collider& c, LayerMask mask) {
  // The layer is wrapped to 0..31 to keep the shift within the mask's 32 bits: layer 33 is tested
  // as layer 1.
  return !c.isTrigger && c.participates() && (mask & (LayerMask{1} << (c.object().layer() & 31)));
}
}  // namespace

// Every solid collider in the mask that the ray hits within `maxDistance`; `visit`
// returns how far along the ray still matters.
template <class Visit>
void Physics::alongRay(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask, Visit&& visit) const {
  sync();
  auto test = [&](Collider& c, float reach) {
    if (!rayMeets(c, mask)) return reach;
    auto hit = c.raycast(origin, dir, reach);
    if (!hit || !(hit->distance >= 0)) return reach;  // a shape gone to NaN hits nothing
    hit->collider = Ref<Collider>(&c);
    return visit(*hit, c);
  };
  float reach = maxDistance;
  const RayProbe ray(origin, dir);
  // Measures from the group's centre to the nearest point of the ray between 0 and the current
  // reach. Once a hit has shortened the ray, groups farther along are passed over without placing
  // their members.
  auto passesNear = [&](Vec3 centre, float radius) {
    const float t = std::clamp(glm::dot(centre - origin, dir), 0.0f, reach);
    const Vec3 d = origin + dir * t - centre;
    const float r = radius * (1 + kSlack) + kSlack;
    return glm::dot(d, d) <= r * r;
  };
  // The cheap filters first: most rays leave out whole layers (the enemies' own eyes).
  eachMoving(passesNear, [&](Collider& c) {
    if (!rayMeets(c, mask)) return;
    // Must come before the flag is read: worldBounds() may place the collider again, which clears
    // rayBoundsValid_.
    const Aabb& bounds = c.worldBounds();
    if (!c.rayBoundsValid_) {
      c.rayBounds_ = widened(bounds);
      c.rayBoundsValid_ = true;
    }
    if (ray.enters(c.rayBounds_, reach)) reach = test(c, reach);
  });
  // The tree is walked last, starting from the reach left by hits on moving colliders.
  level_.alongRay(origin, dir, reach, test);
}

template <class Near, class Visit>
void Physics::eachMoving(Near&& near, Visit&& visit) const {
  // These have no group to vouch for them, so near is not asked and visit has to do its own bounds
  // test.
  for (Collider* c : moving_) visit(*c);
  for (const Group& g : groups_) {
    const ColliderGroup* group = g.group.get();
    if (group && !near(group->transform().position(), std::fabs(group->radius))) continue;
    for (Collider* c : g.members) visit(*c);
  }
}

namespace {
Aabb aroundPoint(Vec3 centre, float radius) {
  return {centre - Vec3(radius), centre + Vec3(radius)};
}
}  // namespace

namespace {
// Hands back the direction's length so that callers can divide by it, and distances stay in world
// units: direction (0, 0, 2) with maxDistance 10 still reaches 10. The comparisons are false for
// NaN, so a NaN length or distance is refused too.
bool validRay(Vec3 origin, Vec3 direction, float maxDistance, float& length) {
  length = glm::length(direction);
  return length > 0 && maxDistance > 0 && std::isfinite(length) && std::isfinite(origin.x) && std::isfinite(origin.y) &&
         std::isfinite(origin.z);
}
}  // namespace

std::vector<RaycastHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) const {
  std::vector<RaycastHit> hits;
  float len = 0;
  if (!validRay(origin, direction, maxDistance, len)) return hits;
  std::vector<std::uint64_t> order;
  // Returning the full maxDistance each time keeps the ray from being cut short, so colliders
  // behind the first hit are found as well.
  alongRay(origin, direction / len, maxDistance, mask, [&](const RaycastHit& hit, const Collider& c) {
    hits.push_back(hit);
    order.push_back(c.serial_);
    return maxDistance;
  });
  // Nearest first; at equal distance, the collider that came first.
  std::vector<std::size_t> byDistance(hits.size());
  for (std::size_t i = 0; i < byDistance.size(); ++i) byDistance[i] = i;
  // Sorts indices instead of hits, because the serials that break ties sit in a parallel array.
  std::sort(byDistance.begin(), byDistance.end(), [&](std::size_t a, std::size_t b) {
    return hits[a].distance < hits[b].distance || (hits[a].distance == hits[b].distance && order[a] < order[b]);
  });
  std::vector<RaycastHit> sorted;
  sorted.reserve(hits.size());
  for (std::size_t i : byDistance) sorted.push_back(std::move(hits[i]));
  return sorted;
}

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) const {
  float len = 0;
  if (!validRay(origin, direction, maxDistance, len)) return std::nullopt;
  std::optional<RaycastHit> best;
  std::uint64_t bestOrder = 0;
  alongRay(origin, direction / len, maxDistance, mask, [&](const RaycastHit& hit, const Collider& c) {
    // Shapes and boxes reject only what lies beyond the reach, so a hit at exactly the best
    // distance still arrives here. The lower serial then wins, and the result does not depend on
    // the order of the walk.
    if (!best || hit.distance < best->distance || (hit.distance == best->distance && c.serial_ < bestOrder)) {
      best = hit;
      bestOrder = c.serial_;
    }
    return best->distance;
  });
  return best;
}

std::vector<Collider*> Physics::overlapSphere(Vec3 center, float radius, LayerMask mask) const {
  sync();
  std::vector<Collider*> out;
  auto consider = [&](Collider& c) {
    if (c.isTrigger || !c.participates()) return;
    if (!(mask & (LayerMask{1} << (c.object().layer() & 31)))) return;
    const Aabb& b = c.worldBounds();
    // Trims the corners of the cubic area used for the search. With radius 1.2, a box whose
    // nearest point is off by (1, 1, 0) overlaps the area, but 2 > 1.44 leaves it out.
    const Vec3 d = b.closestPoint(center) - center;
    if (glm::dot(d, d) <= radius * radius) out.push_back(&c);
  };
  const float r = std::fabs(radius);
  const Aabb area{center - Vec3(r), center + Vec3(r)};
  eachMoving([&](Vec3 centre, float reach) { return aroundPoint(centre, reach).overlaps(area); },
             [&](Collider& c) {
               if (c.worldBounds().overlaps(area)) consider(c);
             });
  level_.overlapping(area, consider);
  // In the order the colliders came, as a walk over all of them would give.
  std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; });
  return out;
}

// Sets the bit in both rows, so that layersCollide() gives the same answer whichever way round it
// is asked. Layers outside 0..31 are ignored. runTriggers() consults this table; ray casts and
// overlapSphere() go by their mask alone.
void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  const auto bitB = std::uint32_t{1} << b, bitA = std::uint32_t{1} << a;
  if (ignore) {
    ignored_[a] |= bitB;
    ignored_[b] |= bitA;
  } else {
    ignored_[a] &= ~bitB;
    ignored_[b] &= ~bitA;
  }
}

bool Physics::layersCollide(int a, int b) const {
  return !(ignored_[a & 31] & (std::uint32_t{1} << (b & 31)));
}

namespace {
// Contact is judged on world bounds, not exact shapes. A sphere trigger is refined to its true
// radius against the other's bounds; any other trigger counts as touching as soon as the two
// bounds do.
bool overlapping(const Collider& t, const Collider& o) {
  const Aabb bt = t.worldBounds();
  const Aabb bo = o.worldBounds();
  if (!bt.overlaps(bo)) return false;
  if (auto* s = dynamic_cast<const SphereCollider*>(&t)) {
    const Vec3 d = bo.closestPoint(s->worldCenter()) - s->worldCenter();
    return glm::dot(d, d) <= s->worldRadius() * s->worldRadius();
  }
  return true;
}
}  // namespace

// One trigger step: collects the current contacts, compares them with previous_, and sends exits
// first, then enters and stays. Contacts are keyed by serials in an ordered map, so a pair found
// twice is kept once and the handlers run in a repeatable order.
void Physics::runTriggers() {
  sync();
  std::map<std::pair<std::uint64_t, std::uint64_t>, Contact> now;
  auto consider = [&](Collider& t, Collider& o) {
    if (&o == &t || o.isTrigger || !o.participates()) return;
    if (!o.movable && !t.movable) return;
    if (&o.object() == &t.object()) return;
    if (!layersCollide(t.object().layer(), o.object().layer())) return;
    if (overlapping(t, o)) now[{t.serial_, o.serial_}] = {Ref<Collider>(&t), Ref<Collider>(&o)};
  };
  // Level triggers against what moves; moving triggers against every solid near them.
  auto nearLevelTrigger = [&](Vec3 centre, float reach) {
    bool any = false;
    levelTriggers_.overlapping(aroundPoint(centre, reach), [&any](Collider&) { any = true; });
    return any;
  };
  eachMoving(nearLevelTrigger, [&](Collider& o) {
    if (o.isTrigger || !o.participates()) return;
    levelTriggers_.overlapping(o.worldBounds(), [&](Collider& t) {
      if (t.participates()) consider(t, o);
    });
  });
  eachMoving([](Vec3, float) { return true; },
             [&](Collider& t) {
               if (!t.isTrigger || !t.participates()) return;
               const Aabb area = t.worldBounds();
               eachMoving([&](Vec3 centre, float reach) { return aroundPoint(centre, reach).overlaps(area); },
                          [&](Collider& o) {
                            if (o.worldBounds().overlaps(area)) consider(t, o);
                          });
               level_.overlapping(area, [&](Collider& o) { consider(t, o); });
             });
  auto notify = [](Collider& a, Collider& b, int kind) {
    // Snapshot the receivers: a handler may add components.
    std::vector<Ref<Component>> receivers;
    // Held as Refs, so that a component destroyed by an earlier handler reads as null below and is
    // skipped.
    for (const auto& c : a.object().components()) receivers.emplace_back(c.get());
    for (auto& r : receivers) {
      Component* c = r.get();
      if (!c || !c->live_) continue;
      if (kind == 0)
        c->onTriggerEnter(b);
      else if (kind == 1)
        c->onTriggerStay(b);
      else
        c->onTriggerExit(b);
    }
  };
  // Exits of contacts that ended.
  for (const auto& [key, pair] : previous_) {
    // A pair also drops out of now when one side is disabled or its layers stop colliding, so
    // those cases send an exit as well.
    if (now.count(key)) continue;
    Collider* t = pair.trigger.get();
    Collider* o = pair.other.get();
    // If either collider is gone, the survivor hears no exit, as there is no collider left to pass
    // to it.
    if (!t || !o) continue;
    notify(*t, *o, 2);
    // Fetched again because the handlers just run may have destroyed either collider.
    t = pair.trigger.get();
    o = pair.other.get();
    if (t && o) notify(*o, *t, 2);
  }
  for (const auto& [key, pair] : now) {
    const bool entering = !previous_.count(key);
    // A new contact runs both kinds, enter and then stay; an old one runs stay alone. Within each
    // kind the trigger's object is told first.
    for (int kind : {0, 1}) {
      if (kind == 0 && !entering) continue;
      Collider* t = pair.trigger.get();
      Collider* o = pair.other.get();
      if (!t || !o) break;
      notify(*t, *o, kind);
      t = pair.trigger.get();
      o = pair.other.get();
      if (!t || !o) break;
      notify(*o, *t, kind);
    }
  }
  // Replaced only after the notifications, since the loop above reads previous_ to tell a new
  // contact from an old one.
  previous_ = std::move(now);
}

}  // namespace sp
