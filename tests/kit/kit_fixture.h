#pragma once
// A small world for the kit's tests: static boxes for the level, the player rig,
// enemies, and a fake level controller that records what the kit tells it.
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

  int count(const std::string& what) const {
    int n = 0;
    for (const Call& c : calls) n += c.what == what ? 1 : 0;
    return n;
  }

 protected:
  void awake() override { registerLevelEvents(*this); }
};

inline constexpr double kFrame = 1.0 / 60.0;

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

  Object& spawnPlayer(Vec3 feet = {0, 0, 0}, float yawDegrees = 0, PlayerSettings settings = {}) {
    Object& p = scene().instantiate(playerTemplate(settings), feet, yawPitch(yawDegrees));
    playerRef = Ref<Object>(&p);
    return p;
  }
  Player& player() { return *playerRef->get<Player>(); }

  Enemy& spawnEnemy(Vec3 feet, EnemySettings settings = soldierSettings()) {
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
  FakeLevel* level = nullptr;
  Ref<Object> playerRef;
};

class KitWorld : public ::testing::Test, public World {};

}  // namespace sp::kit::test
