// Timed sequences: when they resume, when they end, and what ending them does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

// Runs coroutines on a component and records the frame number of each resume, so the tests can say
// exactly when a wait ended. The first group fixes when waits resume under different step lengths,
// time scales and starting phases. The second fixes what ends a sequence early: its host, the
// component whose member it is, an explicit stop or a scene unload. The methods here supply the
// sequences, and the tests read the fields afterwards. A local object's destructor shows that a
// coroutine frame was really destroyed.
class Host : public Component {
 public:
  std::vector<std::int64_t> resumedAt;  // frame numbers
  int steps = 0;
  bool guardRan = false;

  Sequence waitOnce(double seconds) {
    ++steps;
    co_await wait(seconds);
    resumedAt.push_back(time().frameCount());
    ++steps;
  }
  Sequence frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await nextFrame();
      resumedAt.push_back(time().frameCount());
    }
  }
  Sequence guarded() {
    struct Guard {
      bool& flag;
      ~Guard() { flag = true; }
    } guard{guardRan};
    co_await wait(100);
    ++steps;
  }
  Sequence deactivateSelf() {
    co_await wait(0.5);
    object().setActive(false);
    ++steps;  // the step that ends it still finishes
    co_await wait(0.5);
    ++steps;
  }
};

// The engine must be declared first: members are initialised in order, and the host is created
// inside it.
struct Fixture {
  Engine engine;
  Host& host = engine.activeScene().createObject("Host").add<Host>();
};

// Frames count from 1 and the sequence starts in frame 1, so a wait that takes n frames is
// expected in frame n + 1.
struct ResumeCase {
  double step;
  double waitSeconds;
  float scale;
  std::int64_t expectedFrame;
};

class WaitResume : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(WaitResume, ResumesOnFirstFrameAtOrAfterTheEnd) {
  const ResumeCase c = GetParam();
  Fixture f;
  f.engine.time().setTimeScale(c.scale);
  f.engine.frame(c.step);  // frame 1: started here, after this frame's time advanced
  f.host.startSequence(f.host.waitOnce(c.waitSeconds));
  EXPECT_EQ(f.host.steps, 1);  // ran to its first wait at once
  // The bound only stops a wait that never ends; the longest row needs 60 frames.
  for (int i = 0; i < 400 && f.host.resumedAt.empty(); ++i) f.engine.frame(c.step);
  ASSERT_EQ(f.host.resumedAt.size(), 1u);
  EXPECT_EQ(f.host.resumedAt[0], c.expectedFrame);
}

// In the last row a 0.1 s frame adds 0.05 s of game time, so a 1 s wait takes 20 frames and ends
// in frame 21. In the 1/60 row sixty steps must count as a full second, or the resume would slip
// to frame 62.
INSTANTIATE_TEST_SUITE_P(Table, WaitResume,
                         ::testing::Values(ResumeCase{0.1, 1.0, 1.0f, 11},       // exact multiple: 10 frames later
                                           ResumeCase{0.3, 1.0, 1.0f, 5},        // 0.9 < 1.0 <= 1.2
                                           ResumeCase{1.0 / 60, 1.0, 1.0f, 61},  // steps that do not divide exactly
                                           ResumeCase{0.1, 0.0, 1.0f, 2},        // never in the frame it began
                                           ResumeCase{0.5, 0.1, 1.0f, 2},        // a long frame covers a short wait
                                           ResumeCase{0.1, 1.0, 2.0f, 6},        // double speed
                                           ResumeCase{0.1, 1.0, 0.5f, 21}),
                         [](const auto& row) {
                           return testing_support::rowName("Step", row.param.step, "Wait", row.param.waitSeconds,
                                                           "Scale", row.param.scale);
                         });

// A sequence started in a phase before the sequences resume (start, physics, update)
// still waits: a wait of 0 s or of one frame ends in the next frame, not this one.
enum class Phase { Start, FixedUpdate, Update };

class EarlyStarter : public Component {
 public:
  Phase phase = Phase::Update;
  bool frameWait = false;
  // Negative means not started yet; begin() relies on it.
  std::int64_t startedAt = -1;
  std::vector<std::int64_t> resumedAt;

  Sequence waitZero() {
    co_await wait(0);
    resumedAt.push_back(time().frameCount());
  }
  Sequence oneFrame() {
    co_await nextFrame();
    resumedAt.push_back(time().frameCount());
  }

 protected:
  void start() override { begin(Phase::Start); }
  void fixedUpdate() override { begin(Phase::FixedUpdate); }
  void update() override { begin(Phase::Update); }

 private:
  // Each phase callback reports here and only the chosen one starts the sequence. Updates recur
  // each frame and physics steps can recur within one, so the check on startedAt keeps it to a
  // single start.
  void begin(Phase p) {
    if (p != phase || startedAt >= 0) return;
    startedAt = time().frameCount();
    startSequence(frameWait ? oneFrame() : waitZero());
  }
};

struct EarlyStartCase {
  std::string name;
  Phase phase;
  bool frameWait;
};

class StartedInAPhase : public ::testing::TestWithParam<EarlyStartCase> {};

