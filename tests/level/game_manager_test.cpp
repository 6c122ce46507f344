// The level controller: scene start, deaths, win and loss screens, coins, pause,
// navigation, and the ads it asks for, in small level scenes driven frame by frame.
#include "level/game_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/numbering.h"
#include "core/saved_state.h"
#include "kit/enemy.h"
#include "kit/player_rig.h"
#include "kit/player_weapons.h"
#include "kit/weapon.h"
#include "level/game_time_controller.h"
#include "level_scene.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

using test::LevelOptions;
using test::LevelScene;
using Strings = std::vector<std::string>;

const char* const kWin = "Canvas/WinCanvas";
const char* const kDeath = "Canvas/DeathCanvas";

// Holds one entry for each level index from 0 to 49, so whichever of those levels a test selects,
// a single kill brings the enemy count to 0 and starts what follows the last death.
LevelOptions oneEnemyEach() {
  LevelOptions o;
  o.enemies.assign(50, 1);
  return o;
}

// All keys are written before load() because the controller reads them while the level starts. The
// Reward of 350 and the time scale of 0 are leftovers which that start has to clear: at a time
// scale of 0 no game time passes, so none of the level's timed steps would come.
TEST(GameManagerStart, PreparesTheStoredLevel) {
  LevelOptions o;
  o.enemies[4] = 5;
  LevelScene level(o);
  level.setKey(keys::SelectedMode, 1);
  level.setKey(keys::SelectedLevel, 4);
  level.setKey(keys::SavedLevel, 7);
  level.setKey(keys::ZombiesSavedLevel, 2);
  level.setKey(keys::BombSavedLevel, 3);
  level.setKey(keys::Reward, 350);      // left over from the last level
  level.engine.time().setTimeScale(0);  // the last scene was paused
  level.load();

  GameManager& gm = level.gm();
  EXPECT_FLOAT_EQ(level.engine.time().timeScale(), 1.0f);
  EXPECT_EQ(level.key(keys::Reward), 0);
  EXPECT_EQ(gm.totalHeadshots, 0);
  EXPECT_EQ(gm.currentLevel, 4);
  EXPECT_EQ(gm.selectedMode, 1);
  EXPECT_EQ(gm.shootingSavedLevel, 7);
  EXPECT_EQ(gm.ZombiesSavedLevel, 2);
  EXPECT_EQ(gm.BombSavedLevel, 3);
  Object* player = level.engine.findWithTag("Player");
  ASSERT_NE(player, nullptr);
  // The scene's start point n stands at (n, 0, 5), so the player's x tells which index was used,
  // here 4 for level 4.
  EXPECT_EQ(player->transform().position(), (Vec3{4, 0, 5}));
  EXPECT_TRUE(level.open("Canvas/CFCanvas"));
  EXPECT_EQ(level.activeEnemies(), 3) << "the pool's limit of 3 out of 5";
  // The pool holds all five enemies of the level from the start although three are active. The
  // label shows the level's total of 5, not the number in play.
  EXPECT_EQ(EnemiesPooling::instance(level.engine)->pooledObjects.size(), 5u);
  EXPECT_EQ(level.text("Canvas/enemiesLeftText").text, "5");
  ASSERT_EQ(level.engine.audio().history().size(), 1u);
  EXPECT_EQ(level.engine.audio().history()[0].clip, "start");
  EXPECT_EQ(level.engine.audio().history()[0].source, "GameManager");
  EXPECT_TRUE(level.open("explosives"));
  EXPECT_FALSE(level.open(kWin));
  EXPECT_FALSE(level.open(kDeath));
}

// Here saved is the mode's progress value in the store before the level loads, and savedAfter is
// the value expected once the win screen is open.
struct ProgressCase {
  int mode, level, saved;
  int savedAfter;
};

class ThreeEnemyWin : public testing::TestWithParam<ProgressCase> {};

TEST_P(ThreeEnemyWin, CountsDownAndOpensTheWinScreenTwoSecondsAfterTheLastDeath) {
  const ProgressCase& c = GetParam();
  LevelScene level;
  level.setKey(keys::SelectedMode, c.mode);
  level.setKey(keys::SelectedLevel, c.level);
  // Each mode keeps its progress under its own key, so the same test body covers the three modes
  // by asking for the key instead of naming one.
  const std::string_view progress = progressKey(c.mode);
  level.setKey(progress, c.saved);
  level.load();
  // The first entry is read before any kill, so the list checks the starting count as well as the
  // three steps down from it.
  Strings shown{level.text("Canvas/enemiesLeftText").text};
  for (int i = 0; i < 3; ++i) {
    level.advance(0.5);
    level.kill();
    shown.push_back(level.text("Canvas/enemiesLeftText").text);
  }
  EXPECT_EQ(shown, (Strings{"3", "2", "1", "0"}));
  // A frame lasts 0.01 s here, so 200 frames are the 2 s between the last death and the win
  // screen. The half seconds between the earlier kills do not count towards that wait.
  EXPECT_EQ(level.framesUntil([&] { return level.open(kWin); }), 200);
  EXPECT_EQ(level.key(progress), c.savedAfter);
  EXPECT_EQ(level.gm().CFCanvas->sortingOrder, -1);
  EXPECT_EQ(level.engine.audio().playCount("win"), 1u);
  EXPECT_FLOAT_EQ(level.engine.audio().history().back().volume, 1.0f);
}

