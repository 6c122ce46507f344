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
Aabb BoxCollider::worldBounds() const {
  const Mat4 m = transform().localToWorld();
  const Vec3 h = size * 0.5f;
  Aabb box{Vec3(1e30f), Vec3(-1e30f)};
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    const Vec3 w = Vec3(m * glm::vec4(corner, 1.0f));
    box.min = glm::min(box.min, w);
    box.max = glm::max(box.max, w);
  }
  return box;
}

bool BoxCollider::containsPoint(Vec3 world) const {
  const Vec3 p = transform().inverseTransformPoint(world) - center;
  const Vec3 h = size * 0.5f;
  return std::fabs(p.x) <= h.x && std::fabs(p.y) <= h.y && std::fabs(p.z) <= h.z;
}

std::optional<RaycastHit> BoxCollider::raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
  const Mat4 m = transform().localToWorld();
  const Vec3 h = size * 0.5f;
  // A cheap miss first: the ray against the box's bounding sphere.
  {
    const Vec3 c = Vec3(m * glm::vec4(center, 1.0f));
    const float r = glm::length(Vec3(m[0]) * h.x) + glm::length(Vec3(m[1]) * h.y) + glm::length(Vec3(m[2]) * h.z);
    const Vec3 oc = c - origin;
    const float along = glm::dot(oc, direction);
    const float r2 = r * r;
    if (along < -r || along > maxDistance + r) return std::nullopt;
    if (glm::dot(oc, oc) - along * along > r2) return std::nullopt;
  }
  const Mat4 inverse = glm::affineInverse(m);
  const Vec3 lo = Vec3(inverse * glm::vec4(origin, 1.0f)) - center;
  if (std::fabs(lo.x) <= h.x && std::fabs(lo.y) <= h.y && std::fabs(lo.z) <= h.z) return std::nullopt;  // inside
  const Vec3 ld = Vec3(inverse * glm::vec4(direction, 0.0f));
  float tNear = -1e30f, tFar = 1e30f;
  int axis = -1;
  float sign = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(ld[i]) < 1e-12f) {
      if (lo[i] < -h[i] || lo[i] > h[i]) return std::nullopt;
      continue;
    }
    float t1 = (-h[i] - lo[i]) / ld[i];
    float t2 = (h[i] - lo[i]) / ld[i];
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
  hit.normal = glm::normalize(transform().rotation() * localNormal);
  return hit;
}

// --- Sphere.
Vec3 SphereCollider::worldCenter() const {
  return transform().transformPoint(center);
}
float SphereCollider::worldRadius() const {
  return radius * maxAbs(transform().lossyScale());
}

Aabb SphereCollider::worldBounds() const {
  const Vec3 c = worldCenter();
  const float r = worldRadius();
  return {c - Vec3(r), c + Vec3(r)};
}

bool SphereCollider::containsPoint(Vec3 world) const {
  const Vec3 d = world - worldCenter();
  return glm::dot(d, d) <= worldRadius() * worldRadius();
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
float CapsuleCollider::worldRadius() const {
  const Vec3 s = transform().lossyScale();
  return radius * std::max(std::fabs(s.x), std::fabs(s.z));
}

std::pair<Vec3, Vec3> CapsuleCollider::segment() const {
  const Vec3 c = transform().transformPoint(center);
  const float halfHeight = height * 0.5f * std::fabs(transform().lossyScale().y);
  const float half = std::max(0.0f, halfHeight - worldRadius());
  const Vec3 up = transform().up();
  return {c - up * half, c + up * half};
}

Aabb CapsuleCollider::worldBounds() const {
  auto [a, b] = segment();
  const float r = worldRadius();
  return {glm::min(a, b) - Vec3(r), glm::max(a, b) + Vec3(r)};
}

namespace {
Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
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
    const float qa = baba - bard * bard;
    const float qb = baba * rdoa - baoa * bard;
    const float qc = baba * oaoa - baoa * baoa - r * r * baba;
    const float h = qb * qb - qa * qc;
    if (qa > 1e-12f && h >= 0) {
      const float t = (-qb - std::sqrt(h)) / qa;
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

// --- The world.
void Physics::remove(Collider& c) {
  auto it = std::find(colliders_.begin(), colliders_.end(), &c);
  if (it != colliders_.end()) colliders_.erase(it);
}

std::vector<RaycastHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) const {
  std::vector<RaycastHit> hits;
  const float len = glm::length(direction);
  if (!(len > 0) || !(maxDistance > 0) || !std::isfinite(len)) return hits;
  const Vec3 dir = direction / len;
  for (Collider* c : colliders_) {
    if (c->isTrigger || !c->participates()) continue;
    if (!(mask & (LayerMask{1} << (c->object().layer() & 31)))) continue;
    if (auto hit = c->raycast(origin, dir, maxDistance)) {
      hit->collider = Ref<Collider>(c);
      hits.push_back(*hit);
    }
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) const {
  auto hits = raycastAll(origin, direction, maxDistance, mask);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<Collider*> Physics::overlapSphere(Vec3 center, float radius, LayerMask mask) const {
  std::vector<Collider*> out;
  for (Collider* c : colliders_) {
    if (c->isTrigger || !c->participates()) continue;
    if (!(mask & (LayerMask{1} << (c->object().layer() & 31)))) continue;
    const Aabb b = c->worldBounds();
    const Vec3 d = b.closestPoint(center) - center;
    if (glm::dot(d, d) <= radius * radius) out.push_back(c);
  }
  return out;
}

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

void Physics::runTriggers() {
  std::map<std::pair<std::uint64_t, std::uint64_t>, Contact> now;
  const std::vector<Collider*> snapshot = colliders_;
  for (Collider* t : snapshot) {
    if (!t->isTrigger || !t->participates()) continue;
    for (Collider* o : snapshot) {
      if (o == t || o->isTrigger || !o->participates()) continue;
      if (!o->movable && !t->movable) continue;
      if (&o->object() == &t->object()) continue;
      if (!layersCollide(t->object().layer(), o->object().layer())) continue;
      if (overlapping(*t, *o)) now[{t->serial_, o->serial_}] = {Ref<Collider>(t), Ref<Collider>(o)};
    }
  }
  auto notify = [](Collider& a, Collider& b, int kind) {
    // Snapshot the receivers: a handler may add components.
    std::vector<Ref<Component>> receivers;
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
    if (now.count(key)) continue;
    Collider* t = pair.trigger.get();
    Collider* o = pair.other.get();
    if (!t || !o) continue;
    notify(*t, *o, 2);
    t = pair.trigger.get();
    o = pair.other.get();
    if (t && o) notify(*o, *t, 2);
  }
  for (const auto& [key, pair] : now) {
    const bool entering = !previous_.count(key);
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
  previous_ = std::move(now);
}

}  // namespace sp
