// Every scene of the build, as the game builds it from data/: it loads without an
// error, its objects have distinct paths, its widgets can be drawn and pressed, and
// the level scenes carry the per-level arrays of their mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/ui/widgets.h"
#include "engine/visual.h"
#include "game/game.h"
#include "level/diffusable_bomb.h"
#include "level/game_manager.h"

namespace sp {
namespace {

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

class EveryScene : public ::testing::TestWithParam<int> {};

TEST_P(EveryScene, LoadsCleanWithDistinctPathsAndDrawableWidgets) {
  Loaded s(GetParam());
  for (const auto& e : s.engine.log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
  std::set<std::string> paths;
  s.engine.scenes().active().forEachObject([&](Object& o) {
    EXPECT_TRUE(paths.insert(o.path()).second) << "two objects at " << o.path();
    // What a person sees: a widget has its rectangle, a 3D thing its shape.
    if (o.get<Text>() || o.get<Image>() || o.get<Button>() || o.get<Toggle>() || o.get<Slider>()) {
      EXPECT_NE(o.get<RectTransform>(), nullptr) << o.path() << " has no rectangle";
    }
  });
  EXPECT_EQ(s.engine.scenes().active().name(), s.engine.scenes().buildList()[static_cast<std::size_t>(GetParam())].name);
}

INSTANTIATE_TEST_SUITE_P(Build, EveryScene, ::testing::Range(0, 6));

TEST(BuildList, StartsWithTheMainMenu) {
  Game game{GameOptions{}};
  const auto& list = game.engine().scenes().buildList();
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].name, "MainMenu");
  EXPECT_EQ(list[2].name, "Loading");
}

struct ModeCase {
  int sceneIndex;
  int mode;
};

class LevelScene : public ::testing::TestWithParam<ModeCase> {};

TEST_P(LevelScene, HoldsEveryLevelOfItsModeAndPutsNextThird) {
  const ModeCase c = GetParam();
  Loaded s(c.sceneIndex);
  GameManager* gm = GameManager::gameManager.get();
  ASSERT_NE(gm, nullptr);
  const auto levels = static_cast<std::size_t>(levelCount(c.mode));
  EXPECT_EQ(gm->playerSpawnPosition.size(), levels);
  EXPECT_EQ(gm->enemeisToSpawn.size(), levels);
  EXPECT_EQ(gm->isBombDiffuse, c.mode == kModeBomb);
  ASSERT_GE(gm->Buttons.size(), 3u);
  EXPECT_EQ(gm->Buttons[2]->name(), "NextLevelButton");
  EXPECT_NE(s.engine.activeScene().navMesh, nullptr);
  if (c.mode == kModeBomb) {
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

INSTANTIATE_TEST_SUITE_P(Modes, LevelScene,
                         ::testing::Values(ModeCase{3, kModeShooting}, ModeCase{4, kModeZombies},
                                           ModeCase{5, kModeBomb}));

TEST(LevelScene, ADamagedSelectedLevelBuildsTheNearestLevel) {
  Loaded s(3, 5000);
  GameManager* gm = GameManager::gameManager.get();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->currentLevel, 49);
  EXPECT_TRUE(s.engine.log().contains("SelectedLevel", LogLevel::Error));
}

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
  struct Case {
    const char* name;
    bool damagedFile;
    const char* text;
  };
  for (const Case& c : {Case{"a damaged file", true, "store.damaged"},
                        Case{"a file deleted before the menu's first writes", false, "store.cannot_save"}}) {
    SCOPED_TRACE(c.name);
    StoreDir dir;
    if (c.damagedFile) std::ofstream(dir.file()) << "not a saved game";
    GameOptions options;
    options.storeFile = dir.file();
    Game game(std::move(options));
    Engine& engine = game.engine();
    game.launch();
    if (!c.damagedFile) std::filesystem::remove(dir.file());
    Object* panel = nullptr;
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
  StoreDir dir;
  std::ofstream(dir.file()) << "not a saved game";
  GameOptions options;
  options.storeFile = dir.file();
  options.logEcho = LogLevel::Warning;
  testing::internal::CaptureStderr();
  {
    Game game(std::move(options));
    game.engine().log().info("an info line stays in the log");
  }
  const std::string echoed = testing::internal::GetCapturedStderr();
  EXPECT_NE(echoed.find("[error] prefs: " + dir.file().string() + " is damaged"), std::string::npos) << echoed;
  EXPECT_EQ(echoed.find("an info line"), std::string::npos) << echoed;
}

}  // namespace
}  // namespace sp
