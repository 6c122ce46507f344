// Particles: each lives its lifetime in game time, the pool never grows past its
// capacity, and a paused game holds them where they are.
#include "engine/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

// Steps particle systems in frames of a sixtieth of a second and compares counts, ages and motion
// with values worked out by hand. The LifeCase table covers lifetimes, a full pool and the time
// scale through two bursts a frame apart. The other tests follow one particle under gravity and
// drag, and check the random ranges of a burst on a system that has no engine. Capacity is set
// before anything is emitted, because what does not fit is dropped and counted.
constexpr double kStep = 1.0 / 60;

struct LifeCase {
  std::string name;
  std::size_t capacity;
  int firstBurst, secondBurst;  // the second a frame after the first
  float timeScale;
  int frames;  // after the second burst
  std::size_t live;
  std::uint64_t dropped;
};

class ParticleLife : public ::testing::TestWithParam<LifeCase> {};

// Lifetimes of 0.24 s (gone in the 15th frame) for the first burst, 0.49 s for the second.
TEST_P(ParticleLife, CountsFollowTheLifetimesThePoolAndTheClock) {
  const LifeCase& c = GetParam();
  Engine engine;
  auto& s = engine.activeScene().createObject("Fx").add<ParticleSystem>();
  s.setCapacity(c.capacity);
  engine.frame(kStep);
  ParticleBurst burst;
  burst.count = c.firstBurst;
  // 0.24 lies between 14 frames (0.233) and 15 (0.25), and 0.49 between 29 (0.483) and 30 (0.5),
  // so rounding in the summed ages cannot shift the frame in which a particle goes.
  burst.lifetimeMin = burst.lifetimeMax = 0.24f;
  s.emit(Vec3{0}, burst);
  engine.frame(kStep);
  burst.count = c.secondBurst;
  burst.lifetimeMin = burst.lifetimeMax = 0.49f;
  s.emit(Vec3{0}, burst);
  // Set only after the second burst, so the first is one normal frame old in each case, even the
  // paused one.
  engine.time().setTimeScale(c.timeScale);
  for (int i = 0; i < c.frames; ++i) engine.frame(kStep);
  EXPECT_EQ(s.live(), c.live);
  EXPECT_EQ(s.dropped(), c.dropped);
  EXPECT_LE(s.live(), s.capacity());
}

// The first burst is a frame older than the count given: 14 frames make it 15 and it is gone, 13
// make it 14 and it stays. At double speed 15 frames count as 0.5 s, past both lifetimes. With
// room for 6, the second burst of 4 places 2 and drops 2.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleLife,
                         ::testing::Values(LifeCase{"BothAlive", 16, 4, 4, 1, 5, 8, 0},
                                           LifeCase{"TheFirstGoneAtItsEnd", 16, 4, 4, 1, 14, 4, 0},
                                           LifeCase{"TheFirstStillThereAFrameBefore", 16, 4, 4, 1, 13, 8, 0},
                                           LifeCase{"AllGone", 16, 4, 4, 1, 30, 0, 0},
                                           LifeCase{"AFullPoolKeepsWhatFits", 6, 4, 4, 1, 1, 6, 2},
                                           LifeCase{"ABurstLargerThanThePool", 3, 5, 0, 1, 1, 3, 2},
                                           LifeCase{"AFullPoolRefusesAWholeBurst", 4, 4, 4, 1, 14, 0, 4},
                                           LifeCase{"PausedTheyStay", 16, 4, 4, 0, 600, 8, 0},
                                           LifeCase{"TwiceAsFast", 16, 4, 4, 2, 15, 0, 0},
                                           LifeCase{"NoPoolNoParticles", 0, 4, 4, 1, 1, 0, 8}),
                         testing_support::caseName<LifeCase>);

TEST(Particles, FallUnderGravityAndSlowWithDragInGameTime) {
  Engine engine;
  auto& s = engine.activeScene().createObject("Fx").add<ParticleSystem>();
  s.setCapacity(4);
  s.gravity = 10;
  s.drag = 0;
  engine.frame(kStep);
  Particle p;
  p.lifetime = 10;
  p.velocity = {1, 0, 0};
  ASSERT_TRUE(s.emit(p));
  engine.time().setTimeScale(0);
  for (int i = 0; i < 30; ++i) engine.frame(kStep);
  EXPECT_EQ(s.particles()[0].position, Vec3{0}) << "paused: not moved";
  EXPECT_EQ(s.particles()[0].age, 0.0f);
  engine.time().setTimeScale(1);
  for (int i = 0; i < 60; ++i) engine.frame(kStep);
  const Particle& q = s.particles()[0];
  EXPECT_NEAR(q.age, 1.0f, 1e-4f);
  EXPECT_NEAR(q.position.x, 1.0f, 1e-3f);
  EXPECT_NEAR(q.velocity.y, -10.0f, 1e-3f);
  // Stepping gives about 5.08 or 4.92 instead of 5, depending on whether speed or position is
  // updated first; the tolerance admits both.
  EXPECT_NEAR(q.position.y, -5.0f, 0.1f);  // half g t squared, stepped

  s.clear();
  s.gravity = 0;
  s.drag = 2;
  ASSERT_TRUE(s.emit(p));
  for (int i = 0; i < 60; ++i) engine.frame(kStep);
  // One second at drag 2 leaves e to the -2, about 0.135. Multiplying by 1 - 2/60 in each step
  // would give about 0.131 and fail this tolerance.
  EXPECT_NEAR(s.particles()[0].velocity.x, std::exp(-2.0f), 1e-3f);
}

TEST(Particles, ABurstKeepsToItsConeSpeedsSizesAndColours) {
  ParticleSystem s;
  s.setCapacity(200);
  ParticleBurst b;
  b.count = 200;
  // Deliberately not of length 1: the speeds must still lie between 3 and 5, so the direction's
  // length may not scale them.
  b.direction = {0, 0, -2};
  b.coneDegrees = 20;
  b.speedMin = 3;
  b.speedMax = 5;
  b.lifetimeMin = 1;
  b.lifetimeMax = 2;
  b.sizeStart = 0.2f;
  b.sizeEnd = 0.6f;
  b.colorStart = Color{1, 0, 0, 1};
  b.colorEnd = Color{0, 0, 1, 0};
  ASSERT_EQ(s.emit(Vec3{1, 2, 3}, b), 200);
  for (const Particle& p : s.particles()) {
    const float speed = glm::length(p.velocity);
    EXPECT_GE(speed, 3 - 1e-4f);
    EXPECT_LE(speed, 5 + 1e-4f);
    // The cone angle is measured from the axis to the edge, so the cosine may not fall below that
    // of 20 degrees, about 0.94.
    EXPECT_GE(glm::dot(p.velocity / speed, Vec3{0, 0, -1}), std::cos(glm::radians(20.0f)) - 1e-4f);
    EXPECT_EQ(p.position, (Vec3{1, 2, 3}));
    EXPECT_GE(p.lifetime, 1);
    EXPECT_LE(p.lifetime, 2);
  }
  // A copy with a fixed lifetime, as the emitted one is random. At half its life, size is midway
  // between 0.2 and 0.6, and red and alpha midway between 1 and 0.
  Particle p = s.particles()[0];
  p.lifetime = 2;
  p.age = 1;  // halfway
  EXPECT_NEAR(p.size(), 0.4f, 1e-5f);
  EXPECT_NEAR(p.color().r, 0.5f, 1e-5f);
  EXPECT_NEAR(p.color().a, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace sp