// Progress moves when the level just won equals the saved value: level 4 with 4 saved gives 5,
// while level 4 with 9 saved leaves 9. At the cap, 49 stays 49 and in mode 3 19 stays 19. A
// negative value counts as 0, so winning level 0 over -7 stores 1. Winning level 1 over -1 matches
// nothing, and the -1 stays in the store because reading it as 0 does not write it back.
INSTANTIATE_TEST_SUITE_P(Progress, ThreeEnemyWin,
                         testing::Values(ProgressCase{1, 4, 4, 5},     // the newest level unlocks the next
                                         ProgressCase{1, 4, 9, 9},     // a replayed older one changes nothing
                                         ProgressCase{2, 0, 0, 1},     //
                                         ProgressCase{3, 7, 7, 8},     //
                                         ProgressCase{1, 49, 49, 49},  // the cap
                                         ProgressCase{3, 19, 19, 19},
                                         ProgressCase{1, 0, -1, 1},  // a damaged store: below 0 reads as 0
                                         ProgressCase{2, 0, -7, 1},  //
                                         ProgressCase{3, 0, -2147483647 - 1, 1}, ProgressCase{1, 1, -1, -1}),
                         [](const auto& row) {
                           // The saved value has to be part of the name: the first two rows share
                           // mode 1 and level 4, and GoogleTest needs a different name for each
                           // row.
                           return testing_support::rowName("Mode", row.param.mode, "Level", row.param.level, "Saved",
                                                           row.param.saved);
                         });

struct UnlockCase {
  int mode, level;
  bool unlocks;
};

class ZombiesUnlock : public testing::TestWithParam<UnlockCase> {};

