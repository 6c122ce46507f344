#pragma once
// A small world for the kit's tests: static boxes for the level, the player rig,
// enemies, and a fake level controller that records what the kit tells it.
// The tests keep enemies and weapons of their own, so that they hold still when the
// game's data is retuned.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "kit/enemy.h"
#include "kit/level_events.h"
#include "kit/level_nav.h"
#include "kit/player.h"
#include "kit/player_rig.h"
#include "tests/support/param_name.h"

namespace sp::kit::test {

class FakeLevel : public Component, public LevelEvents {
 public:
  struct Call {
    std::string what;
    double time;
  };
  std::vector<Call> calls;
  std::function<void()> whenEnemyDies;  // runs inside onEnemyDead

  void onEnemyDead() override {
    calls.push_back({"enemy dead", time().time()});
    if (whenEnemyDies) whenEnemyDies();
  }
  void onPlayerDead(const std::string& message) override {
    calls.push_back({"player dead: " + message, time().time()});
  }
  void addHeadshot() override { calls.push_back({"headshot", time().time()}); }
  void onBodyRemovalStarted() override { calls.push_back({"body removal", time().time()}); }

  int count(const std::string& what) const {
    int n = 0;
    for (const Call& c : calls) n += c.what == what ? 1 : 0;
    return n;
  }

 protected:
  void awake() override { registerLevelEvents(*this); }
};

inline constexpr double kFrame = 1.0 / 60.0;

inline EnemySettings soldier() {
  return {.kind = EnemyKind::Soldier,
          .hitPoints = 100,
          .shootingRange = 30,
          .attackRange = 0,
          .damage = 6,
          .attackInterval = 0.9f,
          .aimErrorDegrees = 3,
          .movingTargetErrorDegrees = 4,
          .longRangeErrorDegrees = 2,
          .flinchErrorDegrees = 3,
          .flinchSeconds = 0.5f,
          .reactionTime = 0.75f,
          .sightRange = 80,
          .walkSpeed = 3,
          .headMultiplier = 2.5f,
          .bodyStays = false,
          .bodyRemoveAfter = 5};
}

inline EnemySettings zombie() {
  EnemySettings s = soldier();
  s.kind = EnemyKind::Zombie;
  s.hitPoints = 120;
  s.shootingRange = 0;
  s.attackRange = 1.9f;
  s.damage = 12;
  s.attackInterval = 1.1f;
  s.reactionTime = 0.3f;
  s.walkSpeed = 2.8f;
  return s;
}

// Six weapons, the sniper fifth, as a weapon panel would list them.
inline PlayerSettings armed() {
  PlayerSettings s;
  s.deathMessage = "Player Died!";  // as the level scene hands in the game's text
  //           name             key       dmg  interval range mag reload spread pellets auto
  s.weapons = {{"Pistol", "pistol", 25, 0.25f, 60, 12, 1.2f, 1.0f, 1, false},
               {"Submachine gun", "smg", 16, 0.08f, 45, 30, 1.6f, 2.5f, 1, true},
               {"Shotgun", "shotgun", 14, 0.8f, 25, 6, 2.2f, 5.0f, 8, false},
               {"Assault rifle", "rifle", 30, 0.12f, 90, 30, 2.0f, 1.2f, 1, true},
               {"Sniper rifle", "sniper", 95, 1.2f, 250, 5, 2.6f, 0.05f, 1, false},
               {"Machine gun", "lmg", 22, 0.1f, 80, 80, 3.5f, 3.0f, 1, true}};
  return s;
}

// Test names of a table's rows: each row carries a `name`...
using testing_support::caseName;
// ...and how a failure shows them.
template <class Case>
requires requires(const Case& c) {
  c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class World {
 public:
  World() { level = &scene().createObject("Level").add<FakeLevel>(); }
  virtual ~World() = default;

  Scene& scene() { return engine.activeScene(); }

  Object& box(const std::string& name, Vec3 center, Vec3 size) {
    Object& o = scene().createObject(name);
    o.transform().setPosition(center);
    o.add<BoxCollider>().size = size;
    return o;
  }
  // A floor whose top is y = 0.
  Object& floor(float side = 40) { return box("Floor", {0, -0.5f, 0}, {side, 1, side}); }

  Object& spawnPlayer(Vec3 feet = {0, 0, 0}, float yawDegrees = 0, PlayerSettings settings = armed()) {
    Object& p = instantiatePlayer(scene(), playerTemplate(settings), rigStart, feet, yawPitch(yawDegrees));
    playerRef = Ref<Object>(&p);
    return p;
  }
  Player& player() { return *playerRef->get<Player>(); }

  Enemy& spawnEnemy(Vec3 feet, EnemySettings settings = soldier()) {
    Object& e = scene().instantiate(enemyTemplate(settings), feet, kIdentityRotation);
    return *e.get<Enemy>();
  }

  void bakeNavMesh() {
    std::string error;
    ASSERT_TRUE(buildNavMesh(scene(), {}, &error)) << error;
  }

  void frames(int n) { engine.runFrames(n, kFrame); }
  void seconds(double s) { engine.run(s, kFrame); }
  // Frames until `done` holds or `limit` seconds have passed; true when it held.
  bool runUntil(const std::function<bool()>& done, double limit) {
    const double end = engine.time().time() + limit;
    while (engine.time().time() < end) {
      if (done()) return true;
      engine.frame(kFrame);
    }
    return done();
  }

  Engine engine;
  RigStart rigStart;  // what the game would decide for the next player
  FakeLevel* level = nullptr;
  Ref<Object> playerRef;
};

class KitWorld : public ::testing::Test, public World {};

}  // namespace sp::kit::test
