// Every scene of the build, as the game builds it from data/: it loads without an
// error, its objects have distinct paths, its widgets can be drawn and pressed, and
// the level scenes carry the per-level arrays of their mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/ui/widgets.h"
#include "engine/visual.h"
#include "game/game.h"
#include "kit/enemy.h"
#include "level/diffusable_bomb.h"
#include "level/enemies_pooling.h"
#include "level/game_manager.h"
#include "tests/support/platform.h"

namespace sp {
namespace {

// Builds real games and walks their scenes by build index, checking what the data turned into.
// Loaded writes the selected mode and level to the prefs before it loads the scene, then runs
// three frames before a test looks at the result. Its engine reference is bound to the game
// declared above it, so the two members must keep that order. Index 4 selects mode 2, for example,
// while the menu scenes get mode 1. Tests of background loading, the main menu and the store drive
// a Game directly, because the steps in between matter there.
struct Loaded {
  Game game{GameOptions{}};
  Engine& engine = game.engine();
  explicit Loaded(int index, int level = 0) {
    engine.prefs().setInt(keys::SelectedMode, index >= 3 ? index - 2 : 1);
    engine.prefs().setInt(keys::SelectedLevel, level);
    engine.scenes().load(index);
    engine.runFrames(3);
  }
};

// The build list's names, for the test names.
std::string sceneName(int index) {
  // The order must match the build indices. An index past the end gives a name such as Index6
  // instead of reading outside the array.
  const char* const names[] = {scenes::MainMenu,       scenes::LevelSelection, scenes::Loading,
                               scenes::ShootingLevels, scenes::ZombiesLevels,  scenes::BombLevels};
  return index >= 0 && index < static_cast<int>(std::size(names)) ? names[index] : "Index" + std::to_string(index);
}

class EveryScene : public ::testing::TestWithParam<int> {};

TEST_P(EveryScene, LoadsCleanWithDistinctPathsAndDrawableWidgets) {
  Loaded s(GetParam());
  for (const auto& e : s.engine.log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
  std::set<std::string> paths;
  s.engine.scenes().active().forEachObject([&](Object& o) {
    // insert reports false in second when the path is already in the set, which is how a duplicate
    // is caught.
    EXPECT_TRUE(paths.insert(o.path()).second) << "two objects at " << o.path();
    // What a person sees: a widget has its rectangle, a 3D thing its shape.
    if (o.get<Text>() || o.get<Image>() || o.get<Button>() || o.get<Toggle>() || o.get<Slider>()) {
      EXPECT_NE(o.get<RectTransform>(), nullptr) << o.path() << " has no rectangle";
    }
  });
  EXPECT_EQ(s.engine.scenes().active().name(),
            s.engine.scenes().buildList()[static_cast<std::size_t>(GetParam())].name);
}

// Range leaves out its end, so this runs scenes 0 to 5, the six entries the build list must have.
INSTANTIATE_TEST_SUITE_P(Build, EveryScene, ::testing::Range(0, 6),
                         [](const auto& row) { return sceneName(row.param); });

TEST(BuildList, StartsWithTheMainMenu) {
  Game game{GameOptions{}};
  const auto& list = game.engine().scenes().buildList();
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].name, "MainMenu");
  EXPECT_EQ(list[2].name, "Loading");
}

// The weapon panel pictures each weapon as its own model, built from its parts in
// data/weapons.toml, kept out of the world and turning while it shows.
TEST(LevelSelection, EachWeaponsPictureIsItsOwnTurningModel) {
  Loaded s(1);
  const auto& weapons = s.game.content().weapons;
  // With no weapons the loop below would pass without checking anything, and WeaponModel0 would
  // not have been proved to exist before it is used.
  ASSERT_FALSE(weapons.empty());
  std::set<std::string> looks;
  for (std::size_t i = 0; i < weapons.size(); ++i) {
    SCOPED_TRACE(weapons[i].key);
    Object* picture =
        s.engine.activeScene().findByPath("WeaponCanvas/gunSelectionPanel/WeaponModel" + std::to_string(i));
    ASSERT_NE(picture, nullptr);
    const auto* view = picture->get<ModelView>();
    ASSERT_NE(view, nullptr);
    const Object* model = view->model.get();
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->activeSelf()) << "a shop's model stands in no world";
    const Object* parts = model->find("Parts");
    ASSERT_NE(parts, nullptr);
    const auto& m = weapons[i].model;
    for (const char* part : {"Body", "Grip", "Barrel"}) EXPECT_NE(parts->find(part), nullptr) << part;
    // The stock is optional: a zero in any one of its three dimensions means that no Stock part
    // may be built. Body, Grip and Barrel are required of every weapon.
    EXPECT_EQ(parts->find("Stock") != nullptr, m.stock.x > 0 && m.stock.y > 0 && m.stock.z > 0);
    EXPECT_EQ(parts->find("Body")->get<Visual>()->color, weapons[i].color);
    // The barrel and the stock: far enough back that the whole length fits.
    const float length = m.body.z + m.barrel.z + m.stock.z;
    EXPECT_GT(view->distance, length);
    // Two weapons count as the same look when both total length and the red of their colour agree,
    // so a new weapon that differs only in green or blue fails the size check below.
    looks.insert(std::to_string(length) + "/" + std::to_string(weapons[i].color.r));
  }
  EXPECT_EQ(looks.size(), weapons.size()) << "two weapons look the same";

