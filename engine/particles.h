#pragma once
// Particles: short-lived points that a renderer draws as glowing or smoky quads (muzzle
// flashes, tracers, sparks, fire, smoke). A system keeps a fixed pool, made when its
// capacity is set: emitting never allocates, and a burst that finds the pool full keeps
// what fits and drops the rest. They move in game time, so a paused game holds them
// still. Nothing in the game reads them back: they are looks only, and draw on their
// own scatter, never on the game's random numbers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace sp {

// Additive: light added to what is behind (fire, sparks, flashes, tracers), in any
// order. Alpha: covers what is behind (smoke, dust), drawn far to near.
enum class ParticleBlend { Additive, Alpha };
// Camera: a square facing the eye. Velocity: a streak along the way it moves.
enum class ParticleFacing { Camera, Velocity };

struct Particle {
  Vec3 position{0};  // the world's, or the object's for a system in local space
  Vec3 velocity{0};
  float age = 0;
  float lifetime = 1;
  float travelled = 0;  // metres moved: a streak never reaches back past its start
  float sizeStart = 0.1f, sizeEnd = 0.1f;
  Color colorStart = kWhite, colorEnd = kWhite;
  float seed = 0;  // 0 to 1, for the renderer's variation between particles

  // 0 when born, 1 at the end of its life.
  float life() const;
  float size() const;
  Color color() const;
};

// How one emit launches its particles; each value is drawn between its min and max.
struct ParticleBurst {
  int count = 1;
  Vec3 direction{0, 1, 0};
  float coneDegrees = 180;  // half angle about the direction; 180 is every way
  float speedMin = 0, speedMax = 0;
  float lifetimeMin = 0.5f, lifetimeMax = 0.5f;
  float sizeStart = 0.1f, sizeEnd = 0.1f;
  float sizeJitter = 0;  // each particle's sizes times 1 - jitter to 1 + jitter
  Color colorStart = kWhite, colorEnd = Color{1, 1, 1, 0};
  float spread = 0;  // the radius of the ball the particles start in
};

class ParticleSystem : public Component {
 public:
  static constexpr std::size_t kMaxCapacity = 4096;

  std::string kind = "particles";  // the kind of effect, as the runner counts them
  ParticleBlend blend = ParticleBlend::Additive;
  ParticleFacing facing = ParticleFacing::Camera;
  float gravity = 0;        // metres per second squared, down; below 0 rises (hot air)
  float drag = 0;           // per second: the speed falls by e^-drag each second
  float stretch = 0.03f;    // a streak is as long as this many seconds of its speed
  float maxLength = 4;      // and never longer than this
  bool localSpace = false;  // positions in the object's space: they move with it

  // Makes the pool (at most kMaxCapacity); the particles alive are dropped.
  void setCapacity(std::size_t capacity);
  std::size_t capacity() const { return pool_.size(); }
  // Launches a burst from `origin`; the number that found room.
  int emit(Vec3 origin, const ParticleBurst& burst);
  // One particle as given (a tracer); false when the pool is full.
  bool emit(const Particle& particle);
  void clear() { live_ = 0; }

  std::size_t live() const { return live_; }
  // The live particles, in no particular order.
  std::span<const Particle> particles() const { return {pool_.data(), live_}; }
  // Particles refused for want of room, since the start.
  std::uint64_t dropped() const { return dropped_; }

  // Ages and moves every particle by `seconds`; those past their life go.
  void simulate(float seconds);

 protected:
  void update() override;

 private:
  float random();  // 0 to 1

  std::vector<Particle> pool_;
  std::size_t live_ = 0;
  std::uint32_t draws_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace sp
