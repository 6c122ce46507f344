// The real scenes, headless: when the player is playing, what the back key does in a
// level, and the pointer on the level's own touch controls and the level list.
#include "app/play_state.h"

#include <gtest/gtest.h>

#include "ads/sdk/ads_platform.h"
#include "app/game_host.h"
#include "app/host/pointer_router.h"
#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/ui/touch_control.h"
#include "engine/ui/widgets.h"
#include "kit/damage.h"
#include "kit/player.h"
#include "level/game_manager.h"

namespace sp::host {
namespace {

// Launches a whole headless game host for each test, steers it through menus, a level, pause and
// death, and checks how inPlay, levelBackKey and PointerRouter answer in each state. The
// constructor launches the game and steps one frame; a test then either waits out the start-up or
// jumps straight to a level with playLevel. Tests act through the engine's own objects, found by
// path, and read results back from those objects, the clock and the Input state. Much of this only
// settles as frames step, so the order of run, frame and router.update calls matters.
class PlayStateTest : public ::testing::Test {
 protected:
  PlayStateTest() : host(GameOptions{}) {
    host.game().launch();
    engine().frame(kStep);
  }
  Engine& engine() { return host.engine(); }
  void run(double seconds) { engine().run(seconds, kStep); }
  // Mode and level go into the prefs before the load, so they are already in place when the level
  // scene is built. The half second, about 30 steps, lets the scene settle before a test looks at
  // it.
  void playLevel() {
    engine().prefs().setInt(keys::SelectedMode, kModeShooting);
    engine().prefs().setInt(keys::SelectedLevel, 0);
    engine().scenes().load(levelSceneOf(kModeShooting));
    run(0.5);
  }
  // A path that finds nothing counts as not shown, just like an inactive object. The tests that
  // expect PauseMenu to be hidden have therefore first seen it shown under the same path.
  bool shown(const char* path) {
    Object* o = engine().findByPath(path);
    return o && o->activeInHierarchy();
  }
  // The pause button's interstitial suspends the game until the player closes it.
  void closeAd() { EXPECT_TRUE(host.game().ads().banners().closeInterstitial()); }
  // The path must exist, as the result of the lookup is used unchecked.
  Vec2 centreOf(const char* path) {
    const Rect r = screenRectOf(*engine().findByPath(path));
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  static constexpr double kStep = 1.0 / 60;
  sim::GameHost host;
};

TEST_F(PlayStateTest, PlayingMeansALivePlayerWithNoScreenOverTheLevel) {
  EXPECT_FALSE(inPlay(engine()));  // the start-up overlay and the menu
  // The first check is made right after launch, this wait brings the second one to the menu:
  // neither state may count as play.
  run(6.5);
  EXPECT_FALSE(inPlay(engine()));
  playLevel();
  // Fatal on failure, because the calls below need the level's game manager and player.
  ASSERT_EQ(engine().scenes().active().name(), levelSceneOf(kModeShooting));
  EXPECT_TRUE(inPlay(engine()));
  GameManager::gameManager(engine())->PauseButton();
  closeAd();
  EXPECT_FALSE(inPlay(engine()));
  GameManager::gameManager(engine())->ClosePauseMenu();
  EXPECT_TRUE(inPlay(engine()));
  auto* player = kit::findPlayer(engine())->get<kit::Player>();
  kit::Hit hit;
  // One more than what is left kills in a single hit whatever the player's health: 100 points
  // would take a hit of 101.
  hit.damage = player->hitPoints + 1;
  player->takeHit(hit);
  EXPECT_FALSE(inPlay(engine()));  // from the moment of death, before the loss screen
  run(4);
  EXPECT_TRUE(shown("DeathCanvas"));
  EXPECT_FALSE(inPlay(engine()));
}

TEST_F(PlayStateTest, TheBackKeyPausesAndResumesALevelAndNothingElse) {
  run(6.5);
  EXPECT_FALSE(levelBackKey(engine()));  // the main menu reads Escape itself
  playLevel();
  EXPECT_TRUE(levelBackKey(engine()));
  closeAd();
  EXPECT_TRUE(shown("PauseMenu"));
  // The key has to switch both the menu and the clock; a menu that closed with the time scale
  // still at 0 would leave the level frozen.
  EXPECT_EQ(engine().time().timeScale(), 0.0f);
  EXPECT_TRUE(levelBackKey(engine()));
  EXPECT_FALSE(shown("PauseMenu"));
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  run(0.1);
  auto* player = kit::findPlayer(engine())->get<kit::Player>();
  kit::Hit hit;
  hit.damage = player->hitPoints + 1;
  player->takeHit(hit);
  run(4);
  ASSERT_TRUE(shown("DeathCanvas"));
  EXPECT_FALSE(levelBackKey(engine()));  // no pausing over the loss screen
  EXPECT_FALSE(shown("PauseMenu"));
}

TEST_F(PlayStateTest, TheLevelsTouchControlsAndPauseButtonAnswerTheFinger) {
  playLevel();
  ASSERT_TRUE(inPlay(engine()));
  EXPECT_FALSE(shown("CFCanvas/Fire"));  // until the screen is touched
  EXPECT_TRUE(shown("CFCanvas/PauseKeyHint"));
  useTouchControls(engine(), true);  // as the host does at a finger's touch
  EXPECT_TRUE(shown("CFCanvas/Fire"));
  EXPECT_FALSE(shown("CFCanvas/PauseKeyHint"));
  PointerRouter router;
  Input& in = engine().input();
  router.handle(engine(), {PointerEvent::Phase::Down, 1, centreOf("CFCanvas/Fire")}, true);
  const Rect stick = screenRectOf(*engine().findByPath("CFCanvas/MoveStick"));
  router.handle(engine(), {PointerEvent::Phase::Down, 2, {stick.x + stick.w / 2, stick.y}}, true);
  router.update(engine(), true);
  EXPECT_TRUE(in.getKey(KeyCode::Mouse0));
  EXPECT_NEAR(in.move.y, 1, 1e-5f);
  router.handle(engine(), {PointerEvent::Phase::Up, 1, centreOf("CFCanvas/Fire")}, true);
  router.handle(engine(), {PointerEvent::Phase::Up, 2, {stick.x + stick.w / 2, stick.y}}, true);
  engine().frame(kStep);
  router.update(engine(), true);
  router.update(engine(), true);
  EXPECT_FALSE(in.getKey(KeyCode::Mouse0));
  EXPECT_EQ(in.move, Vec2(0, 0));

  const Vec2 pause = centreOf("CFCanvas/PauseButton");
  router.handle(engine(), {PointerEvent::Phase::Down, 3, pause}, true);
  router.handle(engine(), {PointerEvent::Phase::Up, 3, pause}, true);
  router.update(engine(), true);
  EXPECT_TRUE(shown("PauseMenu"));
  EXPECT_FALSE(in.getKey(KeyCode::Mouse0));  // a touch on the HUD's button is no shot
  // The pause menu covers the touch controls: the resume button answers instead.
  const Vec2 resume = centreOf("PauseMenu/ClosePauseMenu");
  router.handle(engine(), {PointerEvent::Phase::Down, 4, resume}, false);
  router.handle(engine(), {PointerEvent::Phase::Up, 4, resume}, false);
  EXPECT_FALSE(shown("PauseMenu"));
}

TEST_F(PlayStateTest, TheWheelScrollsTheLevelList) {
  run(6.5);
  ASSERT_TRUE(engine().findByPath("mainCanvas/playButton")->get<Button>()->press());
  run(0.1);
  ASSERT_EQ(engine().scenes().active().name(), scenes::LevelSelection);
  Object* list = nullptr;
  // Searches by name over all loaded objects, so no path is needed; if several matched, the last
  // one would be kept.
  engine().forEachLoadedObject([&](Object& o) {
    if (o.name() == "levelselectionPanel") list = &o;
  });
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->activeInHierarchy());
  const Rect r = screenRectOf(*list);
  PointerRouter router;
  // A negative wheel step moves on along the list, so the position has to leave its start at 0.
  router.wheel(engine(), {r.x + r.w / 2, r.y + r.h / 2}, {0, -2});
  EXPECT_GT(list->get<ScrollList>()->normalizedPosition().x, 0);
}

}  // namespace
}  // namespace sp::host
