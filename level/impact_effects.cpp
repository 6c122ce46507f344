/*
 * Turns the impacts recorded by the player's weapons into short effects. Each frame update() looks
 * for the weapons if it has none, passes every impact newer than the last one seen to spawn(),
 * then ages the marks. spawn() emits bursts into the particle systems and takes wall marks from a
 * fixed ring, both of which start() builds beforehand. Particles end by their own lifetimes,
 * whereas marks are faded and switched off here.
 */
#include "level/impact_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/engine.h"
#include "engine/particles.h"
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
constexpr Color kPuff = Color::rgba8(150, 20, 16, 200);
constexpr Color kDust = Color::rgba8(150, 140, 124, 150);
constexpr float kGravity = 9.8f;

// A rotation that turns the object's +z onto `n`.
Quat facing(Vec3 n) {
  // `n` must have unit length. The turn is by acos(z·n) about z×n: for n = (1, 0, 0) that is 90
  // degrees about +y. When n lies along z the cross product is nearly zero and cannot be
  // normalized, so both ends are answered first, the opposite one with a half turn about y.
  const Vec3 z{0, 0, 1};
  const float d = glm::dot(z, n);
  if (d > 0.9999f) return kIdentityRotation;
  if (d < -0.9999f) return glm::angleAxis(std::numbers::pi_v<float>, Vec3{0, 1, 0});
  return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(z, n)));
}

}  // namespace

void ImpactEffects::start() {
  marks_.effects.reserve(kMarks);
  for (std::size_t i = 0; i < kMarks; ++i) {
    Object& o = object().createChild("Mark" + std::to_string(i));
    auto& chip = o.add<Visual>();
    chip.size = {0.13f, 0.13f, 0.01f};
    chip.color = kChip;
    chip.emissive = true;
    auto& hole = o.add<Visual>();
    hole.size = {0.06f, 0.06f, 0.01f};
    // Shifted along the object's +z, which facing() turns onto the surface normal, so the hole
    // lies in front of the chip and is not hidden inside it.
    hole.offset = {0, 0, 0.004f};
    hole.color = kHole;
    hole.emissive = true;
    // Marks wait inactive until take() switches them on, so a shot creates no objects.
    o.setActive(false);
    marks_.effects.push_back({Ref<Object>(o), Ref<Visual>(chip), Ref<Visual>(hole)});
  }
  auto make = [this](const char* kind, ParticleBlend blend, ParticleFacing facing, std::size_t n, float gravity,
                     float drag) {
    auto& s = object().add<ParticleSystem>();
    s.kind = kind;
    s.blend = blend;
    s.facing = facing;
    s.gravity = gravity;
    s.drag = drag;
    s.stretch = 0.02f;
    s.maxLength = 0.25f;
    s.setCapacity(n);
    return Ref<ParticleSystem>(&s);
  };
  // The capacities cover 20 wall impacts at once (120 / 6 sparks, 60 / 3 dust) and 8 on flesh (40
  // / 5). Dust has a slight gravity of the opposite sign to the sparks', so it drifts the other
  // way.
  sparks_ = make("spark", ParticleBlend::Additive, ParticleFacing::Velocity, kSparks, kGravity, 1.0f);
  dust_ = make("dust", ParticleBlend::Alpha, ParticleFacing::Camera, kSparks / 2, -0.2f, 3.0f);
  puffs_ = make("blood", ParticleBlend::Alpha, ParticleFacing::Camera, kPuffs, 3.0f, 4.0f);
}

int ImpactEffects::liveSparks() const {
  const ParticleSystem* s = sparks_.get();
  return s ? static_cast<int>(s->live()) : 0;
}

int ImpactEffects::livePuffs() const {
  const ParticleSystem* s = puffs_.get();
  return s ? static_cast<int>(s->live()) : 0;
}

void ImpactEffects::findWeapons() {
  const double now = time().time();
  // Searches at most twice a second, and only while no player is held; once the player's reference
  // goes empty the search resumes.
  if (player_ || now < nextLookForPlayer_) return;
  nextLookForPlayer_ = now + 0.5;
  Object* o = kit::findPlayer(engine());
  if (!o) return;
  player_ = o->get<kit::Player>();
  weapons_.clear();
  // Impacts already on record count as seen, so finding a weapon does not draw its old shots. A
  // weapon without impacts starts at -1, below any game time, so its first one counts as new.
  for (kit::WeaponBehaviour* w : o->getAllInChildren<kit::WeaponBehaviour>(true))
    weapons_.push_back({Ref<kit::WeaponBehaviour>(w), w->impacts().empty() ? -1.0 : w->impacts().back().time});
}

// The pool must not be empty, as the index wraps by its size. A slot still showing is already in
// the count: with all 24 marks up, the next impact reuses the oldest and `live` stays 24.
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
  // Counted down only for a live effect, so retiring one twice cannot spoil the total that
  // update() relies on.
  if (e.live) --pool.live;
  e.live = false;
  if (Object* o = e.object.get()) o->setActive(false);
}

