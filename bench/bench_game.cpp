// The game's own costs: loading each scene, a busy level's frame, and how fast the
// bot plays compared with real time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/autopilot.h"
#include "app/campaign.h"
#include "bench/frame_times.h"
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

// A cold load: a fresh game (nothing read or built yet but its content, as when the
// process has just started) straight into a scene, the level's navigation mesh
// included, through the frame that starts it.
void BM_LoadScene(benchmark::State& state, int index) {
  const int mode = index >= 3 ? index - 2 : 1;
  bench::FrameTimes loads;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<Game>(GameOptions{});
    Engine& engine = game->engine();
    engine.prefs().setInt(keys::SelectedMode, mode);
    state.ResumeTiming();
    loads.time(state, [&] {
      engine.scenes().load(index);
      engine.frame(kStep);  // builds, wakes and switches in
      engine.frame(kStep);  // starts
    });
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
  loads.report(state, {.maxUs = 20000});
}
BENCHMARK_CAPTURE(BM_LoadScene, MainMenu, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, LevelSelection, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, ShootingLevels, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, ZombiesLevels, 4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, BombLevels, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A fresh process straight into a level: strikepoint-sim runs a script that selects
// the mode, loads its level scene and runs the frame that starts it, then exits. The
// time is the whole process, start to exit.
void BM_LevelFromProcessStart(benchmark::State& state, int mode, const char* scene) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const auto sim = exe.parent_path().parent_path() / "app" / "strikepoint-sim";
  if (ec || !std::filesystem::exists(sim)) {
    state.SkipWithError("build/<preset>/app/strikepoint-sim is not built");
    return;
  }
  const auto script = std::filesystem::temp_directory_path() / ("bench_level_" + std::to_string(mode) + ".scn");
  std::ofstream(script) << "set SelectedMode " << mode << "\nload " << scene << "\nrun 2f\n";
  const std::string simPath = sim.string(), scriptPath = script.string();
  char* const argv[] = {const_cast<char*>(simPath.c_str()), const_cast<char*>("--quiet"),
                        const_cast<char*>(scriptPath.c_str()), nullptr};
  bench::FrameTimes runs;
  for (auto _ : state) {
    runs.time(state, [&] {
      pid_t pid = 0;
      posix_spawn_file_actions_t quiet;
      posix_spawn_file_actions_init(&quiet);
      posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
      int status = -1;
      if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv, environ) == 0) waitpid(pid, &status, 0);
      posix_spawn_file_actions_destroy(&quiet);
      if (status != 0) state.SkipWithError("strikepoint-sim failed");
    });
  }
  std::filesystem::remove(script, ec);
  runs.report(state);
}
BENCHMARK_CAPTURE(BM_LevelFromProcessStart, Shooting, kModeShooting, "ShootingLevels")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelFromProcessStart, Bomb, kModeBomb, "BombLevels")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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

// Game time per wall time of the campaign's first levels through the menus.
void BM_AutoplaySpeed(benchmark::State& state) {
  for (auto _ : state) {
    Game game(GameOptions{});
    game.launch();
    Engine& engine = game.engine();
    sim::Autopilot::install(engine, 5).setEnabled(true);
    auto& driver = engine.scenes().persistent().createObject("Driver").add<sim::CampaignDriver>();
    driver.modes = {kModeShooting};
    driver.levelsPerMode = 5;
    const auto start = std::chrono::steady_clock::now();
    while (!driver.result.finished && driver.result.stuck.empty()) engine.frame(kStep);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["x_real_time"] = engine.time().time() / wall;
  }
}
BENCHMARK(BM_AutoplaySpeed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
