// LevelSelection: scene start from the store, the mode tabs, the level buttons and the
// typed objectives, in a scene with the game's sizes (50, 50 and 20 level buttons).
#include "frontend/level_selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/saved_state.h"
#include "scene_kit.h"

namespace sp {
namespace {

using test::active;
using test::kStep;
using test::widget;

// The tests compare these strings character for character, and their lengths also give the
// expected number of typing sounds, one per character.
constexpr const char* kShooting = "Kill All Incoming Enemies and Clear the Base.";
constexpr const char* kZombies = "Kill All Incoming Zombies and Defend Yourself.";
constexpr const char* kLocked = "Complete 11 Level of First Mode To Unlock Zombie Mode";
constexpr const char* kBomb = "Kill All Enemies and Defuse Bombs.";
constexpr Color kYellow = Color::rgba8(255, 235, 4);

// The index is part of the name, so a test proves that button i received picture i and not just
// some unlocked picture.
std::string unlocked(int i) {
  return "unlocked" + std::to_string(i);
}

// Builds the screen and keeps Refs to the parts the tests look at. The Refs are empty until
// build() has run, which happens when the scene is entered.
struct LevelScene {
  // build() reads these counts, so a test that wants shorter arrays must change them before
  // enter().
  int shootingCount = 50, zombiesCount = 50, bombCount = 20, objectiveCount = 50;
  Ref<LevelSelection> screen;
  Ref<Object> shootingPanel, zombiesPanel, bombPanel, gunPanel;
  Ref<Button> next;
  std::vector<Ref<Button>> tabs;  // index = mode - 1
  Ref<ScrollList> list;
  Ref<Text> objective;
  Ref<Image> background;
  Ref<AudioSource> typing;

  void build(Scene& s) {
    Object& o = s.createObject("LevelSelection");
    LevelSelection& ls = o.add<LevelSelection>();
    screen = ls;

    // Only the Shooting panel starts active. A mode number that no tab uses therefore leaves
    // Shooting on show, which the Unknown case of ModeTest relies on.
    shootingPanel = test::panel(s, "levelselectionPanel", true);
    zombiesPanel = test::panel(s, "ZombiesLevelSelection", false);
    bombPanel = test::panel(s, "BombDiffLevelSelection", false);
    gunPanel = test::panel(s, "gunSelectionPanel", false);
    ls.levelselectionPanel = shootingPanel;
    ls.ZombiesLevelSelection = zombiesPanel;
    ls.BombDiffLevelSelection = bombPanel;
    ls.gunSelectionPanel = gunPanel;

    Object& canvas = s.createObject("Canvas");
    canvas.add<Canvas>();
    next = widget<Button>(canvas, "NextButton");
    next->onClick.addListener(ls, &LevelSelection::NextButton);
    ls.nextButton = next;
    for (int mode = 1; mode <= 3; ++mode) {
      Button& tab = widget<Button>(canvas, "SelectMode" + std::to_string(mode));
      // The mode is captured by value because the loop variable is gone by the time a tab is
      // pressed.
      tab.onClick.addListener(ls, [mode](LevelSelection& l) { l.SelectMode(mode); });
      tabs.emplace_back(tab);
    }
    objective = widget<Text>(canvas, "objectiveText");
    ls.objectiveText = objective;
    background = widget<Image>(canvas, "LevelBackgroundImage");
    ls.LevelBackgroundImage = background;
    ls.shootingBackgroundImage = "shootingBg";
    ls.zombiesBackgroundImage = "zombiesBg";
    ls.bombBackgroundImage = "bombBg";
    typing = o.add<AudioSource>();
    ls.audioSource = typing;
    // The clip's name is the key the tests pass to playCount() to count typed characters.
    ls.characterSound = makeClip("type", 0.03);
    // There are 50 pictures whatever the button counts are, while the objectives follow
    // objectiveCount. That lets a test have a button whose index has a picture but no objective
    // text.
    for (int i = 0; i < 50; ++i) ls.levelUnlocked.push_back(unlocked(i));
    for (int i = 0; i < objectiveCount; ++i) ls.objectives.push_back("Objective " + std::to_string(i));

    // The Shooting buttons sit in a scrolling list, as in the game.
    list = widget<ScrollList>(*shootingPanel.get(), "LevelList");
    // The length uses the same 120 spacing as levelButtons(), so the two numbers have to change
    // together.
    list->contentLength = 50 * 120.0f;
    list->onValueChanged.addListener(ls, &LevelSelection::valueCh);
    ls.levelSelectionButtons = levelButtons(list->object(), shootingCount, ls, &LevelSelection::ShootingLevelSelection);
    ls.zombiesModeButtons =
        levelButtons(*zombiesPanel.get(), zombiesCount, ls, &LevelSelection::ZombiesLevelSelectionButton);
    ls.BombDiffButtons = levelButtons(*bombPanel.get(), bombCount, ls, &LevelSelection::BombLevelSelection);
  }

