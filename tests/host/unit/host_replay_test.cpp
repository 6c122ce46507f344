// A run as a window or a page plays it, recorded and played back headless through the
// recording's text: the pointer's presses on the interface (which go past the engine's
// input), frames of varying length (a browser's), a resized screen and the host's own
// pause (a hidden tab). Left out of the file, each makes the replay depart.
#include <gtest/gtest.h>

#include <fstream>

#include "app/game_host.h"
#include "app/host/pointer_router.h"
#include "app/replay.h"
#include "app/scenario.h"
#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "render/ui_layout.h"

namespace sp::host {
namespace {

constexpr std::uint64_t kSeed = 41;
constexpr const char* kDate = "2026-06-01";

GameOptions options() {
  GameOptions o;
  o.seed = kSeed;
  o.date = Date::parse(kDate);
  return o;
}

struct Recorded {
  std::string text;
  int coinsBefore = 0, coinsAfter = 0;
};

Recorded record() {
  sim::GameHost host(options());
  Engine& e = host.engine();
  sim::Tape tape(sim::Tape::Mode::Record, sim::startRecording(e, kSeed, kDate, 1.0 / 60, "window", 10));
  host.tape = &tape;
  PointerRouter router;
  router.acted = [&](Component& widget, Vec2 value) { tape.pointerActed(e, widget, value); };
  host.game().launch();
  const double steps[] = {0.0, 1.0 / 60, 0.021, 1.0 / 30, 0.0125};
  std::size_t n = 0;
  auto frame = [&] { host.frame(steps[n++ % std::size(steps)]); };
  // The day's reward, pressed by a finger once nothing covers it.
  Vec2 at{0, 0};
  for (int i = 0; i < 3000; ++i) {
    frame();
    Object* reward = sim::resolveObject(e, "dayRewardButton0", nullptr);
    if (!reward || !reward->activeInHierarchy()) continue;
    const Rect r = screenRectOf(*reward);
    at = {r.x + r.w / 2, r.y + r.h / 2};
    const Component* hit = hitTest(e, at);
    if (hit && &hit->object() == reward) break;
    at = {0, 0};
  }
  Recorded out;
  out.coinsBefore = e.prefs().getInt(keys::PlayerCoins);
  EXPECT_NE(at, Vec2(0, 0)) << "the day's reward never became pressable";
  router.handle(e, {PointerEvent::Phase::Down, 1, at}, false);
  router.handle(e, {PointerEvent::Phase::Up, 1, at}, false);
  router.update(e, false);
  for (int i = 0; i < 20; ++i) frame();
  e.setScreen(ScreenLayout::forWindow(1600, 720));
  for (int i = 0; i < 20; ++i) frame();
  {
    const App::Suspension hidden = e.app().suspend();
    tape.hostPaused = true;
    for (int i = 0; i < 15; ++i) frame();
  }
  tape.hostPaused = false;
  for (int i = 0; i < 40; ++i) frame();
  out.coinsAfter = e.prefs().getInt(keys::PlayerCoins);
  out.text = tape.recording().text();
  return out;
}

// Where the replay departed, or "" when it played as recorded to the end.
std::string replay(const sim::Recording& rec) {
  GameOptions o = options();
  o.openStore = sim::recordedStore(rec);
  sim::GameHost host(o);
  sim::Tape tape(sim::Tape::Mode::Replay, rec);
  host.tape = &tape;
  host.game().launch();
  while (!tape.ended() && tape.departure().empty()) host.frame(1.0 / 60);  // the recording's steps win
  return tape.departure();
}

TEST(HostReplay, WhatTheHostGaveEachFrameIsInTheFileAndReplaysHashForHash) {
  const Recorded run = record();
  ASSERT_GT(run.coinsAfter, run.coinsBefore) << "the tap took the day's reward";
  const std::string path = ::testing::TempDir() + "/host_replay.rec";
  std::ofstream(path, std::ios::binary) << run.text;
  std::string error;
  const auto loaded = sim::Recording::load(path, error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->text(), run.text);
  ASSERT_FALSE(loaded->actions.empty());
  EXPECT_EQ(loaded->inputs.back().screen, ScreenLayout::forWindow(1600, 720));

  const struct {
    const char* what;
    void (*edit)(sim::Recording&);
    const char* departure;  // "" : plays as recorded
  } cases[] = {
      {"as recorded", [](sim::Recording&) {}, ""},
      {"without the pointer's press", [](sim::Recording& r) { r.actions.clear(); },
       "RewardCollectedPanel' differs in active"},
      {"in frames of one length",
       [](sim::Recording& r) {
         for (auto& c : r.inputs) c.step = 1.0 / 60;
       },
       "departed"},
      {"without the host's pause",
       [](sim::Recording& r) {
         for (auto& c : r.inputs) c.hostPaused = false;
       },
       "departed"},
  };
  for (const auto& c : cases) {
    sim::Recording rec = *loaded;
    c.edit(rec);
    const std::string departure = replay(rec);
    if (*c.departure == 0)
      EXPECT_EQ(departure, "") << c.what;
    else
      EXPECT_NE(departure.find(c.departure), std::string::npos) << c.what << ": " << departure;
  }
}

}  // namespace
}  // namespace sp::host
