// The level countdown: ticks, the time-out loss, and when it stays silent.
#include "level/time_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_scene.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

using test::LevelOptions;
using test::LevelScene;
using Strings = std::vector<std::string>;

// Runs the countdown mostly inside a complete test level, and once in a bare engine. withCountdown
// adds the timer through the level's extra hook; load then builds the level and runs the start
// steps, so the first value is on display when it returns. After that advance moves the clock, and
// the tests read the display, the number of tick sounds and the death screen. The countdown
// reports running out to the level controller, and the controller's state decides whether a loss
// is shown.
const char* const kDisplay = "TimeLimit/timer/TimerText";
const char* const kDeath = "Canvas/DeathCanvas";

LevelOptions withCountdown(float seconds) {
  LevelOptions o;
  // One enemy per level, so a single kill wins it.
  o.enemies.assign(50, 1);
  // The seconds are captured by value because the hook runs later, when the level is built, after
  // this function has returned.
  o.extra = [seconds](Scene& s, GameManager&) {
    Object& host = s.createObject("TimeLimit");
    host.add<AudioSource>();
    auto& countdown = host.add<TimeLimit>();
    countdown.totalTime = seconds;
    countdown.ticklingSound = makeClip("tick", 0.2);
    Object& timer = host.createChild("timer");
    // Hidden at first, so that a test can see the countdown show it.
    timer.setActive(false);
    timer.createChild("TimerText").add<Text>();
    countdown.timer = &timer;
  };
  return o;
}

struct CountdownCase {
  float start;
  Strings shown;   // one entry per second from the start
  // The loss comes with the first value at or below zero: from 2.5 the display still reads 0.5
  // after two seconds, so the loss falls at 3 s with -0.5.
  int lossAfterS;  // whole seconds until "Time Out!"
};

class Countdown : public testing::TestWithParam<CountdownCase> {};

TEST_P(Countdown, TicksEverySecondAndReportsTheTimeOutWithTheLastValue) {
  const CountdownCase& c = GetParam();
  LevelScene level(withCountdown(c.start));
  level.load();
  EXPECT_TRUE(level.open("TimeLimit/timer"));
  EXPECT_EQ(TimeLimit::instance(level.engine), level.obj("TimeLimit").get<TimeLimit>());
  Strings shown;
  // The text is read before the clock moves, so entry i is the display i whole seconds after the
  // start.
  for (std::size_t i = 0; i < c.shown.size(); ++i) {
    shown.push_back(level.text(kDisplay).text);
    EXPECT_EQ(level.open(kDeath), static_cast<int>(i) >= c.lossAfterS) << "at " << i << " s";
    if (i + 1 < c.shown.size()) level.advance(1.0);
  }
  EXPECT_EQ(shown, c.shown);
  // Each drop of the display plays one tick and the starting value plays none: four values from 3
  // down to 0 make three ticks.
  EXPECT_EQ(level.engine.audio().playCount("tick"), c.shown.size() - 1);
  EXPECT_EQ(level.text("Canvas/DeathCanvas/messageBox").text, "Time Out!");
  level.advance(5.0);
  EXPECT_EQ(level.engine.audio().playCount("tick"), c.shown.size() - 1) << "the countdown has ended";
}

// A start at or below zero loses at once, without a tick, and shows its value unchanged. Fractions
// are kept and not rounded, so 1.25 ends at -0.75.
INSTANTIATE_TEST_SUITE_P(Starts, Countdown,
                         testing::Values(CountdownCase{3, {"3", "2", "1", "0"}, 3}, CountdownCase{0, {"0"}, 0},
                                         CountdownCase{2.5f, {"2.5", "1.5", "0.5", "-0.5"}, 3},
                                         CountdownCase{-4, {"-4"}, 0},
                                         CountdownCase{1.25f, {"1.25", "0.25", "-0.75"}, 2}),
                         [](const auto& row) { return testing_support::rowName("From", row.param.start); });

TEST(Countdown, TheLastTickComesExactlyOneSecondAfterThePreviousOne) {
  LevelScene level(withCountdown(1));
  level.load();
  // 100 frames of 0.01 s are exactly one second; the final tick adds no extra frame before the
  // loss.
  EXPECT_EQ(level.framesUntil([&] { return level.open(kDeath); }), 100);
}

TEST(Countdown, APauseOfTenSecondsDelaysEveryLaterTick) {
  LevelScene level(withCountdown(5));
  level.load();
  // Two ticks have passed, from 5 to 3, and half a second of the next wait is used up. The pause
  // must keep that half, so after closing the menu 0.49 s is too short and another 0.01 s
  // completes it.
  level.advance(2.5);
  EXPECT_EQ(level.text(kDisplay).text, "3");
  level.gm().PauseButton();
  level.advance(10.0);
  EXPECT_EQ(level.text(kDisplay).text, "3");
  EXPECT_EQ(level.engine.audio().playCount("tick"), 2u) << "no tick while stopped";
  level.gm().ClosePauseMenu();
  level.advance(0.49);
  EXPECT_EQ(level.text(kDisplay).text, "3");
  level.advance(0.01);
  EXPECT_EQ(level.text(kDisplay).text, "2");
}

TEST(Countdown, APlayerDeathFirstLeavesTheTimeOutUnreported) {
  LevelScene level(withCountdown(3));
  level.load();
  level.advance(1.0);
  level.gm().onPlayerDead("Player Died!");
  // The countdown reaches zero four seconds after the start, but the level is already lost, so the
  // first message stays.
  level.advance(3.0);
  EXPECT_EQ(level.text(kDisplay).text, "0");
  EXPECT_EQ(level.text("Canvas/DeathCanvas/messageBox").text, "Player Died!");
}

TEST(Countdown, AfterAWinItTicksOnWithItsSoundButReportsNothing) {
  LevelScene level(withCountdown(4));
  level.load();
  // The only enemy dies at the start, so the win screen opens while the countdown still has time
  // left.
  level.kill();
  level.advance(2.0);
  ASSERT_TRUE(level.open("Canvas/WinCanvas"));
  level.advance(3.0);
  EXPECT_EQ(level.text(kDisplay).text, "0");
  EXPECT_EQ(level.engine.audio().playCount("tick"), 4u);
  EXPECT_FALSE(level.open(kDeath));
  EXPECT_EQ(level.text("Canvas/DeathCanvas/messageBox").text, "");
}

TEST(Countdown, WithoutALevelControllerTheTimeOutIsOnlyLogged) {
  Engine engine;
  Object& host = engine.activeScene().createObject("TimeLimit");
  auto& countdown = host.add<TimeLimit>();
  countdown.totalTime = 1;
  Object& timer = host.createChild("timer");
  // Here the text sits on the timer object itself and not on a child; the countdown finds it
  // either way.
  timer.add<Text>();
  countdown.timer = &timer;
  // Slightly more than the single second, to leave room for the start frame.
  engine.run(1.1, 0.01);
  EXPECT_EQ(timer.get<Text>()->text, "0");
  EXPECT_TRUE(engine.log().contains("no level controller", LogLevel::Error));
}

}  // namespace
}  // namespace sp