  // Makes one row of buttons for a mode. The member pointer picks the handler that receives the
  // zero-based index, so the three modes share this code and differ only in parent, count and
  // handler.
  static std::vector<Ref<Object>> levelButtons(Object& parent, int count, LevelSelection& screen,
                                               void (LevelSelection::*select)(std::int32_t)) {
    std::vector<Ref<Object>> out;
    for (int i = 0; i < count; ++i) {
      Button& b = widget<Button>(parent, "Level" + std::to_string(i));
      // Buttons are 100 wide at a spacing of 120, which leaves gaps of 20: button 2 spans 240 to
      // 340 and button 3 starts at 360.
      b.object().get<RectTransform>()->rect = {i * 120.0f, 0, 100, 100};
      // Each button starts locked and with its highlight off, so an unlocked picture or a running
      // highlight seen by a test must have been set by the screen.
      b.object().add<Image>().picture = "locked";
      b.object().add<HighlightAnimation>().setEnabled(false);
      b.onClick.addListener(screen, [select, i](LevelSelection& l) { (l.*select)(i); });
      out.emplace_back(b.object());
    }
    return out;
  }
};

// These helpers dereference the component without a check, so they suit only objects made by
// levelButtons(), which gives each one a Button, an Image and a HighlightAnimation.
Button& buttonOf(const Ref<Object>& o) {
  return *o->get<Button>();
}
const std::string& pictureOf(const Ref<Object>& o) {
  return o->get<Image>()->picture;
}
bool highlighted(const Ref<Object>& o) {
  return o->get<HighlightAnimation>()->enabled();
}

// Registers the scene without entering it. Each test first fills the store, and the counts if
// needed, then calls enter(), because the screen reads its progress when it starts.
class LevelSelectionTest : public ::testing::Test {
 protected:
  LevelSelectionTest() {
    engine.scenes().setBuildList({{"MainMenu", [](Scene& s) { s.createObject("Menu"); }},
                                  {"LevelSelection", [this](Scene& s) { scene.build(s); }}});
  }
  void enter() { test::enter(engine, "LevelSelection"); }
  // Valid only after enter(), as the Ref is set by LevelScene::build().
  LevelSelection& ls() { return *scene.screen.get(); }
  int storedInt(std::string_view key) { return engine.prefs().getInt(key); }
  // Runs until the typing has had time for `characters` characters.
  void typeFor(std::size_t characters) { engine.run(static_cast<double>(characters) * 0.05, 0.05); }
  // Used beside highlighted() to show that the old highlight was switched off, and not only that
  // the new one was switched on.
  std::size_t highlightCount(const std::vector<Ref<Object>>& buttons) {
    std::size_t n = 0;
    for (const auto& b : buttons) n += highlighted(b) ? 1 : 0;
    return n;
  }

