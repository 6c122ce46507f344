#include "level/impact_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/engine.h"
#include "engine/visual.h"
#include "kit/damage.h"
#include "kit/player.h"
#include "kit/weapon.h"

namespace sp {

namespace {

constexpr Color kSpark = Color::rgba8(255, 205, 110);
// A chipped rim round a dark hole reads on light and dark walls alike.
constexpr Color kChip = Color::rgba8(150, 142, 128);
constexpr Color kHole = Color::rgba8(20, 18, 16);
constexpr float kSparkSize = 0.05f;
constexpr Color kPuff = Color::rgba8(170, 25, 20, 210);
constexpr float kGravity = 9.8f;

// The effects' own scatter, so that they never draw on the game's random numbers.
float scatter(unsigned salt, unsigned k) {
  unsigned h = salt * 0x9E3779B1u + k * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<float>(h & 0xFFFFu) / 65535.0f;  // 0..1
}

// A rotation that turns the object's +z onto `n`.
Quat facing(Vec3 n) {
  const Vec3 z{0, 0, 1};
  const float d = glm::dot(z, n);
  if (d > 0.9999f) return kIdentityRotation;
  if (d < -0.9999f) return glm::angleAxis(std::numbers::pi_v<float>, Vec3{0, 1, 0});
  return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(z, n)));
}

}  // namespace

void ImpactEffects::start() {
  auto make = [this](Pool& pool, std::size_t n, const char* name, Shape shape, Vec3 size, Color color) {
    pool.effects.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      Object& o = object().createChild(name + std::to_string(i));
      auto& v = o.add<Visual>();
      v.shape = shape;
      v.size = size;
      v.color = color;
      v.emissive = true;
      o.setActive(false);
      pool.effects.push_back({Ref<Object>(o), Ref<Visual>(v)});
    }
  };
  make(sparks_, kSparks, "Spark", Shape::Box, Vec3{kSparkSize}, kSpark);
  make(marks_, kMarks, "Mark", Shape::Box, {0.13f, 0.13f, 0.01f}, kChip);
  for (Effect& mark : marks_.effects) {
    Object* o = mark.object.get();
    if (!o) continue;
    auto& hole = o->add<Visual>();
    mark.inner = Ref<Visual>(hole);
    hole.size = {0.06f, 0.06f, 0.01f};
    hole.offset = {0, 0, 0.004f};
    hole.color = kHole;
    hole.emissive = true;
  }
  make(puffs_, kPuffs, "Puff", Shape::Sphere, Vec3{0.1f}, kPuff);
}

void ImpactEffects::findWeapons() {
  const double now = time().time();
  if (player_ || now < nextLookForPlayer_) return;
  nextLookForPlayer_ = now + 0.5;
  Object* o = kit::findPlayer(engine());
  if (!o) return;
  player_ = o->get<kit::Player>();
  weapons_.clear();
  for (kit::WeaponBehaviour* w : o->getAllInChildren<kit::WeaponBehaviour>(true))
    weapons_.push_back({Ref<kit::WeaponBehaviour>(w), w->impacts().empty() ? -1.0 : w->impacts().back().time});
}

ImpactEffects::Effect& ImpactEffects::take(Pool& pool) {
  // The oldest goes first when all are showing: the pool is used round in turn.
  Effect& e = pool.effects[pool.next];
  pool.next = (pool.next + 1) % pool.effects.size();
  if (!e.live) ++pool.live;
  e.live = true;
  e.bornAt = time().time();
  if (Object* o = e.object.get(); o && !o->activeSelf()) o->setActive(true);
  return e;
}

void ImpactEffects::retire(Pool& pool, Effect& e) {
  if (e.live) --pool.live;
  e.live = false;
  if (Object* o = e.object.get()) o->setActive(false);
}

void ImpactEffects::setAlpha(Effect& e, float alpha) {
  if (Visual* v = e.visual.get()) v->color.a = alpha;
  if (Visual* v = e.inner.get()) v->color.a = alpha;
}