// The unlock depends on the level index and not on the mode. Modes 1 and 3 are tried at 9, 10 and
// 11, so a comparison with "at least" or "at most" would fail a row. Mode 0, which saves no
// progress, unlocks at index 10 too.
TEST_P(ZombiesUnlock, OnlyTheLevelWithIndexTenOpensZombiesMode) {
  const UnlockCase& c = GetParam();
  LevelScene level(oneEnemyEach());
  level.setKey(keys::SelectedMode, c.mode);
  level.setKey(keys::SelectedLevel, c.level);
  level.load();
  level.kill();
  level.advance(2.0);
  ASSERT_TRUE(level.open(kWin));
  EXPECT_EQ(level.key(keys::ZombieModeState), c.unlocks ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ZombiesUnlock,
                         testing::Values(UnlockCase{1, 9, false}, UnlockCase{1, 10, true}, UnlockCase{1, 11, false},
                                         UnlockCase{2, 10, true}, UnlockCase{3, 9, false}, UnlockCase{3, 10, true},
                                         UnlockCase{3, 11, false}, UnlockCase{0, 10, true}),
                         [](const auto& row) {
                           return testing_support::rowName("Mode", row.param.mode, "Level", row.param.level);
                         });

struct LastLevelCase {
  int mode, level;
  bool last;
};

class WinButtons : public testing::TestWithParam<LastLevelCase> {};

TEST_P(WinButtons, TheLastLevelOfAModeShowsTwoButtonsAndTheFinalBanner) {
  const LastLevelCase& c = GetParam();
  LevelScene level(oneEnemyEach());
  level.setKey(keys::SelectedMode, c.mode);
  level.setKey(keys::SelectedLevel, c.level);
  level.load();
  level.kill();
  // Win at 2.0, letters from 3.0, a count-up of 250 from 3.8 to 4.55, headshots at
  // 5.08, the first button at 5.58.
  level.advance(5.57);
  // The 250 is 50 for the kill plus 200 for the win. Eight letters at 0.1 s lead from 3.0 s to 3.8
  // s, and 25 steps of 10 at 0.03 s take 0.75 s more, up to 4.55 s. Changing the pay, the label or
  // the step therefore moves the first button away from 5.58 s, and the two checks around that
  // frame fail.
  EXPECT_TRUE(level.buttonsShown().empty());
  level.advance(0.01);
  EXPECT_EQ(level.buttonsShown(), (Strings{"Buttons0"}));
  level.advance(0.3);
  EXPECT_EQ(level.buttonsShown(), (Strings{"Buttons0", "Buttons1"}));
  // The final banner must be there together with the second button, and it is checked again a
  // second later, when the third button has either come or been left out for good.
  EXPECT_EQ(level.open("Canvas/lastLevelCanvas"), c.last);
  level.advance(1.0);
  EXPECT_EQ(level.buttonsShown(),
            c.last ? (Strings{"Buttons0", "Buttons1"}) : (Strings{"Buttons0", "Buttons1", "Buttons2"}));
  EXPECT_EQ(level.open("Canvas/lastLevelCanvas"), c.last);
  EXPECT_EQ(level.gm().isLastLevel, c.last);
}

// The last index is 49 in modes 0, 1 and 2, and 19 in mode 3. The match is exact: level 49 in mode
// 3 lies beyond that mode's end and still counts as an ordinary level with three buttons. Level 19
// in mode 1 shows that the shorter limit belongs to mode 3.
INSTANTIATE_TEST_SUITE_P(Modes, WinButtons,
                         testing::Values(LastLevelCase{1, 49, true}, LastLevelCase{2, 49, true},
                                         LastLevelCase{3, 19, true}, LastLevelCase{0, 49, true},
                                         LastLevelCase{3, 49, false}, LastLevelCase{1, 19, false},
                                         LastLevelCase{2, 48, false}),
                         [](const auto& row) {
                           return testing_support::rowName("Mode", row.param.mode, "Level", row.param.level);
                         });

// The kit reports a death, then the body's removal countdown: the kill's coins come
// with the latter, into both totals, and stop at the top of the store value.
TEST(GameManagerKills, ABodysRemovalPaysFiftyToCoinsAndReward) {
  // The first pair is written to the store before the events, and the second pair is expected
  // after the body's removal.
  struct Case {
    const char* name;
    int coins, reward;
    int coinsAfter, rewardAfter;
  };
  // In the last row 2147483600 plus 50 would pass the largest int, 2147483647, so the coins stop
  // there. The reward already stands at that value and must stay instead of wrapping to a negative
  // number.
  for (const Case& c : {Case{"a fresh level", 120, 0, 170, 50}, Case{"after a kill", 170, 50, 220, 100},
                        Case{"near the top", 2147483600, 2147483647, 2147483647, 2147483647}}) {
    SCOPED_TRACE(c.name);
    LevelScene level(oneEnemyEach());
    level.load();
    // The values go in after load() because the level's start sets Reward to 0 and would wipe out
    // the row's number.
    level.setKey(keys::PlayerCoins, c.coins);
    level.setKey(keys::Reward, c.reward);
    kit::LevelEvents* events = kit::levelEvents(level.engine);
    // The kit reaches the controller through this lookup, so the events below take the route they
    // take in play. With another receiver the checks on the keys would say nothing about the
    // controller.
    ASSERT_EQ(events, &level.gm());
    events->onEnemyDead();
    EXPECT_EQ(level.key(keys::PlayerCoins), c.coins) << "the death alone pays nothing";
    events->onBodyRemovalStarted();
    EXPECT_EQ(level.key(keys::PlayerCoins), c.coinsAfter);
    EXPECT_EQ(level.key(keys::Reward), c.rewardAfter);
  }
}

// Four kills at 50 put 200 into both the coins and the stored Reward as the bodies go. The win
// adds 200 more when its screen opens, 2 s after the last death, which makes 400.
TEST(GameManagerWin, FourKillsPayFourHundredAndTheWinScreenCountsThemUp) {
  LevelOptions o;
  o.enemies.assign(50, 4);
  LevelScene level(o);
  level.setKey(keys::SelectedMode, 1);
  level.load();
  for (int i = 0; i < 4; ++i) level.kill();
  kit::levelEvents(level.engine)->addHeadshot();
  kit::levelEvents(level.engine)->addHeadshot();
  EXPECT_EQ(level.key(keys::PlayerCoins), 200);
  level.advance(2.0);
  ASSERT_TRUE(level.open(kWin));
  EXPECT_EQ(level.key(keys::PlayerCoins), 400);
  // The win's 200 goes to the coins and to the controller's own reward, which the screen counts
  // up. The stored Reward keeps the 200 from the kills.
  EXPECT_EQ(level.key(keys::Reward), 200);
  EXPECT_EQ(level.gm().reward, 400);
  // The label types from 3.0 s, one letter every 0.1 s.
  EXPECT_EQ(level.watch("Canvas/WinCanvas/rewardText", 1.0), (Strings{""}));
  EXPECT_EQ(level.watch("Canvas/WinCanvas/rewardText", 0.8),
            (Strings{"R", "Re", "Rew", "Rewa", "Rewar", "Reward", "Reward:", "Reward: "}));
  // The count-up begins 0.8 s after the first letter, in steps of 10 every 0.03 s.
  Strings count;
  // Counting from 0 to 400 in tens gives 41 texts. The last one appears 40 steps of 0.03 s, or 1.2
  // s, after the first, so the 1.25 s watched below is long enough to see them all.
  for (int i = 0; i <= 400; i += 10) count.push_back(std::to_string(i));
  EXPECT_EQ(level.text("Canvas/WinCanvas/coinsColl").text, "0") << "in the step after the last letter";
  EXPECT_EQ(level.watch("Canvas/WinCanvas/coinsColl", 1.25), count);
  level.advance(0.6);
  EXPECT_EQ(level.text("Canvas/WinCanvas/headshotsText").text, "Headshots: 2");
  // Lets the rest of the sequence run, so that a second payment at the end of the count-up would
  // show in the coins.
  level.advance(2.0);
  EXPECT_EQ(level.key(keys::PlayerCoins), 400) << "credited once";
}

TEST(GameManagerWin, TheWinsCoinsStopAtTheTopOfTheStoreValue) {
  LevelScene level(oneEnemyEach());
  level.setKey(keys::SelectedMode, 1);
  level.load();
  level.kill();
  // Both totals are written between the kill and the win, so the win's 200 is the one addition
  // that can take them past the top. For the reward, 2147483500 plus 200 would be 2147483700,
  // which is 53 above the largest int.
  level.setKey(keys::PlayerCoins, 2147483600);
  level.setKey(keys::Reward, 2147483500);
  level.advance(2.0);
  ASSERT_TRUE(level.open(kWin));
  EXPECT_EQ(level.key(keys::PlayerCoins), 2147483647);
  EXPECT_EQ(level.gm().reward, 2147483647);
}

TEST(GameManagerWin, AnEmptyStatementStartsTheCountRightAfterTheFirstSecond) {
  LevelOptions o = oneEnemyEach();
  o.statement = "";
  LevelScene level(o);
  level.load();
  level.kill();
  level.advance(2.0);
  // The 100 frames run from the win screen at 2.0 s, so the count starts at 3.0 s, where the first
  // letter would otherwise be typed, and not at 3.8 s as it does after the eight letters of the
  // usual label.
  EXPECT_EQ(level.framesUntil([&] { return level.text("Canvas/WinCanvas/coinsColl").text == "0"; }), 100);
  EXPECT_EQ(level.text("Canvas/WinCanvas/rewardText").text, "");
}

// The win sequence starts on each death that leaves the count at 0 or below, but the screen, its
// pay, its sound and its label belong to the first run. The small banner is what makes the second
// run visible.
TEST(GameManagerWin, AKillAfterZeroRestartsTheSequenceButOpensNoSecondScreen) {
  LevelOptions o = oneEnemyEach();
  o.ads = true;
  LevelScene level(o);
  level.setKey(keys::SelectedMode, 1);
  level.load();
  level.kill();
  level.advance(2.0);
  ASSERT_TRUE(level.open(kWin));
  // Taken after the win has been paid, so the later comparison leaves room for the 50 of the extra
  // kill and nothing else.
  const int coins = level.key(keys::PlayerCoins);
  level.advance(3.0);
  // The first sequence has already hidden this banner. It is shown again here because otherwise
  // the check after the kill would pass without a second sequence.
  AdManager::instance(level.engine)->ShowSmallBanner();
  level.kill();  // an enemy that did not come from the pool
  EXPECT_EQ(level.text("Canvas/enemiesLeftText").text, "-1");
  EXPECT_FALSE(level.smallBanner()->isVisible()) << "the restarted sequence hides the small banner again";
  level.advance(3.0);
  EXPECT_EQ(level.key(keys::PlayerCoins), coins + 50) << "only the kill's own coins";
  EXPECT_EQ(level.key(keys::SavedLevel), 1);
  EXPECT_EQ(level.engine.audio().playCount("win"), 1u);
  EXPECT_EQ(level.text("Canvas/WinCanvas/rewardText").text, "Reward: ") << "typed once";
}

// The steps count from the last death: the small banner goes at once, the success banner comes at
// 2.5 s and the interstitial at 4.5 s. Each timed step is checked one frame before it is due and
// again on its frame, so a shift of 0.01 s fails.
TEST(GameManagerAds, TheWinSequenceHidesTheBannerShowsSuccessThenAnInterstitial) {
  LevelOptions o = oneEnemyEach();
  o.ads = true;
  LevelScene level(o);
  level.load();
  ASSERT_TRUE(level.smallBanner()->isVisible());
  level.kill();
  EXPECT_FALSE(level.smallBanner()->isVisible());
  level.advance(2.49);
  EXPECT_FALSE(level.successBanner()->isVisible());
  level.advance(0.01);
  EXPECT_TRUE(level.successBanner()->isVisible());
  EXPECT_EQ(level.successBanner()->position(), sdk::AdPosition::TopLeft);
  level.advance(1.99);
  EXPECT_FALSE(level.interstitialOpen());
  level.advance(0.01);
  EXPECT_TRUE(level.interstitialOpen());
  ASSERT_TRUE(level.banners().closeInterstitial());  // the game waits under it
  // Leaving the level hides the success banner and brings the small one back.
  level.gm().NextLevelButton();
  // The button asks for the scene change, and the next frame carries it out. The banners are
  // therefore checked after that frame.
  level.frames(1);
  EXPECT_EQ(level.engine.activeScene().name(), "Loading");
  EXPECT_FALSE(level.successBanner()->isVisible());
  EXPECT_TRUE(level.smallBanner()->isVisible());
}

// The death takes back the win but not the sequence that was started for it. At 2.0 s the screen,
// the progress, the pay and the sound are skipped, while the ads still come at 2.5 s and 4.5 s.
TEST(GameManagerLoss, ALossDuringTheWinPendingSecondsKeepsTheWinScreenClosed) {
  LevelOptions o = oneEnemyEach();
  o.ads = true;
  LevelScene level(o);
  level.setKey(keys::SelectedMode, 1);
  level.load();
  level.kill();
  // Read after the kill, so its 50 is already included and the equality below shows that the win's
  // 200 was not paid.
  const int coins = level.key(keys::PlayerCoins);
  level.advance(1.0);
  kit::levelEvents(level.engine)->onPlayerDead("Player Died!");
  EXPECT_TRUE(level.open(kDeath));
  EXPECT_EQ(level.text("Canvas/DeathCanvas/messageBox").text, "Player Died!");
  level.advance(1.5);
  EXPECT_FALSE(level.open(kWin));
  EXPECT_TRUE(level.successBanner()->isVisible()) << "the ad steps still run";
  level.advance(2.0);
  EXPECT_TRUE(level.interstitialOpen());
  EXPECT_EQ(level.key(keys::SavedLevel), 0);
  EXPECT_EQ(level.key(keys::PlayerCoins), coins);
  EXPECT_EQ(level.engine.audio().playCount("win"), 0u);
}

TEST(GameManagerLoss, EnemiesInPlayStopShootingAndAttacking) {
  LevelOptions o;
  o.enemies.assign(50, 5);
  kit::EnemySettings biter;
  // Gives the enemies an attack range that is not 0. Without it, an enemy the loss had skipped
  // could look the same as one it had disarmed.
  biter.attackRange = 1.9f;
  o.enemy = kit::enemyTemplate(biter);
  LevelScene level(o);
  level.load();
  const auto& pooled = EnemiesPooling::instance(level.engine)->pooledObjects;
  ASSERT_EQ(pooled.size(), 5u);
  level.gm().onPlayerDead("Player Died!");
  for (std::size_t i = 0; i < pooled.size(); ++i) {
    const kit::Enemy* enemy = pooled[i]->get<kit::Enemy>();
    // The pool's limit of three puts the enemies with index 0, 1 and 2 in play. The loss sets both
    // of their ranges to 0, while 3 and 4, still waiting in the pool, keep their settings.
    const bool inPlay = i < 3;
    EXPECT_EQ(enemy->settings.shootingRange == 0 && enemy->settings.attackRange == 0, inPlay) << "enemy " << i;
  }
  EXPECT_EQ(level.text("Canvas/DeathCanvas/messageBox").text, "Player Died!");
}

// The two results exclude each other in one direction: a loss keeps a pending win closed, but a
// win screen that is already open does not stop a later loss, and both canvases are then open.
TEST(GameManagerLoss, ALossAfterTheWinScreenStillOpensTheLossScreen) {
  LevelScene level(oneEnemyEach());
  level.load();
  level.kill();
  level.advance(2.5);
  ASSERT_TRUE(level.open(kWin));
  level.gm().onPlayerDead("Player Died!");
  EXPECT_TRUE(level.open(kDeath));
  EXPECT_TRUE(level.open(kWin));
}

struct LossSoundCase {
  double after;  // seconds after the start; the start sound lasts 0.5 s
  bool played;
};

class LossScreen : public testing::TestWithParam<LossSoundCase> {};

// The sound of the loss is left out while the start sound is still running. At 0.2 s the 0.5 s
// start sound has not ended and nothing is played, while at 1.0 s it has. The buttons come in
// either case, the first after 2 s and the second 0.7 s later.
TEST_P(LossScreen, ShowsTheCauseThenItsButtonsOneAfterAnother) {
  LevelScene level;
  level.load();
  level.advance(GetParam().after);
  level.gm().ActivateLooseCanvas("Time Out!");
  EXPECT_TRUE(level.open(kDeath));
  EXPECT_EQ(level.text("Canvas/DeathCanvas/messageBox").text, "Time Out!");
  EXPECT_EQ(level.gm().CFCanvas->sortingOrder, -1);
  EXPECT_EQ(level.engine.audio().playCount("loose"), GetParam().played ? 1u : 0u);
  EXPECT_EQ(level.framesUntil([&] { return level.open("Canvas/DeathCanvas/DeadButtons0"); }), 200);
  EXPECT_FALSE(level.open("Canvas/DeathCanvas/DeadButtons1"));
  EXPECT_EQ(level.framesUntil([&] { return level.open("Canvas/DeathCanvas/DeadButtons1"); }), 70);
}

INSTANTIATE_TEST_SUITE_P(StartSound, LossScreen, testing::Values(LossSoundCase{0.2, false}, LossSoundCase{1.0, true}),
                         [](const auto& row) { return testing_support::rowName("After", row.param.after, "s"); });

TEST(GameManagerPause, PressingPauseTwiceRestartsTimeWhileTheMenuStaysOpen) {
  LevelOptions o = oneEnemyEach();
  o.ads = true;
  LevelScene level(o);
  level.setKey(keys::AutoShootState, 1);
  level.setKey(keys::SoundState, 0);
  level.load();
  GameManager& gm = level.gm();
  // Sets the toggle against the stored 0, so the check after the pause shows that opening the menu
  // copies the key into the toggle. Doing it without notification keeps the toggle's handler from
  // writing the key.
  gm.soundToggle->setIsOnWithoutNotify(true);
  level.kill();  // a win pending: it must wait while the game is stopped
  gm.PauseButton();
  EXPECT_TRUE(level.interstitialOpen());
  ASSERT_TRUE(level.banners().closeInterstitial());  // the game waits under it
  EXPECT_TRUE(level.open("Canvas/PauseMenu"));
  EXPECT_EQ(gm.CFCanvas->sortingOrder, -1);
  EXPECT_TRUE(gm.autoShootToggle->isOn());
  EXPECT_FALSE(gm.soundToggle->isOn());
  level.advance(0.01);
  EXPECT_FLOAT_EQ(level.engine.time().timeScale(), 0.0f);
  // Ten seconds of frames would be far more than the win's 2 s, but at a time scale of 0 they do
  // not move the pending sequence.
  level.advance(10.0);
  EXPECT_FALSE(level.open(kWin)) << "no game time passes";
  // The button switches the time scale and leaves the menu alone, so the second press sets time
  // going behind the open menu. The pending win then needs its 2 s of game time.
  gm.PauseButton();
  EXPECT_FLOAT_EQ(level.engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(level.open("Canvas/PauseMenu"));
  ASSERT_TRUE(level.banners().closeInterstitial());  // the second one, the other kind
  level.advance(2.0);
  EXPECT_TRUE(level.open(kWin));
  gm.PauseButton();
  // The third press has stopped time again, so the checks below show that closing the menu
  // restarts it and also puts the canvas back to sorting order 1.
  gm.ClosePauseMenu();
  EXPECT_FALSE(level.open("Canvas/PauseMenu"));
  EXPECT_EQ(gm.CFCanvas->sortingOrder, 1);
  EXPECT_FLOAT_EQ(level.engine.time().timeScale(), 1.0f);
}

// The pause lives in the engine's time scale, which another component can set. With
// GameTimeController in the scene the scale is back at 1 a frame later, while the menu stays open.
TEST(GameManagerPause, ATimeScaleHolderInTheSceneUndoesThePauseNextFrame) {
  LevelOptions o;
  o.extra = [](Scene& s, GameManager&) { s.createObject("GameTimeController").add<GameTimeController>(); };
  LevelScene level(o);
  level.load();
  level.gm().PauseButton();
  level.frames(1);
  EXPECT_FLOAT_EQ(level.engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(level.open("Canvas/PauseMenu"));
}

// The kit's player rig with three weapons, as the level creates it.
LevelOptions withRig() {
  LevelOptions o;
  o.extra = [](Scene&, GameManager& gm) {
    kit::PlayerSettings rig;
    // Three weapons make 0 to 2 the valid values of SelectedWeapon. The kit's slot number is one
    // higher, so the sniper, index 2, is in slot 3.
    for (const char* key : {"pistol", "rifle", "sniper"})
      rig.weapons.push_back({.name = key, .key = key, .damage = 10, .fireInterval = 0.5f, .range = 50, .magazine = 5});
    gm.player = kit::playerTemplate(rig);
  };
  return o;
}

// Gives nullptr when there is no object tagged Player, so callers have to assert the result before
// they use it.
kit::PlayerWeapons* playerWeapons(LevelScene& level) {
  Object* player = level.engine.findWithTag("Player");
  return player ? player->get<kit::PlayerWeapons>() : nullptr;
}

struct PlayerStartCase {
  const char* name;
  // An empty optional leaves its key out of the store, which is a different case from a stored 0.
  std::optional<int> selectedWeapon, autoShootState;
  int slot;
  bool autoShoot;
  const char* error;  // part of the error line, or nullptr for none
};

class PlayerStart : public testing::TestWithParam<PlayerStartCase> {};

// A stored value that is no weapon index starts on weapon 0, as the bomb hands it back.
TEST_P(PlayerStart, ThePlayerHoldsTheSelectedWeaponWithTheStoredAutoShoot) {
  const PlayerStartCase& c = GetParam();
  LevelScene level(withRig());
  if (c.selectedWeapon) level.setKey(keys::SelectedWeapon, *c.selectedWeapon);
  if (c.autoShootState) level.setKey(keys::AutoShootState, *c.autoShootState);
  level.load();
  level.frames(1);  // the weapon in hand starts
  kit::PlayerWeapons* weapons = playerWeapons(level);
  ASSERT_NE(weapons, nullptr);
  EXPECT_EQ(weapons->currentWeapon(), c.slot);
  ASSERT_NE(weapons->currentBehaviour(), nullptr);
  EXPECT_EQ(weapons->currentBehaviour()->autoShoot, c.autoShoot);
  if (c.error)
    EXPECT_TRUE(level.engine.log().contains(c.error, LogLevel::Error));
  else
    EXPECT_FALSE(level.engine.log().contains("SelectedWeapon", LogLevel::Error));
}

// AutoShootState turns auto-shoot on for the value 1 alone, so a stored 2 reads as off. A bad
// weapon index does not affect that setting: the row with -1 falls back to slot 1, logs the error
// and still starts with auto-shoot on.
INSTANTIATE_TEST_SUITE_P(
    Stored, PlayerStart,
    testing::Values(PlayerStartCase{"KeysMissing", std::nullopt, std::nullopt, 1, false, nullptr},
                    PlayerStartCase{"Sniper", 2, 1, 3, true, nullptr},
                    PlayerStartCase{"AutoShootOff", 1, 0, 2, false, nullptr},
                    PlayerStartCase{"AutoShootOtherThan1", 0, 2, 1, false, nullptr},
                    PlayerStartCase{"MinusOne", -1, 1, 1, true, "SelectedWeapon -1 is not a weapon index"},
                    PlayerStartCase{"Top", 2147483647, 0, 1, false, "SelectedWeapon 2147483647 is not a weapon index"}),
    testing_support::caseName<PlayerStartCase>);

TEST(GameManagerPause, TheAutoShootToggleAlsoReachesTheWeaponsThatStartLater) {
  LevelScene level(withRig());
  level.load();
  level.frames(1);
  kit::PlayerWeapons* weapons = playerWeapons(level);
  ASSERT_NE(weapons, nullptr);
  kit::WeaponBehaviour* pistol = weapons->currentBehaviour();
  ASSERT_NE(pistol, nullptr);
  // The toggle acts on a weapon that is already awake, so the pistol has to be the one that woke
  // last before it is pressed.
  ASSERT_EQ(kit::WeaponBehaviour::lastWoken(level.engine), pistol);
  level.gm().toggleAutoshoot(true);
  EXPECT_TRUE(pistol->autoShoot);
  // Selecting gives a sequence which has to be started, and the frame after it lets the new weapon
  // start. That weapon was not in hand when the toggle was pressed, so its setting has to come
  // from the stored key.
  weapons->startSequence(weapons->selectWeapon(3, true, true));
  level.frames(1);
  ASSERT_NE(weapons->currentBehaviour(), pistol);
  ASSERT_NE(weapons->currentBehaviour(), nullptr);
  EXPECT_TRUE(weapons->currentBehaviour()->autoShoot) << "as from the key";
  EXPECT_EQ(level.key(keys::AutoShootState), 1);
}

TEST(GameManagerPause, TheAutoShootToggleAlsoSetsTheWeaponInHand) {
  LevelScene level;
  level.load();
  // There is no rig here. Adding the component wakes it, which makes it the last woken weapon, and
  // that alone lets the toggle find it.
  auto& weapon = level.engine.activeScene().createObject("Pistol").add<kit::WeaponBehaviour>();
  ASSERT_EQ(kit::WeaponBehaviour::lastWoken(level.engine), &weapon);
  level.gm().toggleAutoshoot(true);
  EXPECT_TRUE(weapon.autoShoot);
  level.gm().toggleAutoshoot(false);
  EXPECT_FALSE(weapon.autoShoot);
  EXPECT_EQ(level.key(keys::AutoShootState), 0);
}

// With no weapon awake the toggles must still store their choice. Both directions are tried, so a
// value that merely happened to be there cannot satisfy the checks.
TEST(GameManagerPause, TogglesWithoutAWeaponWriteOnlyTheirKeys) {
  LevelScene level;
  level.load();
  GameManager& gm = level.gm();
  gm.toggleAutoshoot(false);
  gm.toggleSound(true);
  EXPECT_EQ(level.key(keys::AutoShootState), 0);
  EXPECT_EQ(level.key(keys::SoundState), 1);
  gm.toggleAutoshoot(true);
  gm.toggleSound(false);
  EXPECT_EQ(level.key(keys::AutoShootState), 1);
  EXPECT_EQ(level.key(keys::SoundState), 0);
}

struct NavigationCase {
  void (GameManager::*button)();
  std::string scene;
  int selectedLevelAfter;
};

class Navigation : public testing::TestWithParam<NavigationCase> {};

TEST_P(Navigation, ButtonsLoadTheirScene) {
  LevelScene level;
  level.setKey(keys::SelectedLevel, 4);
  level.load();
  level.gm().PauseButton();  // none of them restarts time
  (level.gm().*GetParam().button)();
  level.frames(1);
  EXPECT_EQ(level.engine.activeScene().name(), GetParam().scene);
  EXPECT_EQ(level.key(keys::SelectedLevel), GetParam().selectedLevelAfter);
  // In the row that restarts the level this has to be read after a single frame, because the
  // controller sets the time scale to 1 once the new level has started.
  EXPECT_FLOAT_EQ(level.engine.time().timeScale(), 0.0f);
}

// Moving on is the one button here that changes the stored level, from 4 to 5, and it goes through
// the Loading scene. The other two leave the 4 in place.
INSTANTIATE_TEST_SUITE_P(Buttons, Navigation,
                         testing::Values(NavigationCase{&GameManager::MainMenuButton, "MainMenu", 4},
                                         NavigationCase{&GameManager::NextLevelButton, "Loading", 5},
                                         NavigationCase{&GameManager::RestartButton, "Level", 4}),
                         [](const auto& row) { return testing_support::rowName(row.param.scene); });

// The kill lowers the count of the running level and not the scene's numbers, so the second build
// starts from 3 again.
TEST(GameManagerRestart, TheSameLevelStartsAgainFromTheScenesValues) {
  LevelScene level;
  level.setKey(keys::SelectedLevel, 2);
  level.load();
  level.kill();
  EXPECT_EQ(level.text("Canvas/enemiesLeftText").text, "2");
  level.gm().RestartButton();
  level.frames(2);
  EXPECT_EQ(level.levelBuilds, 2);
  EXPECT_EQ(level.text("Canvas/enemiesLeftText").text, "3");
  EXPECT_EQ(level.gm().currentLevel, 2);
}

TEST(GameManagerStore, AFreshStorePlaysLevelZeroOfNoModeAndSavesNoProgress) {
  LevelScene level(oneEnemyEach());
  level.load();
  EXPECT_EQ(level.gm().selectedMode, 0);
  EXPECT_EQ(level.gm().currentLevel, 0);
  level.kill();
  level.advance(2.0);
  ASSERT_TRUE(level.open(kWin));
  // Asks whether the keys exist, since a missing key and a stored 0 can read alike and a written 0
  // would already be a change to the store.
  for (auto key : {keys::SavedLevel, keys::ZombiesSavedLevel, keys::BombSavedLevel, keys::ZombieModeState})
    EXPECT_FALSE(level.store().hasKey(key)) << key;
  EXPECT_EQ(level.key(keys::PlayerCoins), 250);
  EXPECT_FALSE(level.engine.log().contains("GameManager", LogLevel::Error)) << "mode 0 is not a damaged store";
}

struct DamagedLevelCase {
  int stored;
  int levels;  // in the scene
  int played;
};

class DamagedSelectedLevel : public testing::TestWithParam<DamagedLevelCase> {};

TEST_P(DamagedSelectedLevel, PlaysTheNearestLevelAndSavesNoProgress) {
  const DamagedLevelCase& c = GetParam();
  LevelOptions o;
  o.enemies.assign(static_cast<std::size_t>(c.levels), 1);
  // The level that should be played has two enemies and the others one, so a label of "2" shows
  // that the enemy count came from the clamped index.
  o.enemies[static_cast<std::size_t>(c.played)] = 2;
  LevelScene level(o);
  level.setKey(keys::SelectedMode, 1);
  level.setKey(keys::SelectedLevel, c.stored);
  // The saved value equals the level played, which would normally unlock the next one. What stops
  // it here is that the stored level was out of range.
  level.setKey(keys::SavedLevel, c.played);
  level.load();
  EXPECT_TRUE(level.engine.log().contains("SelectedLevel " + std::to_string(c.stored), LogLevel::Error));
  EXPECT_EQ(level.gm().currentLevel, c.played);
  EXPECT_EQ(level.text("Canvas/enemiesLeftText").text, "2");
  EXPECT_EQ(level.engine.findWithTag("Player")->transform().position().x, static_cast<float>(c.played));
  level.kill();
  level.kill();
  level.advance(2.0);
  ASSERT_TRUE(level.open(kWin));
  EXPECT_EQ(level.key(keys::SavedLevel), c.played) << "no progress for a level that was not chosen";
}

// A value below 0 plays level 0 and a value past the end plays the last level. With 30 levels the
// last index is 29, so a stored 30 is already one too high.
INSTANTIATE_TEST_SUITE_P(Clamped, DamagedSelectedLevel,
                         testing::Values(DamagedLevelCase{-1, 50, 0}, DamagedLevelCase{30, 30, 29},
                                         DamagedLevelCase{100000, 30, 29}, DamagedLevelCase{-2147483647 - 1, 50, 0}),
                         [](const auto& row) {
                           return testing_support::rowName("Stored", row.param.stored, "Of", row.param.levels);
                         });

TEST(GameManagerStore, ANegativeProgressValueIsLoggedAndReadAsZero) {
  LevelScene level(oneEnemyEach());
  level.setKey(keys::SavedLevel, -1);
  level.setKey(keys::ZombiesSavedLevel, -30);
  level.setKey(keys::BombSavedLevel, 2);
  level.load();
  EXPECT_EQ(level.gm().shootingSavedLevel, 0);
  EXPECT_EQ(level.gm().ZombiesSavedLevel, 0);
  EXPECT_EQ(level.gm().BombSavedLevel, 2);
  // The prefix matters in this search: "SavedLevel" is also the tail of the other two key names,
  // so without it an error about one of those could match.
  EXPECT_TRUE(level.engine.log().contains("GameManager: SavedLevel -1 is below 0", LogLevel::Error));
  EXPECT_TRUE(level.engine.log().contains("GameManager: ZombiesSavedLevel -30 is below 0", LogLevel::Error));
  EXPECT_FALSE(level.engine.log().contains("BombSavedLevel", LogLevel::Error));
}

// A mode without a progress key does not block the level. The error is logged at the start, the
// win screen opens as usual, and none of the three progress values is written.
TEST(GameManagerStore, AModeOutsideOneToThreeIsLoggedAndSavesNothing) {
  LevelScene level(oneEnemyEach());
  level.setKey(keys::SelectedMode, 7);
  level.load();
  EXPECT_TRUE(level.engine.log().contains("SelectedMode 7", LogLevel::Error));
  level.kill();
  level.advance(2.0);
  ASSERT_TRUE(level.open(kWin));
  for (auto key : {keys::SavedLevel, keys::ZombiesSavedLevel, keys::BombSavedLevel})
    EXPECT_FALSE(level.store().hasKey(key)) << key;
}

// The start point and the level are limited separately. Level 30 with ten points uses the last
// one, index 9, and remains level 30.
TEST(GameManagerScene, TooFewPlayerStartsUseTheNearestOne) {
  LevelOptions o;
  o.spawnPoints = 10;
  LevelScene level(o);
  level.setKey(keys::SelectedLevel, 30);
  level.load();
  EXPECT_TRUE(level.engine.log().contains("playerSpawnPosition", LogLevel::Error));
  EXPECT_EQ(level.engine.findWithTag("Player")->transform().position(), (Vec3{9, 0, 5}));
  EXPECT_EQ(level.gm().currentLevel, 30) << "the level itself is in the scene";
}

TEST(GameManagerScene, NoPlayerStartAtAllUsesTheController) {
  LevelOptions o;
  o.spawnPoints = 0;
  LevelScene level(o);
  level.load();
  EXPECT_TRUE(level.engine.log().contains("no player start point", LogLevel::Error));
  EXPECT_EQ(level.engine.findWithTag("Player")->transform().position(), (Vec3{0, 0, 0}));
}

TEST(GameManagerScene, NoEnemyCountsMeansNoEnemiesAndNoCrash) {
  LevelOptions o;
  o.enemies.clear();
  LevelScene level(o);
  level.setKey(keys::SelectedLevel, 3);
  level.load();
  EXPECT_TRUE(level.engine.log().contains("no per-level enemy counts", LogLevel::Error));
  EXPECT_EQ(level.activeEnemies(), 0);
  EXPECT_EQ(level.text("Canvas/enemiesLeftText").text, "0");
  // The win is driven by a death, so one is sent although the level has no enemies. The count then
  // falls below 0, which has to be accepted like 0.
  level.kill();
  level.advance(2.0);
  EXPECT_TRUE(level.open(kWin));
}

TEST(GameManagerBomb, TheLastDeathRevealsTheLevelsBombInsteadOfWinning) {
  LevelOptions o = oneEnemyEach();
  o.isBombDiffuse = true;
  o.bombs = 20;
  LevelScene level(o);
  level.setKey(keys::SelectedMode, 3);
  level.setKey(keys::SelectedLevel, 3);
  level.load();
  // Taken while the objective still exists, because the reference turns false once the object is
  // destroyed and so lets the test see it go.
  Ref<Object> objective(&level.obj("BombsObjectiveText"));
  level.kill();
  EXPECT_TRUE(level.open("Bomb3"));
  EXPECT_FALSE(level.open("Bomb2"));
  EXPECT_FALSE(level.open("Bomb4"));
  EXPECT_TRUE(objective->activeSelf());
  level.advance(2.99);
  EXPECT_TRUE(objective);
  level.advance(0.01);
  EXPECT_FALSE(objective) << "the objective goes 3 s after it was shown";
  level.advance(5.0);
  EXPECT_FALSE(level.open(kWin)) << "the bomb wins the level, not the last death";
  // The objective was destroyed 3 s after the first reveal, so this second one has to cope with a
  // reference to an object that is gone.
  level.kill();  // a later death shows the bomb again; the objective is gone
  EXPECT_TRUE(level.open("Bomb3"));
}

// Two bombs cover the levels 0 and 1, so level 3 has none to reveal. It falls back to the ordinary
// win after 2 s, and the bomb mode's progress still moves from 3 to 4.
TEST(GameManagerBomb, ALevelWithoutABombIsWonWithoutOne) {
  LevelOptions o = oneEnemyEach();
  o.isBombDiffuse = true;
  o.bombs = 2;
  LevelScene level(o);
  level.setKey(keys::SelectedMode, 3);
  level.setKey(keys::SelectedLevel, 3);
  level.setKey(keys::BombSavedLevel, 3);
  level.load();
  level.kill();
  EXPECT_TRUE(level.engine.log().contains("no bomb for level 3", LogLevel::Error));
  level.advance(2.0);
  EXPECT_TRUE(level.open(kWin));
  EXPECT_EQ(level.key(keys::BombSavedLevel), 4);
}

}  // namespace
}  // namespace sp
