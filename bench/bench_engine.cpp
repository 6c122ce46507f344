// The engine's per-frame costs: many components, many pending waits.
#include <benchmark/benchmark.h>

#include <deque>

#include "bench/frame_times.h"
#include "engine/engine.h"
#include "engine/particles.h"

namespace {

using namespace sp;

constexpr double kStep = 1.0 / 60.0;

struct Spinner : Component {
  float angle = 0;
  void update() override { angle += static_cast<float>(time().deltaTime()); }
};

void BM_FrameOf10000Components(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 10000; ++i) engine.activeScene().createObject("O").add<Spinner>();
  engine.frame(kStep);
  for (auto _ : state) engine.frame(kStep);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameOf10000Components)->Unit(benchmark::kMicrosecond);

struct Waiter : Component {
  Sequence loop(int offsetFrames, int periodFrames) {
    co_await wait(offsetFrames * kStep - 1e-6);
    for (;;) co_await wait(periodFrames * kStep - 1e-6);
  }
  Sequence once(int frames) { co_await wait(frames * kStep - 1e-6); }
  Sequence hold() { co_await wait(1e6); }  // until stopped
};

// Every frame 100 waits end (50 loops go round, 50 sequences finish) and 100 sequences
// end: 50 by finishing, 25 stopped by their host, 25 with their host's object. As many
// start again, so about 100,000 stay pending, most on one host.
struct Churn : Waiter {
  static constexpr int kLoops = 50000, kSpread = 1000, kFinishing = 50, kFinishFrames = 900;
  static constexpr int kStopped = 25, kWithHost = 25;
  static constexpr std::size_t kHeld = kStopped * std::size_t{200};  // stopped 200 frames after starting
  std::deque<SequenceHandle> held;                                   // oldest first
  Ref<Object> lastHost;

  void start() override {
    for (int i = 0; i < kLoops; ++i) (void)startSequence(loop(i % kSpread + 1, kSpread));
  }
  void update() override {
    for (int i = 0; i < kFinishing; ++i) (void)startSequence(once(kFinishFrames));
    for (int i = 0; i < kStopped; ++i) held.push_back(startSequence(hold()));
    while (held.size() > kHeld) {
      stopSequence(held.front());
      held.pop_front();
    }
    if (Object* last = lastHost.get()) last->destroy();
    Object& host = scene().createObject("Host");
    lastHost = host;
    auto& w = host.add<Waiter>();
    for (int i = 0; i < kWithHost; ++i) (void)w.startSequence(w.hold());
  }
};

// Times each frame: the figures are the median, 99th percentile and worst frame.
void BM_FrameWith100000PendingWaits100Due100Ending(benchmark::State& state) {
  Engine engine;
  engine.activeScene().createObject("Churn").add<Churn>();
  engine.runFrames(Churn::kSpread + 1, kStep);  // into the steady state
  bench::FrameTimes frames;
  for (auto _ : state) frames.time(state, [&] { engine.frame(kStep); });
  frames.report(state, {.p99Us = 100});
  state.counters["pending"] = static_cast<double>(engine.scheduler().liveCount());
}
BENCHMARK(BM_FrameWith100000PendingWaits100Due100Ending)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(2000);

void BM_EmptyFrame(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) engine.frame(kStep);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// A system holding `live` particles under gravity and drag, topped up each frame as
// they die: the cost of a frame's step of every one.
void BM_ParticleUpdate(benchmark::State& state) {
  const auto live = static_cast<std::size_t>(state.range(0));
  Engine engine;
  auto& s = engine.activeScene().createObject("Fx").add<ParticleSystem>();
  s.setCapacity(live);
  s.gravity = 9.8f;
  s.drag = 1;
  s.facing = ParticleFacing::Velocity;
  ParticleBurst burst;
  burst.count = static_cast<int>(live);
  burst.speedMin = 2;
  burst.speedMax = 8;
  burst.lifetimeMin = 0.5f;
  burst.lifetimeMax = 2;
  engine.frame(kStep);
  s.emit(Vec3{0}, burst);
  for (auto _ : state) {
    s.simulate(static_cast<float>(kStep));
    if (s.live() < live) s.emit(Vec3{0}, burst);  // only what found room
    benchmark::DoNotOptimize(s.particles().data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(live));
}
BENCHMARK(BM_ParticleUpdate)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