  // Members are destroyed in reverse order, so the Refs in the scene are released while the engine
  // still exists.
  Engine engine;
  LevelScene scene;
};

TEST_F(LevelSelectionTest, FirstRunOpensShootingAndBombLevelZeroAndLocksZombies) {
  // A stopped clock, as a paused game would leave it, so the later check for 1 shows that the
  // screen itself restores the scale.
  engine.time().setTimeScale(0.0f);
  enter();
  EXPECT_EQ(storedInt(keys::SelectedMode), 1);
  EXPECT_EQ(storedInt(keys::SelectedLevel), 0);
  // A value of 0 alone would not tell a written level from an absent key, so the key's presence is
  // checked as well.
  EXPECT_TRUE(engine.prefs().hasKey(keys::SelectedLevel));
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_EQ(pictureOf(ls().levelSelectionButtons[0]), unlocked(0));
  EXPECT_EQ(pictureOf(ls().levelSelectionButtons[1]), "locked");
  EXPECT_EQ(pictureOf(ls().BombDiffButtons[0]), unlocked(0));
  EXPECT_EQ(pictureOf(ls().BombDiffButtons[1]), "locked");
  for (const auto& b : ls().zombiesModeButtons) {
    EXPECT_FALSE(buttonOf(b).interactable);
    EXPECT_EQ(pictureOf(b), "locked");
  }
  EXPECT_TRUE(buttonOf(ls().levelSelectionButtons[49]).interactable);  // unreached, still clickable
  EXPECT_TRUE(highlighted(ls().levelSelectionButtons[0]));
  EXPECT_EQ(ls().animator.get(), ls().levelSelectionButtons[0]->get<HighlightAnimation>());
  EXPECT_EQ(scene.objective->text, "");  // nothing typed at start

  // Next opens the gun panel and leaves the stored mode and level as they were.
  ASSERT_TRUE(scene.next->press());
  EXPECT_TRUE(active(scene.gunPanel));
  EXPECT_EQ(storedInt(keys::SelectedMode), 1);
  EXPECT_EQ(storedInt(keys::SelectedLevel), 0);
}

// The saved value is the highest reached index, not a count: 49 means that 50 buttons are open,
// and 19 means 20.
struct ReachedCase {
  const char* name;
  std::string_view key;
  int saved;
  int mode;
};

class AllReachedTest : public LevelSelectionTest, public ::testing::WithParamInterface<ReachedCase> {};

TEST_P(AllReachedTest, EveryButtonShowsItsUnlockedPicture) {
  const ReachedCase& c = GetParam();
  engine.prefs().setInt(c.key, c.saved);
  // Zombies is opened in each case, since the test also expects the Zombies buttons to be
  // clickable whichever mode's progress is full.
  engine.prefs().setInt(keys::ZombieModeState, 1);
  enter();
  const auto& buttons = c.mode == 1   ? ls().levelSelectionButtons
                        : c.mode == 2 ? ls().zombiesModeButtons
                                      : ls().BombDiffButtons;
  // Stops the test before the loop could index past the end if the button count and the saved
  // level stopped matching.
  ASSERT_EQ(static_cast<int>(buttons.size()), c.saved + 1);
  for (int i = 0; i <= c.saved; ++i) EXPECT_EQ(pictureOf(buttons[static_cast<std::size_t>(i)]), unlocked(i));
  // At start only the Shooting progress decides the highlight and the stored level, so these
  // checks apply to that case alone.
  if (c.mode == 1) {
    EXPECT_TRUE(highlighted(buttons.back()));
    EXPECT_EQ(storedInt(keys::SelectedLevel), 49);
  }
  for (const auto& b : ls().zombiesModeButtons) EXPECT_TRUE(buttonOf(b).interactable);
  EXPECT_TRUE(engine.log().entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, AllReachedTest,
                         ::testing::Values(ReachedCase{"Shooting", keys::SavedLevel, 49, 1},
                                           ReachedCase{"Zombies", keys::ZombiesSavedLevel, 49, 2},
                                           ReachedCase{"Bomb", keys::BombSavedLevel, 19, 3}),
                         [](const auto& param) { return std::string(param.param.name); });

// The fields after the text are what must hold once the tab has been chosen: the stored pair, the
// panel on show and the background.
struct ModeCase {
  const char* name;
  int mode;
  bool zombiesOpen;
  const char* text;  // typed; nullptr: nothing typed
  int selectedMode, selectedLevel;
  bool shootingShown, zombiesShown, bombShown;
  const char* background;
};

class ModeTest : public LevelSelectionTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTest, TabWritesTheModeAndItsFurthestLevel) {
  const ModeCase& c = GetParam();
  // The three modes get different progress, so the stored level tells which key a tab has read: 7
  // for Shooting, 3 for Zombies, 5 for Bomb.
  engine.prefs().setInt(keys::SavedLevel, 7);
  engine.prefs().setInt(keys::ZombiesSavedLevel, 3);
  engine.prefs().setInt(keys::BombSavedLevel, 5);
  engine.prefs().setInt(keys::ZombieModeState, c.zombiesOpen ? 1 : 0);
  enter();
  // The value 9 belongs to no tab. With mode 4 it must survive, and the level stays at the 7 that
  // the start of the screen wrote from the Shooting progress.
  engine.prefs().setInt(keys::SelectedMode, 9);  // shows what a tab leaves alone
  ls().SelectMode(c.mode);
  EXPECT_EQ(storedInt(keys::SelectedMode), c.selectedMode);
  EXPECT_EQ(storedInt(keys::SelectedLevel), c.selectedLevel);
  EXPECT_EQ(active(scene.shootingPanel), c.shootingShown);
  EXPECT_EQ(active(scene.zombiesPanel), c.zombiesShown);
  EXPECT_EQ(active(scene.bombPanel), c.bombShown);
  EXPECT_EQ(scene.background->picture, c.background);
  const std::string text = c.text ? c.text : "";
  // The time for three extra characters would reveal typing that runs past the end, or any typing
  // at all where no text is expected.
  typeFor(text.size() + 3);
  EXPECT_EQ(scene.objective->text, text);
  EXPECT_EQ(engine.audio().playCount("type"), text.size());
  EXPECT_EQ(scene.objective->color, kWhite);
  if (c.mode == 2) {
    // Button 3 matches the saved Zombies level, so the tab highlights the furthest level it has
    // just stored.
    EXPECT_TRUE(highlighted(ls().zombiesModeButtons[3]));
    EXPECT_EQ(ls().animator.get(), ls().zombiesModeButtons[3]->get<HighlightAnimation>());
  }
  EXPECT_TRUE(scene.next->interactable);  // only the locked tab touches Next
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, ModeTest,
    ::testing::Values(ModeCase{"Shooting", 1, false, kShooting, 1, 7, true, false, false, "shootingBg"},
                      ModeCase{"ZombiesOpen", 2, true, kZombies, 2, 3, false, true, false, "zombiesBg"},
                      ModeCase{"Bomb", 3, false, kBomb, 3, 5, false, false, true, "bombBg"},
                      ModeCase{"Unknown", 4, true, nullptr, 9, 7, true, false, false, "shootingBg"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LevelSelectionTest, LockedZombiesTabWarnsInYellowAndClosesEverything) {
  engine.prefs().setInt(keys::ZombiesSavedLevel, 4);  // stale progress while still locked
  enter();
  // Bomb is chosen first so that the stored mode is 3. A locked tab that wrote its own mode 2, or
  // fell back to 1, would then show.
  ls().SelectMode(3);
  ASSERT_TRUE(scene.tabs[1]->press());
  EXPECT_EQ(storedInt(keys::SelectedMode), 3);  // unchanged
  // The level was 0 after the Bomb tab. The 4 comes from the saved Zombies level, which this tab
  // stores even though it leaves the mode at 3.
  EXPECT_EQ(storedInt(keys::SelectedLevel), 4);
  EXPECT_FALSE(scene.next->interactable);
  EXPECT_TRUE(active(scene.zombiesPanel));
  EXPECT_FALSE(active(scene.bombPanel));
  EXPECT_FALSE(active(scene.shootingPanel));
  EXPECT_EQ(scene.background->picture, "zombiesBg");
  EXPECT_EQ(scene.objective->color, kYellow);
  EXPECT_EQ(scene.objective->text, "C");  // the first character at once
  // The first character is already there, so the text needs one wait fewer than its length and
  // this run has one wait to spare.
  typeFor(std::string(kLocked).size());
  EXPECT_EQ(scene.objective->text, kLocked);
  // press() returns false on a button that is not interactable, so no handler runs and neither
  // highlight nor stored level changes.
  for (const auto& b : ls().zombiesModeButtons) EXPECT_FALSE(buttonOf(b).press());
  EXPECT_EQ(highlightCount(ls().zombiesModeButtons), 0u);
  EXPECT_EQ(storedInt(keys::SelectedLevel), 4);
}

// The function runs after enter() and has to leave Next disabled by one particular route.
struct NextCase {
  const char* name;
  std::function<void(LevelSelection&)> disable;
};

class NextStaysDisabledTest : public LevelSelectionTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextStaysDisabledTest, ThroughModeChangesUntilAReachedLevelIsPressed) {
  engine.prefs().setInt(keys::SavedLevel, 2);
  engine.prefs().setInt(keys::ZombieModeState, 1);
  enter();
  GetParam().disable(ls());
  EXPECT_FALSE(scene.next->interactable);
  // Passes through all three tabs and ends on Shooting, so the panel that holds the button pressed
  // afterwards is the one on show.
  for (int mode : {1, 3, 2, 1}) {
    ls().SelectMode(mode);
    EXPECT_FALSE(scene.next->interactable) << "after mode " << mode;
    EXPECT_FALSE(scene.next->press());
  }
  // Index 2 equals the saved level, so this is the furthest button that may turn Next on again.
  ASSERT_TRUE(buttonOf(ls().levelSelectionButtons[2]).press());
  EXPECT_TRUE(scene.next->interactable);
}

// With a saved level of 2, level 3 is the first unreached one.
INSTANTIATE_TEST_SUITE_P(Causes, NextStaysDisabledTest,
                         ::testing::Values(NextCase{"UnreachedLevel",
                                                    [](LevelSelection& s) { s.ShootingLevelSelection(3); }},
                                           NextCase{"LockedZombiesTab",
                                                    [](LevelSelection& s) {
                                                      // Zombies is locked only for this one tab change.
                                                      // With the state back at 1, the mode 2 step of the
                                                      // test takes the open path and cannot disable Next a
                                                      // second time by itself.
                                                      s.prefs().setInt(keys::ZombieModeState, 0);
                                                      s.SelectMode(2);
                                                      s.prefs().setInt(keys::ZombieModeState, 1);
                                                    }}),
                         [](const auto& param) { return std::string(param.param.name); });

struct LevelCase {
  const char* name;
  int mode;
  std::string_view key;
};

class LevelButtonTest : public LevelSelectionTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelButtonTest, ReachedLevelIsChosenAndUnreachedIsRefusedQuietly) {
  const LevelCase& c = GetParam();
  // A saved level of 5 puts button 4 inside the reached range, 5 on its edge and 6 just past it,
  // and the test presses all three.
  engine.prefs().setInt(c.key, 5);
  engine.prefs().setInt(keys::ZombieModeState, 1);
  enter();
  // Opens the mode's panel and starts typing the tab's text, which the level press below has to
  // replace.
  ls().SelectMode(c.mode);
  const auto& buttons = c.mode == 1   ? ls().levelSelectionButtons
                        : c.mode == 2 ? ls().zombiesModeButtons
                                      : ls().BombDiffButtons;
  // Recorded so that the level press can be shown to write the level and leave the mode alone.
  const int modeBefore = storedInt(keys::SelectedMode);

