// The game's own costs: loading each scene, a busy level's frame, and how fast the
// bot plays the whole campaign compared with real time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/campaign.h"
#include "app/game_host.h"
#include "bench/frame_times.h"
#include "core/numbering.h"
#include "core/saved_state.h"
#include "game/game.h"
#include "kit/barrel.h"
#include "kit/bot.h"
#include "kit/damage.h"
#include "kit/enemy.h"
#include "kit/player.h"
#include "kit/player_weapons.h"
#include "level/enemies_pooling.h"
#include "level/game_manager.h"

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

// A level at its busiest, the hard case: the last Zombies level with N zombies in play
// (the pool brings one back as each falls, and the level never runs out of them), the
// bot aiming, firing and throwing grenades, the level's barrels going off one after
// another and standing again, and the player kept alive all the while: a crowd's strikes
// and a barrel can take more than its maximum in one frame, so it is kept well above it,
// and rearmed before it would run dry.
void BM_BusiestLevelFrame(benchmark::State& state) {
  const int live = static_cast<int>(state.range(0));
  Game game(GameOptions{});
  Engine& engine = game.engine();
  engine.prefs().setInt(keys::SelectedMode, kModeZombies);
  engine.prefs().setInt(keys::SelectedLevel, 49);
  engine.scenes().load(levelSceneOf(kModeZombies));
  engine.runFrames(2, kStep);
  sim::Autopilot::install(engine, 3).setEnabled(true);
  GameManager* gm = GameManager::gameManager(engine);
  EnemiesPooling* pool = EnemiesPooling::instance(engine);
  Object* playerObject = kit::findPlayer(engine);
  if (!gm || !pool || !playerObject) {
    state.SkipWithError("the Zombies level has no level controller, enemy pool or player");
    return;
  }
  if (gm->currentLevel >= 0 && static_cast<std::size_t>(gm->currentLevel) < gm->enemeisToSpawn.size())
    gm->enemeisToSpawn[static_cast<std::size_t>(gm->currentLevel)] = 1 << 30;
  // The Zombies levels have no barrels of their own: a ring of them about the start.
  std::vector<Vec3> barrelSpots;
  for (int i = 0; i < 6; ++i) {
    const float angle = static_cast<float>(i) * 1.0472f;
    barrelSpots.push_back(playerObject->transform().position() + Vec3{9 * std::cos(angle), 0, 9 * std::sin(angle)});
  }
  std::vector<Ref<kit::ExplosiveBarrel>> barrels(barrelSpots.size());
  int frames = 0, barrelsSetOff = 0;
  auto topUp = [&] {
    if (Object* p = kit::findPlayer(engine))
      if (auto* player = p->get<kit::Player>(); player && player->hitPoints < 5 * player->maximumHitPoints)
        player->hitPoints = 10 * player->maximumHitPoints;
    // Its reserve too: a weapon run dry would leave the frame without its shots.
    if (Object* p = kit::findPlayer(engine))
      if (auto* weapons = p->get<kit::PlayerWeapons>())
        if (kit::WeaponBehaviour* w = weapons->currentBehaviour(); w && w->reserveAmmo >= 0 && w->reserveAmmo < 30)
          w->addAmmo(w->stats.reserveAmmo);
    int alive = 0;
    for (kit::Enemy* enemy : engine.findObjectsOfType<kit::Enemy>()) alive += enemy->dead() ? 0 : 1;
    for (; alive < live; ++alive) {
      // A death with the pool dry moved its index past the end: fill up to the next one.
      while (pool->currentEnemyIndex + 1 >= static_cast<int>(pool->pooledObjects.size())) {
        Object& copy = engine.activeScene().instantiate(pool->enemy);
        copy.setActive(false);
        pool->pooledObjects.emplace_back(copy);
      }
      pool->InstantiateAnEnemy();
    }
    for (std::size_t i = 0; i < barrels.size(); ++i)
      if (!barrels[i])
        barrels[i] =
            Ref<kit::ExplosiveBarrel>(engine.activeScene()
                                          .instantiate(kit::barrelTemplate(), barrelSpots[i], kIdentityRotation)
                                          .get<kit::ExplosiveBarrel>());
    if (++frames % 90 == 0)
      if (kit::ExplosiveBarrel* b = barrels[static_cast<std::size_t>(frames / 90) % barrels.size()].get();
          b && !b->primed()) {
        kit::Hit hit;
        hit.damage = 100;
        b->takeHit(hit);
        ++barrelsSetOff;
      }
  };
  for (int i = 0; i < 360; ++i) {
    topUp();
    engine.frame(kStep);
  }
  bench::FrameTimes times;
  for (auto _ : state) {
    topUp();
    times.time(state, [&] { engine.frame(kStep); });
  }
  times.report(state, live == 50 ? bench::FrameTargets{.p99Us = 167, .maxUs = 500} : bench::FrameTargets{});
  state.counters["barrels"] = barrelsSetOff;
  state.counters["kills"] = pool->currentEnemyIndex + 1 - live;
}
// A minute of the level at each size, the same minute on every run.
BENCHMARK(BM_BusiestLevelFrame)
    ->Arg(5)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(3600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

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
