// The enemy pool: created up front, handed out once each, at random spawn points, no
// two living ones on the same spot.
#include "level/enemies_pooling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/engine.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

// The raw pointers refer to objects owned by `engine` and hold only as long as it lives.
struct PoolScene {
  Engine engine;
  EnemiesPooling* pool = nullptr;
  std::vector<Object*> spawns;

  explicit PoolScene(int spawnPoints) {
    Scene& s = engine.activeScene();
    Object& o = s.createObject("EnemiesPooling");
    // Away from the spawn points, so an enemy left where the pool stands can be told from one that
    // was placed.
    o.transform().setPosition({-7, 0, -7});
    pool = &o.add<EnemiesPooling>();
    pool->enemy = Template{"Enemy", [](Object& root) { root.setTag("Enemy"); }};
    for (int i = 0; i < spawnPoints; ++i) {
      Object& p = s.createObject("spawnLocation" + std::to_string(i));
      // Point 0 is at x = 10 with yaw 0, point 1 at 20 with 30 degrees, point 2 at 30 with 60, so
      // position and facing both tell which point an enemy took.
      p.transform().setPositionAndRotation({10.0f * static_cast<float>(i + 1), 0, 3},
                                           yawPitch(30.0f * static_cast<float>(i)));
      pool->spawnLocation.emplace_back(p);
      spawns.push_back(&p);
    }
  }
  int active() const {
    int n = 0;
    for (const auto& e : pool->pooledObjects) n += e && e->activeSelf();
    return n;
  }
  // On a spawn point, or beside one when all were taken, facing as that point does.
  bool atSpawnPoint(const Object& e) const {
    // Up to three clearances off still counts, as an enemy may stand beside a taken point; the
    // rotation must match that same point. The small extras absorb float rounding.
    for (const Object* p : spawns)
      if (glm::distance(e.transform().position(), p->transform().position()) <=
              3 * EnemiesPooling::kSpawnClearance + 1e-4f &&
          glm::all(glm::epsilonEqual(e.transform().rotation(), p->transform().rotation(), 1e-6f)))
        return true;
    return false;
  }
  // The closest two enemies in play, in metres.
  float closestPair() const {
    // With fewer than two enemies in play this start value is returned, so the spacing checks
    // pass.
    float closest = 1e9f;
    for (const auto& a : pool->pooledObjects)
      for (const auto& b : pool->pooledObjects)
        if (a && b && a.get() != b.get() && a->activeSelf() && b->activeSelf())
          closest = std::min(closest, glm::distance(a->transform().position(), b->transform().position()));
    return closest;
  }
};

struct PoolCase {
  int enemies, limit;
  int activeAtStart;
  std::vector<int> activeAfterEachDeath;  // nobody is deactivated here: it counts hand-outs
};

class PoolFlow : public testing::TestWithParam<PoolCase> {};

