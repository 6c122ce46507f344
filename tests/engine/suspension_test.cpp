// The app suspended (the platform holds the screen): game time, the frame's phases,
// input and sound stand still; the platform's own services run on; play resumes
// where it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/widgets.h"

namespace sp {
namespace {

// Holds the running app and checks what stands still and what goes on. Each test builds its own
// engine, advances it in fixed steps, takes an App::Suspension from suspend(), runs more frames
// and compares counters, game time or recorded calls with their values from before. The hold ends
// by release(), by leaving its scope or by being overwritten, and the frames after that show where
// play resumes. Clockwork counts the component callbacks, and PauseLog records what the audio
// output is told.
constexpr double kStep = 0.1;  // exact in ticks

class Clockwork : public Component {
 public:
  int starts = 0, updates = 0, fixedUpdates = 0;
  std::vector<double> resumedAt;  // game time of each resume of the sequence

  // Never finishes: each pass waits one second of game time and notes when it woke, so an entry
  // that came early, late or twice would show in resumedAt.
  Sequence everySecond() {
    for (;;) {
      co_await wait(1.0);
      resumedAt.push_back(time().time());
    }
  }

 protected:
  void start() override { ++starts; }
  void update() override { ++updates; }
  void fixedUpdate() override { ++fixedUpdates; }
};

TEST(Suspension, NothingOfTheGameRunsAndPlayGoesOnWhereItWas) {
  Engine e;
  e.scenes().setBuildList({{"Next", [](Scene& s) { s.createObject("NextThing"); }}});
  auto& clock = e.activeScene().createObject("Clock").add<Clockwork>();
  clock.startSequence(clock.everySecond());
  Ref<Object> doomed(&e.activeScene().createObject("Doomed"));
  doomed->destroy(1.5);
  e.time().setTimeScale(0.5f);
  // Ten real steps at half speed leave both deadlines open, the sequence due at 1.0 and the
  // destroy at 1.5, so the hold has something to freeze.
  e.run(1.0, kStep);  // 0.5 s of game time
  const int updates = clock.updates, fixedUpdates = clock.fixedUpdates;

  App::Suspension hold = e.app().suspend();
  ASSERT_TRUE(e.app().suspended());
  // Asked for during the hold, so the request has to be kept through 300 suspended frames and
  // carried out by the first frame after release.
  e.scenes().load("Next");
  e.run(30.0, kStep);
  EXPECT_DOUBLE_EQ(e.time().time(), 0.5);
  EXPECT_NEAR(e.time().realTime(), 31.0, 1e-9);
  EXPECT_EQ(e.time().deltaTime(), 0.0);
  EXPECT_FLOAT_EQ(e.time().timeScale(), 0.5f) << "the time scale is the game's own";
  EXPECT_EQ(clock.updates, updates);
  EXPECT_EQ(clock.fixedUpdates, fixedUpdates);
  EXPECT_TRUE(clock.resumedAt.empty());
  EXPECT_TRUE(doomed);
  EXPECT_EQ(e.activeScene().name(), "") << "a load waits for the game too";

  hold.release();
  EXPECT_FALSE(e.app().suspended());
  // One step of 0.1 at scale 0.5 gives 0.05; the 30 seconds spent suspended are not added.
  e.frame(kStep);
  EXPECT_DOUBLE_EQ(e.time().deltaTime(), 0.05) << "no jump on waking";
  EXPECT_EQ(e.activeScene().name(), "Next");
}

TEST(Suspension, SequencesAndDelayedDestroysKeepTheirRemainingGameTime) {
  Engine e;
  auto& clock = e.activeScene().createObject("Clock").add<Clockwork>();
  clock.startSequence(clock.everySecond());
  Ref<Object> doomed(&e.activeScene().createObject("Doomed"));
  doomed->destroy(1.5);
  e.run(0.7, kStep);
  Clockwork* late = nullptr;
  {
    App::Suspension hold = e.app().suspend();
    late = &e.activeScene().createObject("Late").add<Clockwork>();  // wakes now, starts once the game runs
    e.run(10.0, kStep);
    EXPECT_EQ(late->starts, 0);
  }
  // 0.7 before the hold and 0.3 after it make 1.0, so the sequence wakes now; the 10 suspended
  // seconds count for nothing.
  e.run(0.3, kStep);  // 1.0 s of game time
  EXPECT_EQ(late->starts, 1);
  EXPECT_EQ(clock.resumedAt, (std::vector<double>{1.0}));
  EXPECT_TRUE(doomed);
  // Brings game time to 1.5, the moment the delayed destroy falls due, and the Ref turns false
  // with its object.
  e.run(0.5, kStep);
  EXPECT_FALSE(doomed);
  // A phone waking after long: one clamped step, not the time it was away.
  {
    App::Suspension hold = e.app().suspend();
    e.frame(kStep);
  }
  const double before = e.time().time();
  e.frame(60.0);
  EXPECT_DOUBLE_EQ(e.time().time() - before, 0.25);
}

TEST(Suspension, InputDoesNotReachTheGame) {
  Engine e;
  Scene& s = e.activeScene();
  int clicks = 0;
  auto& button = s.createObject("Button").add<Button>();
  const Connection counting = button.onClick.addListener([&clicks] { ++clicks; });
  auto& toggle = s.createObject("Toggle").add<Toggle>();
  auto& slider = s.createObject("Slider").add<Slider>();
  Input& in = e.input();
  in.setKey(KeyCode::W, true);
  in.move = {0, 1};
  e.frame(kStep);

  App::Suspension hold = e.app().suspend();
  EXPECT_FALSE(button.press());
  EXPECT_FALSE(toggle.press());
  EXPECT_FALSE(slider.drag(0.5f));
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(toggle.isOn());
  EXPECT_EQ(slider.value(), 0.0f);
  // The key and the move vector set before the hold are cleared by a suspended frame, so neither
  // is still held when play resumes.
  e.frame(kStep);
  EXPECT_FALSE(in.getKey(KeyCode::W)) << "what was held before is let go";
  EXPECT_EQ(in.move, (Vec2{0, 0}));
  in.setKey(KeyCode::Space, true);  // a press on the ad
  e.frame(kStep);
  EXPECT_FALSE(in.getKey(KeyCode::Space));

  hold.release();
  EXPECT_TRUE(button.press());
  EXPECT_EQ(clicks, 1);
  in.setKey(KeyCode::W, true);
  EXPECT_TRUE(in.getKeyDown(KeyCode::W)) << "a fresh press once the game runs again";
}

// Only the pause calls matter here; the voice calls are accepted and ignored.
class PauseLog : public AudioOutput {
 public:
  std::vector<bool> paused;
  void startVoice(std::uint64_t, const AudioClip&, float, float, bool) override {}
  void setVoiceVolume(std::uint64_t, float, float) override {}
  void stopVoice(std::uint64_t) override {}
  void setPaused(bool p) override { paused.push_back(p); }
};

TEST(Suspension, SoundHoldsWhereItIsAndPlaysOnAfter) {
  Engine e;
  PauseLog output;
  e.audio().setOutput(&output);
  auto& speaker = e.activeScene().createObject("Speaker").add<AudioSource>();
  speaker.playOneShot(makeClip("music", 0.5));
  e.run(0.2, kStep);
  {
    App::Suspension hold = e.app().suspend();
    // Fifty suspended frames must produce a single pause call, and none of them may use up the
    // half-second clip.
    e.run(5.0, kStep);
    EXPECT_TRUE(speaker.isPlaying());
    EXPECT_EQ(output.paused, (std::vector<bool>{true}));
  }
  e.run(0.2, kStep);
  EXPECT_TRUE(speaker.isPlaying()) << "0.1 s of it is left";
  EXPECT_EQ(output.paused, (std::vector<bool>{true, false}));
  e.run(0.1, kStep);
  EXPECT_FALSE(speaker.isPlaying());
  // The output is declared after the engine and so is destroyed before it; detaching it keeps the
  // engine from holding a dangling pointer.
  e.audio().setOutput(nullptr);
}

TEST(Suspension, PlatformPumpsRunEveryFrameWithTheRealStep) {
  Engine e;
  std::vector<double> steps;
  std::uint64_t self = 0;
  int selfRuns = 0;
  const std::uint64_t pump = e.addPlatformPump([&steps](double s) { steps.push_back(s); });
  // Captures self by reference because the id is known only once addPlatformPump returns, well
  // before the first call.
  self = e.addPlatformPump([&](double) {
    ++selfRuns;
    e.removePlatformPump(self);  // may go from inside its own call
  });
  // At scale 0 game time stands still even without a hold, so the recorded 0.1 and 0.2 can only be
  // real steps.
  e.time().setTimeScale(0);
  e.frame(kStep);
  {
    App::Suspension hold = e.app().suspend();
    e.frame(0.2);
  }
  e.removePlatformPump(pump);
  e.frame(kStep);
  EXPECT_EQ(steps, (std::vector<double>{0.1, 0.2}));
  EXPECT_EQ(selfRuns, 1);
}

TEST(Suspension, EveryHoldMustGoAndAHoldMayOutliveItsApp) {
  auto e = std::make_unique<Engine>();
  App::Suspension first = e->app().suspend();
  App::Suspension second = e->app().suspend();
  // Moving hands the hold over without adding one, so two holds remain: first and moved.
  App::Suspension moved = std::move(second);
  first.release();
  first.release();  // once is enough
  EXPECT_TRUE(e->app().suspended());
  // Assigning an empty Suspension gives up the hold that moved had, which is the last one.
  moved = App::Suspension();
  EXPECT_FALSE(e->app().suspended());
  App::Suspension late = e->app().suspend();
  // The engine goes while a hold on its app is still out; the hold then reports that it holds
  // nothing, and releasing it must do no harm.
  e.reset();
  EXPECT_FALSE(late.held());
  late.release();
}

}  // namespace
}  // namespace sp
