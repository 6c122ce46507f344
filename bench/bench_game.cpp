// The game's own costs: loading each scene, a busy level's frame, and how fast the
// bot plays the whole campaign compared with real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "app/autopilot.h"
#include "app/campaign.h"
#include "app/game_host.h"
#include "core/numbering.h"
#include "core/saved_state.h"
#include "game/game.h"
#include "kit/bot.h"
#include "kit/damage.h"
#include "kit/enemy.h"
#include "kit/player.h"

namespace {

using namespace sp;

constexpr double kStep = 1.0 / 60.0;

void BM_LoadScene(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  Game game(GameOptions{});
  Engine& engine = game.engine();
  const int mode = index >= 3 ? index - 2 : 1;
  engine.prefs().setInt(keys::SelectedMode, mode);
  state.SetLabel(engine.scenes().buildList()[static_cast<std::size_t>(index)].name);
  for (auto _ : state) {
    engine.scenes().load(index);
    engine.frame(kStep);  // builds, wakes and switches in
    engine.frame(kStep);  // starts
  }
}
BENCHMARK(BM_LoadScene)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// A level at its busiest: the last Zombies level with as many zombies in play as the
// mode allows, all on the player, whom the bot moves about without shooting (and who
// cannot die here), so the fight stays at its peak for as long as the benchmark runs.
void BM_BusiestLevelFrame(benchmark::State& state) {
  Game game(GameOptions{});
  Engine& engine = game.engine();
  engine.prefs().setInt(keys::SelectedMode, kModeZombies);
  engine.prefs().setInt(keys::SelectedLevel, 49);
  engine.scenes().load(levelSceneOf(kModeZombies));
  engine.runFrames(2, kStep);
  sim::Autopilot::install(engine, 3).setEnabled(true);
  auto keepAlive = [&] {
    if (Object* p = kit::findPlayer(engine))
      if (auto* player = p->get<kit::Player>()) player->hitPoints = 1e9f;
  };
  keepAlive();
  engine.run(1.0, kStep);
  for (kit::Bot* bot : engine.findObjectsOfType<kit::Bot>()) bot->aimEnabled = false;
  engine.run(5.0, kStep);
  int frames = 0;
  for (auto _ : state) {
    if (++frames % 600 == 0) keepAlive();
    engine.frame(kStep);
  }
  int alive = 0;
  for (kit::Enemy* enemy : engine.findObjectsOfType<kit::Enemy>()) alive += enemy->dead() ? 0 : 1;
  state.counters["enemies_alive"] = alive;
}
BENCHMARK(BM_BusiestLevelFrame)->Unit(benchmark::kMicrosecond);

// The whole campaign as `strikepoint-sim --autoplay` plays it, through the menus: game
// time per wall time, and the peak resident memory while it ran.
void BM_AutoplaySpeed(benchmark::State& state) {
  // Earlier benchmarks of this process must not count: reset the peak (Linux 4.0 on).
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
  for (auto _ : state) {
    GameOptions options;
    options.date = Date{2026, 1, 1};  // the runner's
    sim::GameHost host(std::move(options));
    host.game().launch();
    Engine& engine = host.engine();
    auto& driver = host.startCampaign();
    const auto start = std::chrono::steady_clock::now();
    while (!driver.result.finished && driver.result.stuck.empty()) engine.frame(kStep);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!driver.result.finished) state.SkipWithError(("the campaign stopped: " + driver.result.stuck).c_str());
    state.counters["x_real_time"] = engine.time().time() / wall;
    state.counters["target_x_real_time"] = 1000;
  }
  state.counters["peak_rss_mb"] = sim::peakResidentMegabytes();
  state.counters["target_peak_rss_mb"] = 64;
  state.SetLabel("target: x_real_time >= 1000, peak RSS <= 64 MB");
}
BENCHMARK(BM_AutoplaySpeed)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
