// One frame of a running fight: the player driven by the bot, 20 enemies walking
// over the navigation mesh, shooting and striking, with every ray cast that takes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "kit/bot.h"
#include "kit/enemy.h"
#include "kit/level_nav.h"
#include "kit/player.h"
#include "kit/player_rig.h"

namespace {

using namespace sp;

void box(Scene& scene, const std::string& name, Vec3 center, Vec3 size) {
  Object& o = scene.createObject(name);
  o.transform().setPosition(center);
  o.add<BoxCollider>().size = size;
}

// Riflemen and biters that cannot be killed, against a player with a rifle.
kit::EnemySettings enemy(bool biter) {
  kit::EnemySettings s;
  s.kind = biter ? kit::EnemyKind::Zombie : kit::EnemyKind::Soldier;
  s.hitPoints = 1e9f;
  s.shootingRange = biter ? 0 : 30;
  s.attackRange = biter ? 1.9f : 0;
  s.damage = 6;
  s.attackInterval = 1;
  s.aimErrorDegrees = 3;
  s.reactionTime = 0.5f;
  s.sightRange = 80;
  s.walkSpeed = 3;
  return s;
}

kit::PlayerSettings rifleman() {
  kit::PlayerSettings s;
  s.weapons = {{"Rifle", "", 30, 0.12f, 90, 30, 2.0f, 1.2f, 1, true}};
  return s;
}

// 60 x 60 m walled yard with crates; nobody dies, so the fight keeps going.
void buildFight(Engine& engine) {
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
  player.get<kit::Player>()->hitPoints = 1e9f;
  for (int i = 0; i < 20; ++i) {
    const float angle = static_cast<float>(i) * 0.314159f;
    const float radius = 18.0f + static_cast<float>(i % 3) * 3.0f;
    scene.instantiate(kit::enemyTemplate(enemy(i % 2 == 1)), {radius * std::cos(angle), 0, radius * std::sin(angle)},
                      kIdentityRotation);
  }
  kit::buildNavMesh(scene);
  player.add<kit::Bot>();
}

void BM_FightFrame(benchmark::State& state) {
  Engine engine;
  buildFight(engine);
  engine.run(5.0);                                // the enemies close in and the shooting starts
  for (auto _ : state) engine.frame(1.0 / 60.0);  // NOLINT(clang-analyzer-deadcode.DeadStores)
  int shooting = 0;
  for (kit::Enemy* e : engine.findObjectsOfType<kit::Enemy>()) shooting += e->attacks() > 0;
  state.counters["enemies attacking"] = shooting;
}
BENCHMARK(BM_FightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
