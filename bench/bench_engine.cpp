// The engine's per-frame costs: many components, many pending waits.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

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
    co_await wait(offsetFrames * kStep);
    for (;;) co_await wait(periodFrames * kStep - 1e-6);
  }
};

// 100,000 sequences waiting, deadlines spread over 1,000 frames: 100 end per frame.
void BM_FrameWith100000PendingWaits100Due(benchmark::State& state) {
  Engine engine;
  auto& host = engine.activeScene().createObject("Host").add<Waiter>();
  engine.frame(kStep);
  constexpr int kWaits = 100000, kSpread = 1000;
  for (int i = 0; i < kWaits; ++i) (void)host.startSequence(host.loop(i % kSpread + 1, kSpread));
  engine.runFrames(kSpread + 1, kStep);  // into the steady state
  for (auto _ : state) engine.frame(kStep);
  state.counters["pending"] = static_cast<double>(engine.scheduler().liveCount());
}
BENCHMARK(BM_FrameWith100000PendingWaits100Due)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) engine.frame(kStep);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