TEST_P(StartedInAPhase, ResumesInTheNextFrame) {
  Engine engine;
  auto& starter = engine.activeScene().createObject("Starter").add<EarlyStarter>();
  // Set before the first frame, because start() runs in that frame and already reads both fields.
  starter.phase = GetParam().phase;
  starter.frameWait = GetParam().frameWait;
  engine.runFrames(3, 0.1);
  ASSERT_EQ(starter.startedAt, 1);
  EXPECT_EQ(starter.resumedAt, (std::vector<std::int64_t>{2}));
}

INSTANTIATE_TEST_SUITE_P(Phases, StartedInAPhase,
                         ::testing::Values(EarlyStartCase{"UpdateWaitingZero", Phase::Update, false},
                                           EarlyStartCase{"UpdateWaitingAFrame", Phase::Update, true},
                                           EarlyStartCase{"StartWaitingZero", Phase::Start, false},
                                           EarlyStartCase{"PhysicsStepWaitingZero", Phase::FixedUpdate, false}),
                         testing_support::caseName<EarlyStartCase>);

TEST(Sequences, TimeScaleChangeMidWaitAndZeroHaltsWaitsButNotFrameWaits) {
  Fixture f;
  f.engine.frame(0.1);
  f.host.startSequence(f.host.waitOnce(1.0));
  f.host.startSequence(f.host.frames(3));
  // Frames 2 to 6. The frame waits end in 2, 3 and 4, and half of the 1 s wait is used up.
  f.engine.runFrames(5, 0.1);  // 0.5 s of game time
  f.engine.time().setTimeScale(0);
  // Frames 7 to 56 add no game time, so the timed wait keeps its remaining 0.5 s and needs frames
  // 57 to 61 afterwards.
  f.engine.runFrames(50, 0.1);
  EXPECT_EQ(f.host.resumedAt, (std::vector<std::int64_t>{2, 3, 4}));  // frame waits went on
  f.engine.time().setTimeScale(1);
  f.engine.runFrames(5, 0.1);
  ASSERT_EQ(f.host.resumedAt.size(), 4u);
  EXPECT_EQ(f.host.resumedAt[3], 61);  // 5 frames before + 50 paused + 5 after
}

TEST(Sequences, PhysicsStepsStopAtTimeScaleZero) {
  Engine engine;
  struct Stepper : Component {
    int steps = 0;
    void fixedUpdate() override { ++steps; }
  };
  auto& s = engine.activeScene().createObject("S").add<Stepper>();
  engine.frame(0.1);  // start
  engine.runFrames(10, 0.1);
  EXPECT_EQ(s.steps, 50 + 5);  // 0.02 s steps over 1.1 s, the first frame's included
  engine.time().setTimeScale(0);
  engine.runFrames(10, 0.1);
  EXPECT_EQ(s.steps, 55);
}

