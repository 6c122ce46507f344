// One frame of a running fight, the hard case: the bot aims, fires and throws grenades
// at N live enemies (riflemen and biters, each brought back as one falls) walking over
// the navigation mesh, barrels go off among them, and the player is patched up before
// it would die so the fight keeps going. Every ray cast that takes is in the frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/frame_times.h"
#include "engine/engine.h"
#include "kit/barrel.h"
#include "kit/bot.h"
#include "kit/enemy.h"
#include "kit/level_nav.h"
#include "kit/player.h"
#include "kit/player_rig.h"
#include "kit/player_weapons.h"

namespace {

using namespace sp;

constexpr double kStep = 1.0 / 60.0;

void box(Scene& scene, const std::string& name, Vec3 center, Vec3 size) {
  Object& o = scene.createObject(name);
  o.transform().setPosition(center);
  o.add<BoxCollider>().size = size;
}

// Riflemen and biters that fall to a few rounds.
kit::EnemySettings enemy(bool biter) {
  kit::EnemySettings s;
  s.kind = biter ? kit::EnemyKind::Zombie : kit::EnemyKind::Soldier;
  s.hitPoints = 60;
  s.shootingRange = biter ? 0 : 30;
  s.attackRange = biter ? 1.9f : 0;
  s.damage = 6;
  s.attackInterval = 1;
  s.aimErrorDegrees = 3;
  s.reactionTime = 0.5f;
  s.sightRange = 80;
  s.walkSpeed = 3;
  s.headMultiplier = 2;
  s.bodyRemoveAfter = 2;
  return s;
}

kit::PlayerSettings rifleman() {
  kit::PlayerSettings s;
  s.weapons = {{"Rifle", "", 30, 0.12f, 90, 30, 2.0f, 1.2f, 1, true}};
  s.grenadeAmmo = 1000;
  return s;
}

Vec3 barrelSpot(int i) {
  const float angle = static_cast<float>(i) * 0.785398f;
  return {11.0f * std::cos(angle), 0, 11.0f * std::sin(angle)};
}

// A 60 x 60 m walled yard with crates and barrels; enemies come in at its edge.
class Fight {
 public:
  explicit Fight(int liveEnemies) : live_(liveEnemies) {
    Scene& scene = engine.activeScene();
    box(scene, "Floor", {0, -0.5f, 0}, {60, 1, 60});
    box(scene, "WallN", {0, 1.5f, -30}, {60, 3, 1});
    box(scene, "WallS", {0, 1.5f, 30}, {60, 3, 1});
    box(scene, "WallE", {30, 1.5f, 0}, {1, 3, 60});
    box(scene, "WallW", {-30, 1.5f, 0}, {1, 3, 60});
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column) {
        const float x = 14.0f * static_cast<float>(column) - 21, z = 14.0f * static_cast<float>(row) - 21;
        box(scene, "Crate" + std::to_string(row * 4 + column), {x + 3, 0.75f, z + 2}, {2.5f, 1.5f, 2.5f});
      }
    Object& player = kit::instantiatePlayer(scene, kit::playerTemplate(rifleman()), {.slot = 1, .autoShoot = true},
                                            {0, 0, 0}, kIdentityRotation);
    player_ = player.get<kit::Player>();
    kit::buildNavMesh(scene);
    player.add<kit::Bot>();
    barrels_.resize(8);
    topUp();
  }

  // Brings the enemies back to N, stands the barrels up again, sets one off now and
  // then and patches the player up: the harness's own work, outside the timed frame.
  void topUp() {
    Scene& scene = engine.activeScene();
    int alive = 0;
    for (kit::Enemy* e : engine.findObjectsOfType<kit::Enemy>()) alive += e->dead() ? 0 : 1;
    for (; alive < live_; ++alive, ++spawned_) {
      const float angle = static_cast<float>(spawned_) * 2.39996f;
      scene.instantiate(kit::enemyTemplate(enemy(spawned_ % 2 == 1)), {26 * std::cos(angle), 0, 26 * std::sin(angle)},
                        kIdentityRotation);
    }
    for (std::size_t i = 0; i < barrels_.size(); ++i)
      if (!barrels_[i])
        barrels_[i] = Ref<kit::ExplosiveBarrel>(
            scene.instantiate(kit::barrelTemplate(), barrelSpot(static_cast<int>(i)), kIdentityRotation)
                .get<kit::ExplosiveBarrel>());
    if (++frames_ % 90 == 0)
      if (kit::ExplosiveBarrel* barrel = barrels_[(frames_ / 90) % barrels_.size()].get();
          barrel && !barrel->primed()) {
        kit::Hit hit;
        hit.damage = 100;
        barrel->takeHit(hit);
        ++barrelsSetOff_;
      }
    if (player_->hitPoints < 0.3f * player_->maximumHitPoints) player_->hitPoints = player_->maximumHitPoints;
  }

  int kills() const { return spawned_ - live_; }
  int barrelsSetOff() const { return barrelsSetOff_; }
  int grenadesThrown() {
    const auto* weapons = player_->object().get<kit::PlayerWeapons>();
    return weapons ? 1000 - weapons->grenadeCount() : 0;
  }

  Engine engine;

 private:
  int live_;
  int spawned_ = 0;
  int frames_ = 0;
  int barrelsSetOff_ = 0;
  kit::Player* player_ = nullptr;
  std::vector<Ref<kit::ExplosiveBarrel>> barrels_;
};

void BM_FightFrame(benchmark::State& state) {
  const int live = static_cast<int>(state.range(0));
  Fight fight(live);
  for (int i = 0; i < 300; ++i) {  // the enemies close in and the shooting starts
    fight.topUp();
    fight.engine.frame(kStep);
  }
  const int killsBefore = fight.kills();
  const int grenadesBefore = fight.grenadesThrown();
  const int barrelsBefore = fight.barrelsSetOff();
  bench::FrameTimes frames;
  for (auto _ : state) {
    fight.topUp();
    frames.time(state, [&] { fight.engine.frame(kStep); });
  }
  frames.report(state, live == 50 ? bench::FrameTargets{.p99Us = 167, .maxUs = 500} : bench::FrameTargets{});
  state.counters["kills"] = fight.kills() - killsBefore;
  state.counters["grenades"] = fight.grenadesThrown() - grenadesBefore;
  state.counters["barrels"] = fight.barrelsSetOff() - barrelsBefore;
}
// A minute of fight at each size, the same minute on every run.
BENCHMARK(BM_FightFrame)
    ->Arg(5)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(3600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