void ImpactEffects::spawn(const kit::Impact& impact, unsigned salt) {
  const Vec3 n = glm::length(impact.normal) > 0.5f ? glm::normalize(impact.normal) : Vec3{0, 1, 0};
  const Vec3 helper = std::fabs(n.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  const Vec3 side = glm::normalize(glm::cross(n, helper)), up = glm::cross(side, n);
  if (impact.flesh) {
    if (puffs_.effects.empty()) return;
    Effect& puff = take(puffs_);
    if (Object* o = puff.object.get()) o->transform().setPosition(impact.point + n * 0.03f);
  } else if (!marks_.effects.empty()) {
    Effect& mark = take(marks_);
    if (Object* o = mark.object.get()) {
      // Just off the surface, so that it never fights the wall for the same depth.
      o->transform().setPosition(impact.point + n * 0.006f);
      o->transform().setRotation(facing(n));
    }
    setAlpha(mark, 1);
  }
  if (sparks_.effects.empty()) return;
  const Color tint = impact.flesh ? kPuff : kSpark;
  for (std::size_t k = 0; k < kSparksPerImpact; ++k) {
    Effect& spark = take(sparks_);
    const float around = 2 * std::numbers::pi_v<float> * scatter(salt, 2 * static_cast<unsigned>(k));
    const float out = 2.0f + 2.5f * scatter(salt, 2 * static_cast<unsigned>(k) + 1);
    spark.velocity = n * out + (side * std::cos(around) + up * std::sin(around)) * 1.6f + Vec3{0, 0.8f, 0};
    if (Object* o = spark.object.get()) o->transform().setPosition(impact.point + n * 0.02f);
    if (Visual* v = spark.visual.get()) {
      v->color = tint;
      v->color.a = 1;
    }
  }
}

void ImpactEffects::update() {
  findWeapons();
  const double now = time().time();
  const auto dt = static_cast<float>(time().deltaTime());
  for (Watched& w : weapons_) {
    const kit::WeaponBehaviour* weapon = w.weapon.get();
    if (!weapon || weapon->impacts().empty() || weapon->impacts().back().time <= w.seen) continue;
    for (const kit::Impact& impact : weapon->impacts())
      if (impact.time > w.seen) spawn(impact, ++spawned_);
    w.seen = weapon->impacts().back().time;
  }
  for (Effect& e : sparks_.effects) {
    if (sparks_.live == 0) break;
    if (!e.live) continue;
    const double age = now - e.bornAt;
    Object* o = e.object.get();
    if (age >= kSparkSeconds || !o) {
      retire(sparks_, e);
      continue;
    }
    e.velocity.y -= kGravity * dt;
    o->transform().setPosition(o->transform().position() + e.velocity * dt);
    if (Visual* v = e.visual.get()) v->size = Vec3{kSparkSize * static_cast<float>(1.0 - 0.7 * age / kSparkSeconds)};
  }
  for (Effect& e : puffs_.effects) {
    if (puffs_.live == 0) break;
    if (!e.live) continue;
    const double age = now - e.bornAt;
    if (age >= kPuffSeconds) {
      retire(puffs_, e);
      continue;
    }
    const auto k = static_cast<float>(age / kPuffSeconds);
    if (Visual* v = e.visual.get()) {
      v->size = Vec3{0.12f + 0.3f * k};
      v->color.a = kPuff.a * (1 - k);
    }
  }
  for (Effect& e : marks_.effects) {
    if (marks_.live == 0) break;
    if (!e.live) continue;
    const double age = now - e.bornAt;
    if (age >= kMarkSeconds) {
      retire(marks_, e);
      continue;
    }
    if (age > kMarkSeconds - 2) setAlpha(e, static_cast<float>((kMarkSeconds - age) / 2));
  }
}

}  // namespace sp