  Object* first = s.engine.activeScene().findByPath("WeaponCanvas/gunSelectionPanel/WeaponModel0");
  s.engine.activeScene().findByPath("WeaponCanvas/gunSelectionPanel")->setActive(true);
  // The yaw is read after the panel is switched on and before the 30 frames, so the difference can
  // come only from frames run while the panel is active. The loop above has already proved that
  // this picture has a ModelView.
  const float yaw = first->get<ModelView>()->yawDegrees;
  s.engine.runFrames(30);
  EXPECT_NE(first->get<ModelView>()->yawDegrees, yaw);
}

struct ModeCase {
  int sceneIndex;
  int mode;
};

class LevelScene : public ::testing::TestWithParam<ModeCase> {};

TEST_P(LevelScene, HoldsEveryLevelOfItsModeAndPutsNextThird) {
  const ModeCase c = GetParam();
  Loaded s(c.sceneIndex);
  GameManager* gm = GameManager::gameManager(s.engine);
  ASSERT_NE(gm, nullptr);
  const auto levels = static_cast<std::size_t>(levelCount(c.mode));
  EXPECT_EQ(gm->playerSpawnPosition.size(), levels);
  EXPECT_EQ(gm->enemeisToSpawn.size(), levels);
  EXPECT_EQ(gm->isBombDiffuse, c.mode == kModeBomb);
  // This has to stop the test when it fails, because the next line reads index 2.
  ASSERT_GE(gm->Buttons.size(), 3u);
  EXPECT_EQ(gm->Buttons[2]->name(), "NextLevelButton");
  EXPECT_NE(s.engine.activeScene().navMesh, nullptr);
  if (c.mode == kModeBomb) {
    // One bomb group per level, each holding one to three bombs.
    ASSERT_EQ(gm->Bomb.size(), levels);
    for (const auto& bomb : gm->Bomb) {
      ASSERT_TRUE(bomb);
      const auto bombs = bomb->getAllInChildren<DiffusableBomb>(true);
      EXPECT_GE(bombs.size(), 1u);
      EXPECT_LE(bombs.size(), 3u);
    }
  }
  // The player and the first enemies are in the level.
  EXPECT_NE(s.engine.findWithTag("Player"), nullptr);
  EXPECT_FALSE(s.engine.findAllWithTag("Enemy").empty());
}

TEST_P(LevelScene, LoadsInTheBackgroundObjectsThenNavigationThenProps) {
  const ModeCase c = GetParam();
  // Loaded would not do here: it loads with load and runs three frames at once, while this test
  // has to see the state after each single frame.
  Game game{GameOptions{}};
  Engine& engine = game.engine();
  engine.prefs().setInt(keys::SelectedMode, c.mode);
  const auto op = engine.scenes().loadAsync(engine.scenes().buildList()[static_cast<std::size_t>(c.sceneIndex)].name);
  ASSERT_NE(op, nullptr);
  // Each frame completes one stage, so progress must read 0.3, 0.6 and 0.9 in turn. The fourth
  // frame, after the loop, finishes the operation, and only then are the scene's contents checked.
  for (float progress : {0.3f, 0.6f, 0.9f}) {
    engine.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(op->progress(), progress);
  }
  engine.frame(1.0 / 60);
  ASSERT_TRUE(op->isDone());
  EXPECT_NE(engine.activeScene().navMesh, nullptr);
  EXPECT_NE(engine.findByPath("Props"), nullptr);
  GameManager* gm = GameManager::gameManager(engine);
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->explosives);
  // The bomb array must stay empty outside bomb mode, not merely unused.
  EXPECT_EQ(gm->Bomb.size(), c.mode == kModeBomb ? static_cast<std::size_t>(levelCount(c.mode)) : 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, LevelScene,
                         ::testing::Values(ModeCase{3, kModeShooting}, ModeCase{4, kModeZombies},
                                           ModeCase{5, kModeBomb}),
                         [](const auto& row) { return sceneName(row.param.sceneIndex); });

