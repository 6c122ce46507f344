/*
 * Simulates particles in a fixed pool whose first live_ slots are the living ones. setCapacity
 * must come before emitting, as the pool starts empty and refuses everything. Emitting fills slots
 * at the end of the live range, and simulate, run from update with the frame's game time, moves
 * them and closes the gaps left by the dead.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/time.h"

namespace sp {

float Particle::life() const {
  // A lifetime of zero or less counts as finished, which also avoids dividing by zero.
  return lifetime > 0 ? std::clamp(age / lifetime, 0.0f, 1.0f) : 1.0f;
}

float Particle::size() const {
  const float t = life();
  return sizeStart + (sizeEnd - sizeStart) * t;
}

Color Particle::color() const {
  const float t = life();
  return {colorStart.r + (colorEnd.r - colorStart.r) * t, colorStart.g + (colorEnd.g - colorStart.g) * t,
          colorStart.b + (colorEnd.b - colorStart.b) * t, colorStart.a + (colorEnd.a - colorStart.a) * t};
}

void ParticleSystem::setCapacity(std::size_t capacity) {
  pool_.assign(std::min(capacity, kMaxCapacity), Particle{});
  live_ = 0;
}

float ParticleSystem::random() {
  // A counter through an integer hash: the same sequence on every machine.
  std::uint32_t h = ++draws_ * 0x9E3779B1u;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  // The top 24 bits fit a float exactly, so the result stays below 1: at most 16777215 / 16777216.
  return static_cast<float>(h >> 8) / 16777216.0f;
}

bool ParticleSystem::emit(const Particle& particle) {
  if (live_ >= pool_.size()) {
    ++dropped_;
    return false;
  }
  pool_[live_++] = particle;
  return true;
}

int ParticleSystem::emit(Vec3 origin, const ParticleBurst& b) {
  const int wanted = std::max(b.count, 0);
  const int room = static_cast<int>(pool_.size() - live_);
  const int count = std::min(wanted, room);
  dropped_ += static_cast<std::uint64_t>(wanted - count);
  const float len = glm::length(b.direction);
  const Vec3 axis = len > 1e-6f ? b.direction / len : Vec3{0, 1, 0};
  // An axis close to vertical would make the cross product with up nearly zero and its
  // normalization unstable, so x is used there.
  const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  const Vec3 side = glm::normalize(glm::cross(axis, helper)), up = glm::cross(side, axis);
  // At 90 degrees this is 0, so c below runs from 1 down to 0: a half sphere about the axis.
  const float cosCone = std::cos(glm::radians(std::clamp(b.coneDegrees, 0.0f, 180.0f)));
  auto between = [this](float lo, float hi) { return lo + (hi - lo) * random(); };
  for (int i = 0; i < count; ++i) {
    // The slot may hold a dead particle's values, so every field is written.
    Particle& p = pool_[live_++];
    // Even over the cone's cap of the unit sphere.
    const float c = 1 - (1 - cosCone) * random();
    const float s = std::sqrt(std::max(0.0f, 1 - c * c));
    const float around = 2 * std::numbers::pi_v<float> * random();
    const Vec3 dir = axis * c + (side * std::cos(around) + up * std::sin(around)) * s;
    p.velocity = dir * between(b.speedMin, b.speedMax);
    p.position = origin;
    if (b.spread > 0) {
      const Vec3 offset{between(-1, 1), between(-1, 1), between(-1, 1)};
      p.position += offset * b.spread;
    }
    p.age = 0;
    p.lifetime = between(b.lifetimeMin, b.lifetimeMax);
    p.travelled = 0;
    const float k = 1 + b.sizeJitter * between(-1, 1);
    p.sizeStart = b.sizeStart * k;
    p.sizeEnd = b.sizeEnd * k;
    p.colorStart = b.colorStart;
    p.colorEnd = b.colorEnd;
    p.seed = random();
  }
  return count;
}

void ParticleSystem::simulate(float dt) {
  if (!(dt > 0) || live_ == 0) return;
  // Exponential decay makes two half steps slow a particle as much as one whole step.
  const float keep = drag > 0 ? std::exp(-drag * dt) : 1.0f;
  const bool streaks = facing == ParticleFacing::Velocity;
  for (std::size_t i = 0; i < live_;) {
    Particle& p = pool_[i];
    p.age += dt;
    // Written as a negation so that a NaN age or lifetime also removes the particle.
    if (!(p.age < p.lifetime)) {
      // With 5 alive and i at 2, slot 4 is copied into slot 2 and 4 remain; i stays, or the moved
      // one would miss this step.
      p = pool_[--live_];  // the last one takes its place and is looked at next
      continue;
    }
    p.velocity.y -= gravity * dt;
    p.velocity *= keep;
    const Vec3 step = p.velocity * dt;
    p.position += step;
    if (streaks) p.travelled += glm::length(step);
    ++i;
  }
}

void ParticleSystem::update() {
  if (live_ == 0) return;
  simulate(static_cast<float>(time().deltaTime()));
}

}  // namespace sp
