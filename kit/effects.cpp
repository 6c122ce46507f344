/*
 * Turns game events such as shots, fuses and blasts into short particle bursts. A scene's effects
 * share one "Effects" object, built on first use by Effects::of and found again through the
 * engine's singletons. It carries one ParticleSystem for each kind, configured from a table, and
 * each effect looks up the systems it needs and skips those that are gone.
 */
#include "kit/effects.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/singletons.h"

namespace sp::kit {

namespace {
// One row of kSetups, which is indexed by the numeric value of Effects::Kind, so rows must stay in
// the enum's order. Capacity is shared by everything of that kind alive at once: a blast emits 30
// fire particles, so 320 holds ten blasts' fire. Negative gravity makes fire and smoke rise.
struct Setup {
  const char* name;
  ParticleBlend blend;
  ParticleFacing facing;
  std::size_t capacity;
  float gravity, drag, stretch, maxLength;
};
// Room for a chain of barrels going off together and a crowd's shots.
constexpr std::array<Setup, Effects::kKinds> kSetups{{
    {"flash", ParticleBlend::Additive, ParticleFacing::Camera, 96, 0, 0, 0, 0},
    {"tracer", ParticleBlend::Additive, ParticleFacing::Velocity, 64, 0, 0, 0.012f, 4.0f},
    {"spark", ParticleBlend::Additive, ParticleFacing::Velocity, 320, 9.8f, 0.8f, 0.025f, 0.7f},
    {"fire", ParticleBlend::Additive, ParticleFacing::Camera, 320, -1.5f, 3.2f, 0, 0},
    {"smoke", ParticleBlend::Alpha, ParticleFacing::Camera, 192, -0.5f, 1.3f, 0, 0},
}};
}  // namespace

const char* Effects::kindName(Kind kind) {
  return kSetups.at(static_cast<std::size_t>(kind)).name;
}

// Gives a system outside the shared set the look of the flash row, for use with emitMuzzleFlash.
// Gravity, drag and stretch are not touched.
void setUpFlash(ParticleSystem& s, std::size_t capacity) {
  s.kind = kSetups[0].name;
  s.blend = ParticleBlend::Additive;
  s.facing = ParticleFacing::Camera;
  s.setCapacity(capacity);
}

Effects& Effects::of(Scene& scene) {
  Effects* e = scene.engine().singletons().get<Effects>();
  // The registered instance serves only its own scene, and not once its object is due for
  // destruction; otherwise a new one is built and takes over the registration.
  if (e && &e->scene() == &scene && !e->object().destroyPending()) return *e;
  Object& o = scene.createObject("Effects");
  Effects& made = o.add<Effects>();
  for (std::size_t i = 0; i < kKinds; ++i) {
    const Setup& k = kSetups[i];
    auto& s = o.add<ParticleSystem>();
    s.kind = k.name;
    s.blend = k.blend;
    s.facing = k.facing;
    s.gravity = k.gravity;
    s.drag = k.drag;
    s.stretch = k.stretch;
    s.maxLength = k.maxLength;
    s.setCapacity(k.capacity);
    made.systems_[i] = Ref<ParticleSystem>(&s);
  }
  scene.engine().singletons().set<Effects>(made);
  return made;
}

// Null once the component is gone, so callers test the result before emitting.
ParticleSystem* Effects::system(Kind kind) const {
  return systems_.at(static_cast<std::size_t>(kind)).get();
}

void emitMuzzleFlash(ParticleSystem& s, Vec3 at, Vec3 forward, float size) {
  ParticleBurst tongues;
  tongues.count = 5;
  tongues.direction = forward;
  tongues.coneDegrees = 14;
  // Speeds are set so that a tongue covers two to five times `size` in 0.05 s: a size of 0.1 gives
  // 4 to 10 units a second.
  tongues.speedMin = 2 * size / 0.05f;
  tongues.speedMax = 5 * size / 0.05f;
  tongues.lifetimeMin = 0.035f;
  tongues.lifetimeMax = 0.06f;
  tongues.sizeStart = size * 1.1f;
  tongues.sizeEnd = size * 0.4f;
  tongues.sizeJitter = 0.3f;
  tongues.colorStart = Color{1.0f, 0.74f, 0.34f, 0.9f};
  tongues.colorEnd = Color{1.0f, 0.36f, 0.06f, 0};
  s.emit(at + forward * (size * 0.6f), tongues);
  ParticleBurst glow;
  glow.count = 1;
  glow.lifetimeMin = glow.lifetimeMax = 0.05f;
  glow.sizeStart = size * 2.6f;
  glow.sizeEnd = size * 1.6f;
  glow.colorStart = Color{1.0f, 0.62f, 0.26f, 0.7f};
  glow.colorEnd = Color{1.0f, 0.4f, 0.1f, 0};
  s.emit(at, glow);
}

void Effects::muzzleFlash(Vec3 at, Vec3 forward, float size) {
  if (ParticleSystem* s = system(Kind::Flash)) emitMuzzleFlash(*s, at, forward, size);
}

// A single streak that lives exactly as long as the flight takes, so it vanishes on reaching `to`;
// this relies on the tracer row having no gravity or drag. Shots shorter than 0.5 draw nothing,
// which also keeps the division by `len` away from zero.
void Effects::tracer(Vec3 from, Vec3 to) {
  ParticleSystem* s = system(Kind::Tracer);
  const Vec3 d = to - from;
  const float len = glm::length(d);
  if (!s || len < 0.5f) return;
  Particle p;
  p.position = from;
  p.velocity = d / len * kTracerSpeed;
  p.lifetime = len / kTracerSpeed;
  p.sizeStart = p.sizeEnd = 0.025f;
  p.colorStart = Color{1.0f, 0.9f, 0.62f, 0.95f};
  p.colorEnd = Color{1.0f, 0.72f, 0.36f, 0.7f};
  s->emit(p);
}

// Emits one small puff and spark burst per call, so a lasting trail needs repeated calls as the
// source moves.
void Effects::fuseWisp(Vec3 at) {
  if (ParticleSystem* s = system(Kind::Smoke)) {
    ParticleBurst wisp;
    wisp.direction = Vec3{0, 1, 0};
    wisp.coneDegrees = 30;
    wisp.speedMin = 0.2f;
    wisp.speedMax = 0.5f;
    wisp.lifetimeMin = 0.5f;
    wisp.lifetimeMax = 0.8f;
    wisp.sizeStart = 0.06f;
    wisp.sizeEnd = 0.35f;
    wisp.colorStart = Color{0.55f, 0.55f, 0.55f, 0.45f};
    wisp.colorEnd = Color{0.7f, 0.7f, 0.7f, 0};
    s->emit(at, wisp);
  }
  if (ParticleSystem* s = system(Kind::Spark)) {
    ParticleBurst spark;
    spark.speedMin = 0.5f;
    spark.speedMax = 1.5f;
    spark.lifetimeMin = 0.1f;
    spark.lifetimeMax = 0.2f;
    spark.sizeStart = 0.03f;
    spark.sizeEnd = 0.015f;
    spark.colorStart = Color{1.0f, 0.8f, 0.4f, 1};
    spark.colorEnd = Color{1.0f, 0.4f, 0.1f, 0};
    s->emit(at, spark);
  }
}

void Effects::explosion(Vec3 at, float radius) {
  // A radius of 10 doubles sizes and speeds; a radius of 1 would give 0.2 but is held at 0.3, and
  // anything above 15 stays at 3. Lifetimes and particle counts do not scale.
  const float k = std::clamp(radius / 5.0f, 0.3f, 3.0f);  // the look was set for a 5 m blast
  if (ParticleSystem* s = system(Kind::Flash)) {
    ParticleBurst flash;
    flash.count = 2;
    flash.lifetimeMin = 0.1f;
    flash.lifetimeMax = 0.16f;
    flash.sizeStart = 2.6f * k;
    flash.sizeEnd = 4.2f * k;
    flash.colorStart = Color{1.0f, 0.85f, 0.55f, 0.75f};
    flash.colorEnd = Color{1.0f, 0.5f, 0.15f, 0};
    s->emit(at, flash);
  }
  if (ParticleSystem* s = system(Kind::Fire)) {
    ParticleBurst fire;
    fire.count = 30;
    fire.speedMin = 1.5f * k;
    fire.speedMax = 9.0f * k;
    fire.lifetimeMin = 0.45f;
    fire.lifetimeMax = 0.85f;
    fire.sizeStart = 0.7f * k;
    fire.sizeEnd = 1.7f * k;
    fire.sizeJitter = 0.35f;
    fire.spread = 0.35f * k;
    fire.colorStart = Color{1.0f, 0.6f, 0.2f, 0.6f};
    fire.colorEnd = Color{0.5f, 0.08f, 0.02f, 0};
    s->emit(at, fire);
  }
  if (ParticleSystem* s = system(Kind::Spark)) {
    ParticleBurst sparks;
    sparks.count = 26;
    sparks.direction = Vec3{0, 1, 0};
    sparks.coneDegrees = 110;
    // Only the speed follows the blast's size; the sparks themselves stay equally thin.
    sparks.speedMin = 7 * k;
    sparks.speedMax = 17 * k;
    sparks.lifetimeMin = 0.45f;
    sparks.lifetimeMax = 1.0f;
    sparks.sizeStart = 0.05f;
    sparks.sizeEnd = 0.025f;
    sparks.colorStart = Color{1.0f, 0.88f, 0.55f, 1};
    sparks.colorEnd = Color{1.0f, 0.38f, 0.08f, 0};
    s->emit(at, sparks);
  }
  if (ParticleSystem* s = system(Kind::Smoke)) {
    ParticleBurst smoke;
    smoke.count = 16;
    smoke.direction = Vec3{0, 1, 0};
    smoke.coneDegrees = 80;
    smoke.speedMin = 0.6f * k;
    smoke.speedMax = 3.2f * k;
    // Smoke starts together with the fire but outlasts its 0.85 s at most, so it is what remains
    // hanging afterwards.
    smoke.lifetimeMin = 2.4f;
    smoke.lifetimeMax = 3.8f;
    smoke.sizeStart = 1.0f * k;
    smoke.sizeEnd = 3.4f * k;
    smoke.sizeJitter = 0.3f;
    smoke.spread = 0.6f * k;
    smoke.colorStart = Color{0.2f, 0.19f, 0.18f, 0.62f};
    smoke.colorEnd = Color{0.42f, 0.41f, 0.4f, 0};
    s->emit(at + Vec3{0, 1.2f * k, 0}, smoke);  // high enough that the ground cuts few of them
  }
}

}  // namespace sp::kit