// The enemy of a level as built from data/enemies.toml, pinned to the last digit: a
// change here is a change of the game's balance.
struct EnemyCase {
  // Scene index and mode must agree, since Loaded derives the mode from the index: 3 gives
  // soldiers, 4 zombies and 5 soldiers again.
  int sceneIndex;
  int level;
  kit::EnemyKind kind;
  float hitPoints, damage, attackInterval, aimErrorDegrees, reactionTime, walkSpeed;
};

class LevelEnemy : public ::testing::TestWithParam<EnemyCase> {};

TEST_P(LevelEnemy, IsTheKindOfItsModeAsHardAsItsLevel) {
  const EnemyCase& c = GetParam();
  Loaded s(c.sceneIndex, c.level);
  const EnemiesPooling* pool = EnemiesPooling::instance(s.engine);
  ASSERT_TRUE(pool);
  // back() on an empty pool would be undefined, so the test must stop here in that case.
  ASSERT_FALSE(pool->pooledObjects.empty());
  const kit::Enemy* enemy = pool->pooledObjects.back()->get<kit::Enemy>();
  ASSERT_NE(enemy, nullptr);
  const kit::EnemySettings& e = enemy->settings;
  const bool zombie = c.kind == kit::EnemyKind::Zombie;
  EXPECT_EQ(e.kind, c.kind);
  // These are exact comparisons of floats. They hold because the expected values are written with
  // up to nine significant digits, enough to give back the same 32-bit float.
  EXPECT_EQ(e.hitPoints, c.hitPoints);
  EXPECT_EQ(e.damage, c.damage);
  EXPECT_EQ(e.attackInterval, c.attackInterval);
  EXPECT_EQ(e.aimErrorDegrees, c.aimErrorDegrees);
  EXPECT_EQ(e.reactionTime, c.reactionTime);
  EXPECT_EQ(e.walkSpeed, c.walkSpeed);
  // Neither kind grows in these.
  EXPECT_EQ(e.shootingRange, zombie ? 0 : 30);
  EXPECT_EQ(e.attackRange, zombie ? 1.9f : 0);
  EXPECT_EQ(e.movingTargetErrorDegrees, 4);
  EXPECT_EQ(e.longRangeErrorDegrees, 2);
  EXPECT_EQ(e.flinchErrorDegrees, 3);
  EXPECT_EQ(e.flinchSeconds, 0.5f);
  EXPECT_EQ(e.sightRange, 80);
  EXPECT_EQ(e.headMultiplier, 2.5f);
  EXPECT_FALSE(e.bodyStays);
  EXPECT_EQ(e.bodyRemoveAfter, 5);
}

// The rows fit growth in a straight line over a mode's levels. Soldier hit points are 100 + 15 *
// 17/49 = 105.204 for level 17 of scene 3, but 100 + 15 * 11/19 = 108.684 for level 11 of scene 5,
// so the bomb levels climb faster. Changing the number of levels in a mode would therefore shift
// its middle rows too.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelEnemy,
    ::testing::Values(
        EnemyCase{3, 0, kit::EnemyKind::Soldier, 100, 6, 0.99000001f, 3.60000014f, 0.75f, 3},
        EnemyCase{3, 17, kit::EnemyKind::Soldier, 105.204079f, 6, 0.974387705f, 3.49591875f, 0.723979592f, 3.10408163f},
        EnemyCase{4, 30, kit::EnemyKind::Zombie, 171.428574f, 12.7346935f, 1.07530618f, 3.04897976f, 0.239387766f,
                  3.65714264f},
        EnemyCase{4, 49, kit::EnemyKind::Zombie, 204, 13.2000008f, 0.990000069f, 2.70000005f, 0.20099999f, 4.19999981f},
        EnemyCase{5, 11, kit::EnemyKind::Soldier, 108.684204f, 6, 0.963947356f, 3.42631602f, 0.70657897f, 3.17368412f}),
    [](const ::testing::TestParamInfo<EnemyCase>& row) {
      return "Scene" + std::to_string(row.param.sceneIndex) + "Level" + std::to_string(row.param.level);
    });