TEST(Sequences, EndWithTheirHost) {
  // Plain function pointers are enough here, since the lambdas below capture nothing.
  struct EndCase {
    const char* name;
    void (*end)(Fixture&);
  };
  const EndCase cases[] = {
      {"deactivated", [](Fixture& f) { f.host.object().setActive(false); }},
      {"destroyed", [](Fixture& f) { f.host.object().destroy(); }},
      {"stopped", [](Fixture& f) { f.host.stopAllSequences(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.engine.frame(0.1);
    // This waits 100 s, so in the single frame that follows it can end only by being ended.
    f.host.startSequence(f.host.guarded());
    // In the destroyed case the host is freed during the frame and f.host must not be touched any
    // more. The reference then reads empty and the checks on the host's fields are passed over.
    Ref<Host> ref(f.host);
    c.end(f);
    f.engine.frame(0.1);
    EXPECT_EQ(f.engine.scheduler().liveCount(), 0u);
    if (Host* h = ref.get()) {
      EXPECT_TRUE(h->guardRan);  // the frame was destroyed: its locals' destructors ran
      EXPECT_EQ(h->steps, 0);
    }
  }
}

TEST(Sequences, SequenceThatDeactivatesItsHostFinishesThatStepOnly) {
  Fixture f;
  f.engine.frame(0.1);
  f.host.startSequence(f.host.deactivateSelf());
  // Two seconds would cover both 0.5 s waits, so a count of 1 shows that the second half never
  // ran.
  f.engine.run(2.0, 0.1);
  EXPECT_EQ(f.host.steps, 1);
  EXPECT_EQ(f.engine.scheduler().liveCount(), 0u);
}

TEST(Sequences, StartingOnAnInactiveHostIsRefusedWithALogLine) {
  Fixture f;
  f.host.object().setActive(false);
  EXPECT_FALSE(f.host.startSequence(f.host.waitOnce(1)));
  // Not even the part before the first wait ran, although a successful start runs that part at
  // once.
  EXPECT_EQ(f.host.steps, 0);
  EXPECT_TRUE(f.engine.log().contains("could not be started", LogLevel::Error));
}

// A member sequence of one component run on another host ends when either goes.
class Owner : public Component {
 public:
  int ticks = 0;
  // The loop changes ticks through its own component, not through the host, which is why it may
  // not outlive that component.
  Sequence tick() {
    for (;;) {
      co_await wait(0.1);
      ++ticks;
    }
  }
};

TEST(Sequences, EndsWhenTheComponentWhoseMemberItIsIsDestroyed) {
  Fixture f;
  Object& ownerObject = f.engine.activeScene().createObject("Owner");
  Owner& owner = ownerObject.add<Owner>();
  f.engine.frame(0.1);
  f.host.startSequence(owner.tick());
  f.engine.runFrames(3, 0.1);
  EXPECT_EQ(owner.ticks, 3);
  ownerObject.setActive(false);  // not the host: it goes on
  f.engine.runFrames(2, 0.1);
  EXPECT_EQ(owner.ticks, 5);
  // From here on owner is a dangling reference, so only the scheduler is asked. The host is still
  // alive, so the sequence ended because of its owner.
  ownerObject.destroy();
  f.engine.runFrames(3, 0.1);
  EXPECT_EQ(f.engine.scheduler().liveCount(), 0u);
}

// Waits ending in the same frame resume in the order they began; one of them may stop
// a later one, or begin a wait that ends at once, which still waits for the next frame.
TEST(Sequences, WaitsDueTogetherResumeInOrderAndMayEndEachOther) {
  struct Logger : Component {
    std::vector<std::string> log;
    SequenceHandle victim;
    // The tag is taken by value: it is then stored in the coroutine frame and is still valid after
    // the wait, when a reference to the caller's temporary would not be.
    Sequence note(std::string tag, double seconds) {
      co_await wait(seconds);
      log.push_back(tag + "@" + std::to_string(time().frameCount()));
    }
    Sequence stopsVictim() {
      co_await wait(0.5);
      log.push_back("stopper@" + std::to_string(time().frameCount()));
      stopSequence(victim);
      startSequence(note("late", 0));
    }
  };
  Engine engine;
  auto& l = engine.activeScene().createObject("L").add<Logger>();
  engine.frame(0.1);
  // Frame 1 has run, so due is frame 6. The expected log is sooner in 4, then a, stopper and c in
  // 6, and late in 7.
  const std::int64_t due = engine.time().frameCount() + 5;
  l.startSequence(l.note("a", 0.5));
  l.startSequence(l.stopsVictim());
  // The handle is stored before any wait can end, so the stopper finds it set when it resumes. The
  // victim is due in that same frame and comes after the stopper in order, so it never logs.
  l.victim = l.startSequence(l.note("victim", 0.5));
  const SequenceHandle stoppedEarly = l.startSequence(l.note("stopped early", 0.5));
  l.startSequence(l.note("c", 0.5));
  // Begun last but due after three frames: the end of the wait decides first, and the starting
  // order only settles ties.
  l.startSequence(l.note("sooner", 0.3));
  engine.frame(0.1);
  l.stopSequence(stoppedEarly);
  engine.runFrames(6, 0.1);
  // The brackets make "@" join a std::string first; two plain character pointers cannot be added.
  const auto at = [](const char* tag, std::int64_t frame) { return tag + ("@" + std::to_string(frame)); };
  EXPECT_EQ(l.log, (std::vector<std::string>{at("sooner", due - 2), at("a", due), at("stopper", due), at("c", due),
                                             at("late", due + 1)}));
  EXPECT_EQ(engine.scheduler().liveCount(), 0u);
}

TEST(Sequences, SceneUnloadEndsAllSequencesBeforeAnyDestroyCallback) {
  // Declared before the engine so that it is destroyed after it: guards and destroy callbacks
  // still write here while the engine shuts down.
  std::vector<std::string> order;
  Engine engine;
  struct Tracked : Component {
    std::vector<std::string>* order = nullptr;
    Sequence forever() {
      // The guard holds its own copy of the name, so its destructor does not have to ask the
      // object for it.
      struct Guard {
        std::vector<std::string>* o;
        std::string name;
        ~Guard() { o->push_back("end " + name); }
      } g{order, object().name()};  // NOLINT(clang-analyzer-deadcode.DeadStores): its end is the point
      for (;;) co_await wait(1);
    }
    void start() override { startSequence(forever()); }
    void onDestroy() override { order->push_back("destroy " + object().name()); }
  };
  engine.scenes().setBuildList({{"A",
                                 [&](Scene& s) {
                                   // The pointer is set while the scene is being built, before
                                   // start() runs and the sequence copies it into its guard.
                                   s.createObject("X").add<Tracked>().order = &order;
                                   s.createObject("Y").add<Tracked>().order = &order;
                                 }},
                                {"B", [](Scene&) {}}});
  engine.scenes().load("A");
  engine.runFrames(3);
  engine.scenes().load("B");
  engine.frame(0.1);
  // Grouped by kind, not by object: Y's sequence has ended before X hears of its destruction, so
  // no sequence is alive during any destroy callback.
  EXPECT_EQ(order, (std::vector<std::string>{"end X", "end Y", "destroy X", "destroy Y"}));
}

}  // namespace
}  // namespace sp