  ASSERT_TRUE(buttonOf(buttons[4]).press());
  EXPECT_EQ(ls().selectedLevel, 4);
  EXPECT_EQ(storedInt(keys::SelectedLevel), 4);
  EXPECT_EQ(storedInt(keys::SelectedMode), modeBefore);
  EXPECT_TRUE(scene.next->interactable);
  EXPECT_TRUE(highlighted(buttons[4]));
  EXPECT_EQ(highlightCount(buttons), 1u);
  EXPECT_EQ(ls().animator.get(), buttons[4]->get<HighlightAnimation>());
  // Four waits fit into 0.2 s, so 1 + 4 = 5 characters of "Objective 4" are on screen.
  engine.run(0.2, 0.05);  // the first character at once, then one per 0.05 s
  EXPECT_EQ(scene.objective->text, "Objec");

  // Not reached: Next closes, the text goes on, the choice stays.
  ASSERT_TRUE(buttonOf(buttons[6]).press());
  // The member follows the press even when the level is unreached, while the store keeps 4. The
  // two may differ, so the stored value is the one that counts as the choice.
  EXPECT_EQ(ls().selectedLevel, 6);
  EXPECT_EQ(storedInt(keys::SelectedLevel), 4);
  EXPECT_FALSE(scene.next->interactable);
  EXPECT_EQ(highlightCount(buttons), 0u);
  typeFor(std::string("Objective 4").size());
  EXPECT_EQ(scene.objective->text, "Objective 4");