TEST(LevelScene, ADamagedSelectedLevelBuildsTheNearestLevel) {
  // Levels count from 0, so 5000 is brought down to 49, the last one. The player still gets a
  // level, and the log names the damaged key.
  Loaded s(3, 5000);
  GameManager* gm = GameManager::gameManager(s.engine);
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->currentLevel, 49);
  EXPECT_TRUE(s.engine.log().contains("SelectedLevel", LogLevel::Error));
}

// A folder for one store file that lasts as long as the object. The process id in its name keeps
// test processes running side by side apart, but two StoreDirs alive in one process would share
// the folder. The constructor clears whatever an earlier run left behind. Copying is deleted
// because a copy's destructor would remove the folder under the original.
class StoreDir {
 public:
  StoreDir() : path_(std::filesystem::temp_directory_path() / ("sp_menu_store_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~StoreDir() { std::filesystem::remove_all(path_); }
  StoreDir(const StoreDir&) = delete;
  StoreDir& operator=(const StoreDir&) = delete;
  std::filesystem::path file() const { return path_ / "prefs.db"; }

 private:
  std::filesystem::path path_;
};

// What the main menu says about the saved game, in the game's texts, once per trouble;
// a store the game could not save to is found out by the menu's own first writes.
TEST(MainMenu, TellsThePlayerOnceWhatBecameOfTheSavedGame) {
  if (!testing_support::kHasStoreFiles) GTEST_SKIP() << "the web game keeps no store files";
  struct Case {
    const char* name;
    bool damagedFile;
    const char* text;
  };
  for (const Case& c : {Case{"a damaged file", true, "store.damaged"},
                        Case{"a file deleted before the menu's first writes", false, "store.cannot_save"}}) {
    SCOPED_TRACE(c.name);
    StoreDir dir;
    // The damage must be on disk before the Game is built, since that is when the store is opened.
    if (c.damagedFile) std::ofstream(dir.file()) << "not a saved game";
    GameOptions options;
    options.storeFile = dir.file();
    Game game(std::move(options));
    Engine& engine = game.engine();
    game.launch();
    // Removed after launch but before the first frame runs, so the store opens well and the
    // trouble appears only when the menu writes.
    if (!c.damagedFile) std::filesystem::remove(dir.file());
    Object* panel = nullptr;
    // The first visit reads the notice, closes it and restarts through the menu's own button. The
    // second only looks the panel up again and leaves the loop, so the check after it judges the
    // new visit's panel.
    for (int visit = 0; visit < 2; ++visit) {
      engine.run(6.3);
      ASSERT_EQ(engine.activeScene().name(), "MainMenu");
      ASSERT_TRUE(engine.findByPath("mainCanvas"));
      panel = engine.activeScene().findByPath("StoreNoticeCanvas/noticePanel");
      ASSERT_NE(panel, nullptr);
      if (visit == 1) break;
      ASSERT_TRUE(panel->activeInHierarchy());
      EXPECT_EQ(panel->find("noticeText")->get<Text>()->text, game.content().text(c.text));
      // Not modal: the menu's buttons keep working behind it.
      EXPECT_TRUE(engine.findByPath("mainCanvas")->get<CanvasGroup>()->interactable);
      ASSERT_TRUE(panel->find("closeNotice")->get<Button>()->press());
      EXPECT_FALSE(panel->activeInHierarchy());
      ASSERT_TRUE(engine.findByPath("mainCanvas/RestartGameButton")->get<Button>()->press());
      engine.frame(1.0 / 60);
    }
    EXPECT_FALSE(panel->activeInHierarchy()) << "told again on the next visit";
  }
}

// The hosts echo warnings and errors: what opening the store found reaches stderr too,
// though the game's log did not exist yet when it was found.
TEST(GameLog, WhatOpeningTheStoreFoundIsEchoed) {
  if (!testing_support::kHasStoreFiles) GTEST_SKIP() << "the web game keeps no store files";
  StoreDir dir;
  std::ofstream(dir.file()) << "not a saved game";
  GameOptions options;
  options.storeFile = dir.file();
  options.logEcho = LogLevel::Warning;
  // Capture starts before the Game is built, because the message about the store comes out during
  // construction. The inner block then destroys the game before the captured text is read.
  testing::internal::CaptureStderr();
  {
    Game game(std::move(options));
    game.engine().log().info("an info line stays in the log");
  }
  const std::string echoed = testing::internal::GetCapturedStderr();
  EXPECT_NE(echoed.find("[error] prefs: " + dir.file().string() + " is damaged"), std::string::npos) << echoed;
  // Info is below the Warning threshold set in logEcho, so the line must not reach stderr.
  EXPECT_EQ(echoed.find("an info line"), std::string::npos) << echoed;
}

}  // namespace
}  // namespace sp
