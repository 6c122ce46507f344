// Two games side by side in one process, each in a level: each reaches its own level
// controller, enemy pool, ad manager and weapon through its own engine, so a kill in
// one is heard, paid and replaced there only.
#include <gtest/gtest.h>

#include <array>

#include "ads/ad_manager.h"
#include "core/numbering.h"
#include "core/saved_state.h"
#include "game/game.h"
#include "kit/damage.h"
#include "kit/enemy.h"
#include "kit/weapon.h"
#include "level/enemies_pooling.h"
#include "level/game_manager.h"

namespace sp {
namespace {

constexpr int kLevel = 2;  // four enemies, three at a time: a kill brings in the fourth

// One game, launched and then playing its level; the two games take frames in turn.
struct Side {
  Game game{GameOptions{}};
  Engine& engine = game.engine();

  void start() {
    engine.prefs().setInt(keys::SelectedMode, kModeShooting);
    engine.prefs().setInt(keys::SelectedLevel, kLevel);
    game.launch();
    engine.runFrames(2);  // the main menu and its ad manager
    ASSERT_TRUE(engine.scenes().load(levelSceneOf(kModeShooting)));
  }
  GameManager& controller() { return *GameManager::gameManager(engine); }
  EnemiesPooling& pool() { return *EnemiesPooling::instance(engine); }
  int enemiesLeft() { return controller().enemeisToSpawn[kLevel]; }
  void killOne() {
    Object* found = engine.findWithTag("Enemy");
    kit::Enemy* enemy = found ? found->get<kit::Enemy>() : nullptr;
    ASSERT_NE(enemy, nullptr);
    kit::Hit hit;
    hit.damage = 1e6f;
    enemy->takeHit(hit);
  }
};

void frames(std::array<Side*, 2> games, int n) {
  for (int i = 0; i < n; ++i)
    for (Side* p : games) p->engine.frame(1.0 / 60.0);
}

TEST(TwoGames, EachLevelHearsPaysAndReplacesOnlyItsOwnKills) {
  Side a, b;
  a.start();
  b.start();
  frames({&a, &b}, 3);
  for (Side* p : {&a, &b}) {
    ASSERT_NE(GameManager::gameManager(p->engine), nullptr);
    ASSERT_NE(EnemiesPooling::instance(p->engine), nullptr);
    ASSERT_EQ(p->pool().pooledObjects.size(), 4u);
    EXPECT_EQ(&p->controller().engine(), &p->engine);
    EXPECT_EQ(&p->pool().engine(), &p->engine);
    ASSERT_NE(AdManager::instance(p->engine), nullptr);
    EXPECT_EQ(&AdManager::instance(p->engine)->engine(), &p->engine) << "each game keeps its own ad manager";
    ASSERT_NE(kit::WeaponBehaviour::lastWoken(p->engine), nullptr);
    EXPECT_EQ(&kit::WeaponBehaviour::lastWoken(p->engine)->engine(), &p->engine);
    EXPECT_EQ(p->enemiesLeft(), 4);
    EXPECT_EQ(p->pool().currentEnemyIndex, 2);
  }

  a.killOne();  // B's level woke last
  EXPECT_EQ(a.enemiesLeft(), 3);
  EXPECT_EQ(a.pool().currentEnemyIndex, 3);
  EXPECT_TRUE(a.pool().pooledObjects[3]->activeSelf()) << "A's next enemy comes in";
  EXPECT_EQ(a.engine.prefs().getInt(keys::PlayerCoins), 50);
  EXPECT_EQ(b.enemiesLeft(), 4);
  EXPECT_EQ(b.pool().currentEnemyIndex, 2);
  EXPECT_FALSE(b.pool().pooledObjects[3]->activeSelf());
  EXPECT_EQ(b.engine.prefs().getInt(keys::PlayerCoins), 0);

  frames({&a, &b}, 2);
  b.killOne();
  EXPECT_EQ(b.enemiesLeft(), 3);
  EXPECT_TRUE(b.pool().pooledObjects[3]->activeSelf());
  EXPECT_EQ(b.engine.prefs().getInt(keys::PlayerCoins), 50);
  EXPECT_EQ(a.enemiesLeft(), 3);
  EXPECT_EQ(a.engine.prefs().getInt(keys::PlayerCoins), 50);
}

}  // namespace
}  // namespace sp
