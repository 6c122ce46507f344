// Game time: the clamp on a long real step and the exact accumulation of scaled time.
#include "engine/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

struct ClampCase {
  std::string name;
  double realStep;
  Ticks expected;  // the frame's real step
};

class RealStep : public ::testing::TestWithParam<ClampCase> {};

// A phone waking up hands the game the whole time it slept as one step; taken as it
// is, it would jump every wait and animation to its end.
TEST_P(RealStep, IsClampedToTheLargestStepOfAFrame) {
  Engine engine;
  struct Waiter : Component {
    bool resumed = false;
    Sequence fiveSeconds() {
      co_await wait(5);
      resumed = true;
    }
  };
  auto& waiter = engine.activeScene().createObject("Waiter").add<Waiter>();
  engine.frame(0.1);
  waiter.startSequence(waiter.fiveSeconds());
  engine.time().setTimeScale(2);
  const Ticks realBefore = engine.time().realTicks(), gameBefore = engine.time().gameTicks();
  engine.frame(GetParam().realStep);
  EXPECT_EQ(engine.time().realTicks() - realBefore, GetParam().expected);
  EXPECT_EQ(engine.time().gameTicks() - gameBefore, 2 * GetParam().expected);
  EXPECT_FALSE(waiter.resumed);
}

INSTANTIATE_TEST_SUITE_P(Steps, RealStep,
                         ::testing::Values(ClampCase{"TenSecondsAsleep", 10.0, Time::toTicks(0.25)},
                                           ClampCase{"ADayAsleep", 86400.0, Time::toTicks(0.25)},
                                           ClampCase{"JustTheLargest", 0.25, Time::toTicks(0.25)},
                                           ClampCase{"AnOrdinaryFrame", 0.1, Time::toTicks(0.1)},
                                           ClampCase{"Negative", -1.0, 0}, ClampCase{"NotANumber", std::nan(""), 0}),
                         testing_support::caseName<ClampCase>);

struct CarryCase {
  std::string name;
  double realStep;
  float scale;
  int frames;
  Ticks expected;  // the exact scaled sum, rounded down once
};

class ScaledTime : public ::testing::TestWithParam<CarryCase> {};

TEST_P(ScaledTime, CarriesTheFractionalTickFromFrameToFrame) {
  Log log;
  Time time(log);
  time.setTimeScale(GetParam().scale);
  for (int i = 0; i < GetParam().frames; ++i) time.beginFrame(GetParam().realStep);
  EXPECT_EQ(time.gameTicks(), GetParam().expected);
}

// A step rounded down each frame would lose up to a tick a frame (1/60 s is 16666667
// ticks): 1000, 499999980 and 24999996 ticks in the first three rows.
INSTANTIATE_TEST_SUITE_P(Steps, ScaledTime,
                         ::testing::Values(CarryCase{"HalfOfThreeTicks", 3e-9, 0.5f, 1000, 1500},
                                           CarryCase{"HalfSpeedAt60Hz", 1.0 / 60, 0.5f, 60, 500'000'010},
                                           CarryCase{"QuarterSpeedAt60Hz", 1.0 / 60, 0.25f, 6, 25'000'000},
                                           CarryCase{"StepsThatDivideExactly", 0.1, 0.75f, 7, 525'000'000}),
                         testing_support::caseName<CarryCase>);

}  // namespace
}  // namespace sp