TEST_P(PoolFlow, BringsInMinOfCountAndLimitThenOnePerDeathUntilUsedUp) {
  const PoolCase& c = GetParam();
  PoolScene scene(3);
  scene.pool->maxEnemiesAllowedInScene = c.limit;
  EXPECT_EQ(EnemiesPooling::instance(scene.engine), scene.pool);
  scene.pool->PoolEnemies(c.enemies);
  ASSERT_EQ(scene.pool->pooledObjects.size(), static_cast<std::size_t>(std::max(c.enemies, 0)));
  EXPECT_EQ(scene.active(), c.activeAtStart);
  // The index starts at -1 and moves on with each hand-out: a limit of 3 leaves it at 2 even with
  // two enemies, and a limit of 0 leaves -1.
  EXPECT_EQ(scene.pool->currentEnemyIndex, c.limit - 1) << "one hand-out per slot, found or not";
  for (int expected : c.activeAfterEachDeath) {
    // Stands for a death: nobody is switched off, so the number in play can only grow until the
    // pool is used up.
    scene.pool->InstantiateAnEnemy();
    EXPECT_EQ(scene.active(), expected);
  }
  // For 5 enemies and a limit of 3, four deaths give 2 + 4 = 6, beyond the last enemy's index of
  // 4.
  EXPECT_EQ(scene.pool->currentEnemyIndex, c.limit - 1 + static_cast<int>(c.activeAfterEachDeath.size()))
      << "the index keeps advancing past the end";
  for (std::size_t i = 0; i < scene.pool->pooledObjects.size(); ++i) {
    const Object* e = scene.pool->pooledObjects[i].get();
    ASSERT_NE(e, nullptr);
    // Creation order is hand-out order: the first ones are in play, the others wait.
    EXPECT_EQ(e->activeSelf(), static_cast<int>(i) < scene.active()) << "enemy " << i;
    if (e->activeSelf()) {
      EXPECT_TRUE(scene.atSpawnPoint(*e)) << "enemy " << i;
    }
  }
  EXPECT_GE(scene.closestPair(), EnemiesPooling::kSpawnClearance - 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Levels, PoolFlow,
                         testing::Values(PoolCase{5, 3, 3, {4, 5, 5, 5}},  // deaths 1 and 2 bring in 4 and 5
                                         PoolCase{2, 3, 2, {2, 2}},        // the third draw finds no enemy
                                         PoolCase{0, 3, 0, {0}}, PoolCase{-4, 3, 0, {0}}, PoolCase{4, 0, 0, {1, 2}}),
                         [](const auto& row) {
                           return testing_support::rowName("Enemies", row.param.enemies, "Limit", row.param.limit);
                         });

TEST(EnemiesPooling, DrawsASpawnPointEvenWhenNoEnemyIsLeft) {
  PoolScene scene(4);
  scene.pool->PoolEnemies(2);  // three draws, two enemies
  scene.pool->InstantiateAnEnemy();
  App reference(1);  // the engine's default seed
  // Brings the reference to the same place in its random sequence: three draws at the start plus
  // one for the call above, each over 4 points. The next numbers are then expected to agree
  // because the pool drew four times.
  for (int i = 0; i < 4; ++i) reference.randomRange(0, 4);
  EXPECT_EQ(scene.engine.app().randomRange(0, 1000), reference.randomRange(0, 1000));
}

// Seed 5 of Shooting level 1 drew the same point twice: two enemies stood as one.
TEST(EnemiesPooling, ASpawnPointStoodOnHandsOverToTheNextFreeOne) {
  PoolScene scene(3);
  scene.pool->maxEnemiesAllowedInScene = 3;
  scene.pool->PoolEnemies(3);
  std::vector<Vec3> points;
  for (const auto& e : scene.pool->pooledObjects) points.push_back(e->transform().position());
  // Three enemies share three points, so a count of 1 for each rules out both doubling up and
  // standing beside a point.
  for (const Object* p : scene.spawns)
    EXPECT_EQ(std::count(points.begin(), points.end(), p->transform().position()), 1);
}

TEST(EnemiesPooling, OneSpawnPointTakesEveryEnemyEachOnASpotOfItsOwn) {
  PoolScene scene(1);
  scene.pool->maxEnemiesAllowedInScene = 4;
  scene.pool->PoolEnemies(4);
  for (const auto& e : scene.pool->pooledObjects) {
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->activeSelf());
    EXPECT_TRUE(scene.atSpawnPoint(*e.get()));
  }
  // The first enemy gets the point itself; the ones after it have to step aside.
  EXPECT_EQ(scene.pool->pooledObjects[0]->transform().position(), scene.spawns[0]->transform().position());
  EXPECT_GE(scene.closestPair(), EnemiesPooling::kSpawnClearance - 1e-4f);
}

TEST(EnemiesPooling, AnEnemyOutOfPlayFreesItsSpot) {
  PoolScene scene(1);
  scene.pool->maxEnemiesAllowedInScene = 1;
  scene.pool->PoolEnemies(2);
  // Switching an enemy off is what takes it out of play; a check on position alone would still see
  // the point as taken and move the next enemy aside.
  scene.pool->pooledObjects[0]->setActive(false);
  scene.pool->InstantiateAnEnemy();
  EXPECT_EQ(scene.pool->pooledObjects[1]->transform().position(), scene.spawns[0]->transform().position());
}

TEST(EnemiesPooling, WithoutSpawnPointsEnemiesStartAtThePoolAndOneErrorIsLogged) {
  PoolScene scene(0);
  // The default limit of 3 makes three draws here, so one error in the log means it is not
  // repeated per draw.
  scene.pool->PoolEnemies(2);
  ASSERT_EQ(scene.active(), 2);
  for (const auto& e : scene.pool->pooledObjects) EXPECT_EQ(e->transform().position(), (Vec3{-7, 0, -7}));
  EXPECT_EQ(std::count_if(scene.engine.log().entries().begin(), scene.engine.log().entries().end(),
                          [](const LogEntry& l) { return l.level == LogLevel::Error; }),
            1);
  EXPECT_TRUE(scene.engine.log().contains("spawn point", LogLevel::Error));
}

TEST(EnemiesPooling, WithoutAnEnemyTemplateNothingIsCreated) {
  PoolScene scene(2);
  scene.pool->enemy = Template{};
  scene.pool->PoolEnemies(3);
  EXPECT_TRUE(scene.pool->pooledObjects.empty());
  EXPECT_FALSE(scene.pool->GetPooledObject());
}

TEST(EnemiesPooling, EnemiesAreCreatedInactiveAndStayOutOfPlayUntilHandedOut) {
  PoolScene scene(2);
  scene.pool->maxEnemiesAllowedInScene = 1;
  scene.pool->PoolEnemies(3);
  scene.engine.runFrames(2);
  // The tag search finds active objects, so of the three created just the one handed out shows up.
  EXPECT_EQ(scene.engine.findAllWithTag("Enemy").size(), 1u);
}

}  // namespace
}  // namespace sp
