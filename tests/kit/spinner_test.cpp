// A spinning part turns by the game's clock: steady, either way round, and not at all
// while the game stands still.
#include "kit/spinner.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/support/param_name.h"

namespace sp::kit {
namespace {

struct SpinCase {
  const char* what;
  float degreesPerSecond;
  float timeScale;
  int frames;  // of 1/60 s
  Vec3 right;  // where the part's +x points afterwards
};

std::ostream& operator<<(std::ostream& os, const SpinCase& c) {
  return os << c.what;
}

const SpinCase kCases[] = {
    {"a quarter turn in a quarter second", 360, 1, 15, {0, 0, -1}},
    {"the other way round", -360, 1, 15, {0, 0, 1}},
    {"past whole turns", 1800, 1, 66, {-1, 0, 0}},  // 1.1 s: five and a half turns
    {"held while paused", 360, 0, 15, {1, 0, 0}},
};

class Spinning : public ::testing::TestWithParam<SpinCase> {};

TEST_P(Spinning, TurnsWithGameTime) {
  const SpinCase& c = GetParam();
  Engine engine;
  Object& part = engine.activeScene().createObject("Rotor");
  part.add<Spinner>().degreesPerSecond = c.degreesPerSecond;
  engine.time().setTimeScale(c.timeScale);
  engine.runFrames(c.frames, 1.0 / 60.0);
  const Vec3 right = part.transform().localRotation * Vec3{1, 0, 0};
  EXPECT_NEAR(right.x, c.right.x, 1e-3f);
  EXPECT_NEAR(right.y, c.right.y, 1e-3f);
  EXPECT_NEAR(right.z, c.right.z, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, Spinning, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return testing_support::namePart(row.param.what); });

}  // namespace
}  // namespace sp::kit