void ImpactEffects::setAlpha(Effect& e, float alpha) {
  if (Visual* v = e.visual.get()) v->color.a = alpha;
  if (Visual* v = e.inner.get()) v->color.a = alpha;
}

void ImpactEffects::spawn(const kit::Impact& impact) {
  // An impact without a usable normal is treated as one on a floor, since normalizing a zero
  // vector gives no direction.
  const Vec3 n = glm::length(impact.normal) > 0.5f ? glm::normalize(impact.normal) : Vec3{0, 1, 0};
  if (impact.flesh) {
    if (ParticleSystem* s = puffs_.get()) {
      ParticleBurst puff;
      puff.count = static_cast<int>(kPuffsPerImpact);
      puff.direction = n;
      puff.coneDegrees = 60;
      puff.speedMin = 0.4f;
      puff.speedMax = 1.6f;
      // Lives run from 0.18 to 0.27 seconds, so a puff is gone within kPuffSeconds.
      puff.lifetimeMin = static_cast<float>(kPuffSeconds) * 0.6f;
      puff.lifetimeMax = static_cast<float>(kPuffSeconds) * 0.9f;
      puff.sizeStart = 0.08f;
      puff.sizeEnd = 0.3f;
      puff.sizeJitter = 0.3f;
      puff.colorStart = kPuff;
      puff.colorEnd = Color{kPuff.r * 0.6f, kPuff.g, kPuff.b, 0};
      s->emit(impact.point + n * 0.03f, puff);
    }
    // Flesh gets the puff alone; the mark, sparks and dust below are for other surfaces.
    return;
  }
  if (!marks_.effects.empty()) {
    Effect& mark = take(marks_);
    if (Object* o = mark.object.get()) {
      // Just off the surface, so that it never fights the wall for the same depth.
      o->transform().setPosition(impact.point + n * 0.006f);
      o->transform().setRotation(facing(n));
    }
    // A reused mark may have been partly or wholly faded, so it is made opaque again.
    setAlpha(mark, 1);
  }
  if (ParticleSystem* s = sparks_.get()) {
    ParticleBurst sparks;
    sparks.count = static_cast<int>(kSparksPerImpact);
    // Leans the spray upward: on a wall facing +x the direction is (1, 0.3, 0), about 17 degrees
    // above level.
    sparks.direction = n + Vec3{0, 0.3f, 0};
    sparks.coneDegrees = 55;
    sparks.speedMin = 2.5f;
    sparks.speedMax = 6.0f;
    sparks.lifetimeMin = static_cast<float>(kSparkSeconds) * 0.5f;
    sparks.lifetimeMax = static_cast<float>(kSparkSeconds) * 0.9f;
    sparks.sizeStart = 0.03f;
    sparks.sizeEnd = 0.015f;
    sparks.colorStart = kSpark;
    sparks.colorEnd = Color{1.0f, 0.45f, 0.1f, 0};
    s->emit(impact.point + n * 0.02f, sparks);
  }
  if (ParticleSystem* s = dust_.get()) {
    ParticleBurst dust;
    dust.count = static_cast<int>(kDustPerImpact);
    dust.direction = n;
    dust.coneDegrees = 35;
    dust.speedMin = 0.5f;
    dust.speedMax = 1.5f;
    dust.lifetimeMin = static_cast<float>(kDustSeconds) * 0.6f;
    dust.lifetimeMax = static_cast<float>(kDustSeconds) * 0.9f;
    dust.sizeStart = 0.07f;
    dust.sizeEnd = 0.35f;
    dust.sizeJitter = 0.3f;
    dust.colorStart = kDust;
    dust.colorEnd = Color{kDust.r, kDust.g, kDust.b, 0};
    s->emit(impact.point + n * 0.05f, dust);
  }
}

void ImpactEffects::update() {
  findWeapons();
  const double now = time().time();
  for (Watched& w : weapons_) {
    const kit::WeaponBehaviour* weapon = w.weapon.get();
    // Relies on the newest impact being last in the list. With 3.2 seen and impacts at 3.0, 3.2
    // and 3.5, only the one at 3.5 is drawn.
    if (!weapon || weapon->impacts().empty() || weapon->impacts().back().time <= w.seen) continue;
    for (const kit::Impact& impact : weapon->impacts())
      if (impact.time > w.seen) spawn(impact);
    // Moved on only after the loop: impacts sharing one time are all newer than the old value, and
    // advancing inside it would drop all but the first.
    w.seen = weapon->impacts().back().time;
  }
  for (Effect& e : marks_.effects) {
    if (marks_.live == 0) break;
    if (!e.live) continue;
    const double age = now - e.bornAt;
    if (age >= kMarkSeconds) {
      retire(marks_, e);
      continue;
    }
    // Fades in a straight line over the last two seconds: opaque at age 10, half at 11, and
    // retired at 12.
    if (age > kMarkSeconds - 2) setAlpha(e, static_cast<float>((kMarkSeconds - age) / 2));
  }
}

}  // namespace sp