  // The reached level at the edge (index = saved level) is chosen.
  ASSERT_TRUE(buttonOf(buttons[5]).press());
  // The press makes 5 the stored level, which shows that the comparison with the saved level
  // includes equality.
  EXPECT_EQ(storedInt(keys::SelectedLevel), 5);
  EXPECT_TRUE(engine.log().entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, LevelButtonTest,
                         ::testing::Values(LevelCase{"Shooting", 1, keys::SavedLevel},
                                           LevelCase{"Zombies", 2, keys::ZombiesSavedLevel},
                                           LevelCase{"Bomb", 3, keys::BombSavedLevel}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LevelSelectionTest, NewChoiceCutsOffTheTypingAndStartsAfresh) {
  engine.prefs().setInt(keys::SavedLevel, 3);
  enter();
  ls().SelectMode(1);
  // Ten waits fit into 0.5 s, so 1 + 10 = 11 characters are typed: "Kill All In".
  engine.run(0.5, 0.05);  // part of the Shooting text
  EXPECT_EQ(scene.objective->text, std::string(kShooting).substr(0, 11));
  ls().SelectMode(3);
  // The new text starts at once from its own first character, with nothing left of the old one.
  EXPECT_EQ(scene.objective->text, "K");
  typeFor(std::string(kBomb).size() + 5);
  EXPECT_EQ(scene.objective->text, kBomb);
  // 11 sounds from the cut-off text plus 34 for the Bomb text make 45. If the first typing had
  // gone on unseen, the count would be higher.
  EXPECT_EQ(engine.audio().playCount("type"), 11 + std::string(kBomb).size());

  // A level press cuts off a tab's text the same way.
  ls().SelectMode(1);
  engine.run(0.2, 0.05);
  ASSERT_TRUE(buttonOf(ls().levelSelectionButtons[2]).press());
  // "Objective 2" has 11 characters, so the time for 20 also shows that the tab's text does not
  // come back.
  typeFor(20);
  EXPECT_EQ(scene.objective->text, "Objective 2");
}

TEST_F(LevelSelectionTest, TypingTakesAFrameAtOrAfterEachWaitAndStopsAtTheEnd) {
  enter();
  ls().SelectMode(3);
  const std::string text = kBomb;
  // With frames longer than the wait, one character per frame.
  for (std::size_t i = 1; i <= text.size(); ++i) {
    // After two frames 0.16 s have passed, enough for three waits of 0.05 s, yet only 3 characters
    // stand and not 4: the time left over in a frame is not carried to the next wait.
    EXPECT_EQ(scene.objective->text, text.substr(0, i));
    engine.frame(0.08);
  }
  engine.run(1.0, 0.08);
  EXPECT_EQ(scene.objective->text, text);
  EXPECT_EQ(engine.audio().playCount("type"), text.size());
  // The typing must end by itself once the text is complete and leave nothing running in the
  // scheduler.
  EXPECT_EQ(engine.scheduler().liveCount(), 0u);
}

TEST_F(LevelSelectionTest, ScrollListKeepsLevelButtonsClickable) {
  engine.prefs().setInt(keys::SavedLevel, 49);
  enter();
  // The start of the screen stored 49, so a stored 48 afterwards can only come from the press made
  // on the scrolled list.
  scene.list->setNormalizedPosition({1.0f, 0.0f});
  ASSERT_TRUE(buttonOf(ls().levelSelectionButtons[48]).press());
  EXPECT_EQ(storedInt(keys::SelectedLevel), 48);
}

TEST_F(LevelSelectionTest, MainMenuButtonLoadsTheMenu) {
  enter();
  ls().mainMenuButton();
  // The button only asks for the load; the menu becomes the active scene during the next frame.
  engine.frame(kStep);
  EXPECT_EQ(engine.activeScene().name(), "MainMenu");
}

TEST_F(LevelSelectionTest, DamagedStoreIsClampedToTheArraysAndLoggedOnce) {
  // All three values lie past the last button: 70 and 60 against 50 buttons, 25 against 20.
  engine.prefs().setInt(keys::SavedLevel, 70);
  engine.prefs().setInt(keys::BombSavedLevel, 25);
  engine.prefs().setInt(keys::ZombiesSavedLevel, 60);
  engine.prefs().setInt(keys::ZombieModeState, 1);
  enter();
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(pictureOf(ls().levelSelectionButtons[static_cast<std::size_t>(i)]), unlocked(i));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(pictureOf(ls().BombDiffButtons[static_cast<std::size_t>(i)]), unlocked(i));
  // Unlocking stops at the end of the array, but the highlight is refused rather than moved to the
  // last button. That is why no animator is set below.
  EXPECT_EQ(engine.log().count("LevelSelection: no highlight for level 70: levelSelectionButtons holds 50 buttons"),
            1u);
  std::size_t loopLines = 0;
  for (const auto& e : engine.log().entries()) loopLines += e.text.find("saved level") != std::string::npos ? 1 : 0;
  // The start of the screen unlocks all three modes, and each one reports its own value once
  // instead of once per index.
  EXPECT_EQ(loopLines, 3u);  // one for each mode
  EXPECT_FALSE(ls().animator);

  ls().SelectMode(2);  // highlight of Zombies button 60: refused
  EXPECT_TRUE(engine.log().contains("no highlight for level 60", LogLevel::Error));
}

struct NegativeCase {
  const char* name;
  int mode;
  std::string_view key;
  int stored;
};

class NegativeProgressTest : public LevelSelectionTest, public ::testing::WithParamInterface<NegativeCase> {};

TEST_P(NegativeProgressTest, ReadsAsAFreshModeWithLevelZeroReached) {
  const NegativeCase& c = GetParam();
  engine.prefs().setInt(c.key, c.stored);
  engine.prefs().setInt(keys::ZombieModeState, 1);
  enter();
  // The message holds both the key and the stored value, so the log tells which mode's progress
  // was negative.
  EXPECT_TRUE(engine.log().contains(
      "LevelSelection: " + std::string(c.key) + " " + std::to_string(c.stored) + " is below 0", LogLevel::Error));
  EXPECT_EQ(storedInt(keys::SelectedLevel), 0);
  EXPECT_EQ(storedInt(c.key), c.stored) << "the store keeps what it holds until a win";
  const auto& buttons = c.mode == 1   ? ls().levelSelectionButtons
                        : c.mode == 2 ? ls().zombiesModeButtons
                                      : ls().BombDiffButtons;
  EXPECT_EQ(pictureOf(buttons[0]), unlocked(0));
  EXPECT_EQ(pictureOf(buttons[1]), "locked");

  ls().SelectMode(c.mode);
  EXPECT_EQ(storedInt(keys::SelectedLevel), 0);
  // Next is turned off by hand, so finding it on after the press proves that level 0 counts as
  // reached.
  scene.next->interactable = false;
  ASSERT_TRUE(buttonOf(buttons[0]).press());
  EXPECT_TRUE(scene.next->interactable) << "level 0 can be played";
  EXPECT_TRUE(highlighted(buttons[0]));
  EXPECT_EQ(storedInt(keys::SelectedMode), c.mode);
  EXPECT_EQ(storedInt(keys::SelectedLevel), 0);
  ASSERT_TRUE(buttonOf(buttons[1]).press());
  EXPECT_FALSE(scene.next->interactable) << "level 1 is not reached yet";
}

// The last value is the smallest 32-bit int. It is written as a subtraction because 2147483648
// does not fit an int before the minus is applied.
INSTANTIATE_TEST_SUITE_P(Modes, NegativeProgressTest,
                         ::testing::Values(NegativeCase{"Shooting", 1, keys::SavedLevel, -1},
                                           NegativeCase{"Zombies", 2, keys::ZombiesSavedLevel, -4},
                                           NegativeCase{"Bomb", 3, keys::BombSavedLevel, -2147483647 - 1}),
                         [](const auto& param) { return std::string(param.param.name); });

struct RefusedCase {
  const char* name;
  int shootingCount, objectiveCount;
  int level;
};

class RefusedLevelTest : public LevelSelectionTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedLevelTest, IndexOutsideTheArraysIsLoggedAndWritesNothing) {
  const RefusedCase& c = GetParam();
  // The counts have to be set before enter(), which builds the arrays from them.
  scene.shootingCount = c.shootingCount;
  scene.objectiveCount = c.objectiveCount;
  // With everything up to 49 reached, level 40 in the last case is not turned away as unreached,
  // only for having no objective.
  engine.prefs().setInt(keys::SavedLevel, 49);
  enter();
  engine.log().clear();
  // A valid choice comes first, giving the test a known level, highlight and text that the refused
  // call must leave as they are.
  ASSERT_TRUE(buttonOf(ls().levelSelectionButtons[1]).press());
  const auto before = engine.prefs().entries();
  // Lets "Objective 1" finish typing, so a later change of the text could only come from the
  // refused call.
  engine.run(2.0, kStep);
  // Next is off beforehand to show that a refused index does not turn it on.
  scene.next->interactable = false;

  ls().ShootingLevelSelection(c.level);
  EXPECT_TRUE(engine.log().contains("LevelSelection: level " + std::to_string(c.level) + " refused", LogLevel::Error));
  EXPECT_EQ(ls().selectedLevel, 1);
  EXPECT_EQ(engine.prefs().entries().size(), before.size());
  EXPECT_EQ(storedInt(keys::SelectedLevel), 1);
  EXPECT_FALSE(scene.next->interactable);
  EXPECT_TRUE(highlighted(ls().levelSelectionButtons[1]));
  EXPECT_EQ(scene.objective->text, "Objective 1");
}

// Index 50 is one past the last button, -1 lies before the first, and 40 has a button but only 30
// objectives exist.
INSTANTIATE_TEST_SUITE_P(Indices, RefusedLevelTest,
                         ::testing::Values(RefusedCase{"PastTheButtons", 50, 50, 50},
                                           RefusedCase{"Negative", 50, 50, -1},
                                           RefusedCase{"PastTheObjectives", 50, 30, 40}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace sp
