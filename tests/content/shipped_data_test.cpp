// The data files as shipped: they load, and they make a game that can be played
// through: rising difficulty, fair spawns, weapons that can be afforded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/economy.h"
#include "tests/content/shipped.h"

namespace sp::content {
namespace {

using test::modeName;
using test::shipped;

// Checks the shipped weapons, enemies, objectives, maps and levels as one balanced set, by
// comparing loaded values with each other and with fixed limits. Each ShippedData test first
// asserts that shipped() reports no errors, so it stops there instead of indexing into data that
// failed to load. The per-mode checks walk the mode numbers from kModeShooting to kModeBomb and
// reach the levels, spawn points and map through mode(m). The DataDir test stands apart: it
// changes the process environment and has to put it back.
TEST(ShippedData, EveryFileLoadsWithoutErrors) {
  ASSERT_EQ(shipped().errors, "");
  EXPECT_EQ(shipped().weapons.size(), 6u);
  EXPECT_EQ(shipped().objectives.size(), 50u);
  // The modes are walked as consecutive integers, so a mode numbered outside this range would go
  // unchecked here and in the loops below.
  for (int m = kModeShooting; m <= kModeBomb; ++m)
    EXPECT_EQ(shipped().mode(m).levels.size(), static_cast<std::size_t>(levelCount(m))) << modeName(m);
}

TEST(ShippedData, EnemyCountsRiseSteadilyAndZombiesBringMore) {
  ASSERT_EQ(shipped().errors, "");
  for (int m = kModeShooting; m <= kModeBomb; ++m) {
    const auto& levels = shipped().mode(m).levels;
    for (std::size_t i = 1; i < levels.size(); ++i) {
      // The step may be zero, so a plateau passes. After a level of 4 enemies the next may have 4
      // to 7; 3 or 8 fails.
      const int step = levels[i].enemies - levels[i - 1].enemies;
      EXPECT_GE(step, 0) << modeName(m) << " level index " << i << " has fewer enemies than the one before";
      EXPECT_LE(step, 3) << modeName(m) << " level index " << i << " jumps by " << step;
    }
    EXPECT_LE(levels.front().enemies, 5) << modeName(m);
    // The end is tied to the start: a first level of 5 enemies needs a last one of at least 15.
    EXPECT_GE(levels.back().enemies, 3 * levels.front().enemies) << modeName(m);
  }
  const auto& shooting = shipped().mode(kModeShooting).levels;
  const auto& zombies = shipped().mode(kModeZombies).levels;
  // Levels are paired by index, which needs the zombies mode to have at least as many levels as
  // the shooting mode.
  for (std::size_t i = 0; i < shooting.size(); ++i)
    EXPECT_GE(zombies[i].enemies, shooting[i].enemies) << "level index " << i;
  EXPECT_GT(shipped().mode(kModeZombies).maxEnemiesAllowedInScene,
            shipped().mode(kModeShooting).maxEnemiesAllowedInScene);
}

TEST(ShippedData, BombModeHasAClockAndNeverFewerBombsLater) {
  ASSERT_EQ(shipped().errors, "");
  const ModeContent& bomb = shipped().mode(kModeBomb);
  // This must be an ASSERT, since the next line dereferences the optional.
  ASSERT_TRUE(bomb.totalTime.has_value());
  EXPECT_GE(*bomb.totalTime, 60.0f);
  for (std::size_t i = 1; i < bomb.levels.size(); ++i)
    EXPECT_GE(bomb.levels[i].bombs.size(), bomb.levels[i - 1].bombs.size()) << "level index " << i;
  // As the count never falls from level to level, ending on exactly 3 also means that no earlier
  // level has more than 3.
  EXPECT_EQ(bomb.levels.back().bombs.size(), 3u);
}

// Enemies drawn at a spawn point next to the player would hit before the level
// has even shown itself.
TEST(ShippedData, NoSpawnPointIsCloseToAPlayerStart) {
  ASSERT_EQ(shipped().errors, "");
  for (int m = kModeShooting; m <= kModeBomb; ++m) {
    const ModeContent& mode = shipped().mode(m);
    for (std::size_t l = 0; l < mode.levels.size(); ++l) {
      const Vec3 start = mode.levels[l].player.position;
      for (std::size_t s = 0; s < mode.spawnLocation.size(); ++s) {
        // Only x and z count, so a spawn point on a height gains nothing from it. An offset of 6
        // by 8 metres is exactly 10 and still passes.
        const Vec3 d = mode.spawnLocation[s].position - start;
        EXPECT_GE(std::hypot(d.x, d.z), 10.0f) << modeName(m) << " level index " << l << ", spawn point " << s;
      }
    }
  }
}

TEST(ShippedData, MapsAreOfPlayableSizeWithTheGroundAtZero) {
  ASSERT_EQ(shipped().errors, "");
  for (int m = kModeShooting; m <= kModeBomb; ++m) {
    const MapData& map = shipped().mode(m).map;
    // Finds the floor box with the largest area. Other kinds score 0, so they cannot beat a real
    // floor. In a map without floors all boxes tie and the first one is returned, which the kind
    // check below then rejects.
    const auto ground = std::max_element(map.boxes.begin(), map.boxes.end(), [](const Box& a, const Box& b) {
      return (a.kind == BoxKind::Floor ? a.size.x * a.size.z : 0) <
             (b.kind == BoxKind::Floor ? b.size.x * b.size.z : 0);
    });
    ASSERT_EQ(ground->kind, BoxKind::Floor) << modeName(m);
    // The top face is the centre plus half the height: a slab centred at -0.25 and 0.5 thick has
    // its top at 0.
    EXPECT_NEAR(ground->center.y + ground->size.y / 2, 0.0f, 1e-4f) << modeName(m);
    for (float side : {ground->size.x, ground->size.z}) {
      EXPECT_GE(side, 60.0f) << modeName(m);
      EXPECT_LE(side, 100.0f) << modeName(m);
    }
    // Solid boxes make the routes; the detail dressing them is drawn only, within what
    // a phone's frame can carry.
    const auto solid = std::count_if(map.boxes.begin(), map.boxes.end(), [](const Box& b) { return b.solid(); });
    EXPECT_GE(solid, 60) << modeName(m);
    EXPECT_LE(solid, 150) << modeName(m);
    // This limit is on all boxes, solid and detail together. With the 60 solid boxes required
    // above, at most 540 are left for detail.
    EXPECT_LE(map.boxes.size(), 600u) << modeName(m);
  }
}

// The last level of a mode never sends an easier enemy than the first; soldiers
// shoot, zombies only strike (they must reach the player).
TEST(ShippedData, EnemiesGrowNoEasierAndKeepTheirWayOfAttacking) {
  ASSERT_EQ(shipped().errors, "");
  for (const EnemyData* enemy : {&shipped().enemies.soldier, &shipped().enemies.zombie}) {
    // Level indexes start at zero, so 0 and 49 are the two ends of a run of 50. More hit points,
    // damage and speed make an enemy harder, while a shorter attack interval, a smaller aim error
    // and a quicker reaction do, hence the mixed directions below.
    const kit::EnemySettings first = enemy->atLevel(0, 50), last = enemy->atLevel(49, 50);
    EXPECT_GE(last.hitPoints, first.hitPoints);
    EXPECT_GE(last.damage, first.damage);
    EXPECT_LE(last.attackInterval, first.attackInterval);
    EXPECT_LE(last.aimErrorDegrees, first.aimErrorDegrees);
    EXPECT_LE(last.reactionTime, first.reactionTime);
    EXPECT_GE(last.walkSpeed, first.walkSpeed);
  }
  EXPECT_GT(shipped().enemies.soldier.base.shootingRange, 0);
  EXPECT_EQ(shipped().enemies.zombie.base.shootingRange, 0);
  EXPECT_GT(shipped().enemies.zombie.base.attackRange, 0);
}

// Coins: 50 a kill and 200 a win. The first weapon to buy should come within a
// few Shooting levels, and one run through Shooting mode should buy them all.
TEST(ShippedData, WeaponPricesRiseAndCanBeEarned) {
  ASSERT_EQ(shipped().errors, "");
  const auto& weapons = shipped().weapons;
  // Starts at 2 because weapon 0 takes no part in the price order: the first comparison is weapon
  // 2 against weapon 1. The sum of prices below leaves out weapon 0 too.
  for (std::size_t i = 2; i < weapons.size(); ++i) EXPECT_GT(weapons[i].price, weapons[i - 1].price) << weapons[i].key;

  const auto& levels = shipped().mode(kModeShooting).levels;
  // Adds up the first n levels, each won with every enemy killed. At 50 a kill and 200 a win, a
  // level of 4 enemies brings 400. n must not exceed the number of levels.
  auto coinsAfter = [&](std::size_t n) {
    int coins = 0;
    for (std::size_t i = 0; i < n; ++i) coins += kCoinsPerKill * levels[i].enemies + kCoinsPerWin;
    return coins;
  };
  EXPECT_LE(weapons[1].price, coinsAfter(5));
  int all = 0;
  // The sum has to fit the income of the whole mode, so raising one price or lowering enemy counts
  // can fail this even while the order of prices still holds.
  for (std::size_t i = 1; i < weapons.size(); ++i) all += weapons[i].price;
  EXPECT_LE(all, coinsAfter(levels.size()));
}

TEST(ShippedData, EveryWeaponLooksAndSoundsItsOwnAndCarriesSeveralMagazines) {
  ASSERT_EQ(shipped().errors, "");
  const auto& weapons = shipped().weapons;
  for (std::size_t i = 0; i < weapons.size(); ++i) {
    const WeaponData& a = weapons[i];
    // A magazine of 30 needs a reserve of at least 60.
    EXPECT_GE(a.reserve, 2 * a.magazine) << a.key << ": a reserve of fewer than two reloads";
    // Starting at i + 1 compares each pair once and no weapon with itself; six weapons make 15
    // pairs.
    for (std::size_t j = i + 1; j < weapons.size(); ++j) {
      const WeaponData& b = weapons[j];
      SCOPED_TRACE(a.key + " and " + b.key);
      EXPECT_FALSE(a.color == b.color) << "the same colour";
      // Two weapons may share a body or a barrel, but not both. The shot check below likewise
      // fails only when pitch and length both match.
      EXPECT_FALSE(a.model.body == b.model.body && a.model.barrel == b.model.barrel) << "the same shape";
      EXPECT_FALSE(a.shotPitch == b.shotPitch && a.shotLength == b.shotLength) << "the same shot";
    }
  }
}

TEST(DataDir, FollowsTheEnvironmentAndFallsBackToAFolderOfData) {
  const char* set = std::getenv("SP_DATA_DIR");
  ASSERT_NE(set, nullptr) << "CTest passes SP_DATA_DIR";
  // Copied because the pointer from getenv may no longer be valid once the variable is unset or
  // changed.
  const std::string saved = set;
  EXPECT_EQ(dataDir(), std::filesystem::path(saved));

  unsetenv("SP_DATA_DIR");
  const std::filesystem::path fallback = dataDir();
  // Restored before the result is checked, so later tests in the same process find the variable as
  // it was.
  setenv("SP_DATA_DIR", saved.c_str(), 1);
  // Two answers are accepted, since the result depends on where the test runs: the plain relative
  // folder, whether or not it exists, or a folder that really holds weapons.toml.
  EXPECT_TRUE(fallback == "./data" || std::filesystem::is_regular_file(fallback / "weapons.toml")) << fallback;
}

}  // namespace
}  // namespace sp::content
