// The main menu scene: the start-up overlay that reveals the menu, the first-run
// defaults, the settings and exit dialogs and the menu's buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/saved_state.h"
#include "frontend/loading_before_menu.h"
#include "frontend/main_menu_manager.h"
#include "scene_kit.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

using test::active;
using test::kStep;
using test::widget;

// Builds a small main menu scene in code, loads it through the engine, drives it by frames, key
// states and button presses, and checks objects, preferences and the log. The fixtures share one
// engine and one set of references, which the build function refills on each load, so after a
// reload they point at the new objects. The overlay holds the menu back for six seconds of game
// time, and the menu starts a frame after it is revealed. Values the menu should find at start
// must be stored before entering, and values for a dialog before it opens.
struct MenuScene {
  Ref<LoadingBeforeMenu> overlay;
  Ref<Image> bar;
  Ref<MainMenuManager> menu;
  Ref<Object> menuObject, canvas, exitPanel, settingsPanel, shopPanel;
  Ref<CanvasGroup> group;
  Ref<Toggle> sound, autoShoot;
  Ref<Slider> volume;
  Ref<Button> play, shop, settings, rateUs, moreGames, restart, closeSettings, yes, no;

  void build(Scene& s) {
    Object& overlayObject = s.createObject("LoadingBeforeMenu");
    overlay = overlayObject.add<LoadingBeforeMenu>();
    bar = widget<Image>(overlayObject, "progressBar");
    bar->fill = FillMethod::Horizontal;
    bar->fillAmount = 0.0f;

    Object& m = s.createObject("MainMenuManager");
    MainMenuManager& manager = m.add<MainMenuManager>();
    menu = manager;
    // Inactive from the start, so the component just added does not start with the scene; its
    // defaults are written only after the overlay has activated this object.
    m.setActive(false);
    menuObject = m;

    Object& c = test::panel(s, "mainCanvas", false);
    c.add<Canvas>();
    group = c.add<CanvasGroup>();
    canvas = c;
    // Makes a button under the parent, wires its click to one method of the manager and returns a
    // reference, so that a test presses the button and goes through the same listener path as a
    // click.
    auto bind = [&](Object& parent, const char* name, void (MainMenuManager::*op)()) {
      Button& b = widget<Button>(parent, name);
      b.onClick.addListener(manager, op);
      return Ref<Button>(b);
    };
    play = bind(c, "playButton", &MainMenuManager::playButton);
    shop = bind(c, "shop", &MainMenuManager::shop);
    settings = bind(c, "SettingsButton", &MainMenuManager::SettingsButton);
    rateUs = bind(c, "RateUs", &MainMenuManager::RateUs);
    moreGames = bind(c, "MoreGames", &MainMenuManager::MoreGames);
    restart = bind(c, "RestartGameButton", &MainMenuManager::RestartGameButton);

    Object& e = test::panel(s, "exitPanel", false);
    exitPanel = e;
    yes = bind(e, "YesExit", &MainMenuManager::YesExit);
    no = bind(e, "NoExit", &MainMenuManager::NoExit);

    Object& st = test::panel(s, "SettingsPanel", false);
    settingsPanel = st;
    closeSettings = bind(st, "ExitSettingsButton", &MainMenuManager::ExitSettingsButton);
    // Start the controls opposite to what the stored values will say, so that a dialog
    // that writes while it shows them is caught.
    sound = widget<Toggle>(st, "soundToggle");
    sound->setIsOnWithoutNotify(true);
    sound->onValueChanged.addListener(manager, &MainMenuManager::SoundToggle);
    autoShoot = widget<Toggle>(st, "autoShootToggle");
    autoShoot->setIsOnWithoutNotify(true);
    autoShoot->onValueChanged.addListener(manager, &MainMenuManager::AutoShoot);
    volume = widget<Slider>(st, "volumeSlider");
    // 0.77 differs from each volume the dialog tests store, so a slider that was not refreshed on
    // opening shows up as a mismatch.
    volume->setValueWithoutNotify(0.77f);
    volume->onValueChanged.addListener(manager, &MainMenuManager::SetVolume);

    shopPanel = test::panel(s, "shopPanel", false);

    menu->sceneToLoad = "LevelSelection";
    menu->shopPanel = shopPanel;
    menu->mainCanvas = canvas;
    menu->exitPanel = exitPanel;
    menu->SettingsPanel = settingsPanel;
    menu->soundToggle = sound;
    menu->autoShootToggle = autoShoot;
    menu->volumeSlider = volume;
    // The overlay gets the menu's object and not its component, because revealing the menu means
    // activating that object.
    overlay->MainMenuManager = menuObject;
    overlay->mainCanvas = canvas;
    overlay->progressBar = bar;
  }
};

class MainMenuTest : public ::testing::Test {
 protected:
  MainMenuTest() {
    // The build runs on each load of MainMenu and writes into the fixture's scene member.
    // LevelSelection needs just one object, since the tests check no more than the active scene's
    // name.
    engine.scenes().setBuildList({{"MainMenu", [this](Scene& s) { scene.build(s); }},
                                  {"LevelSelection", [](Scene& s) { s.createObject("LevelSelectionRoot"); }}});
  }
  // Into the scene and past the overlay, with the menu started.
  void enterMenu() {
    // Enter already ran the frame in which the overlay starts. Sixty frames of 0.1 s then reach
    // the six-second mark, where the menu is activated, and one more frame runs the menu's own
    // start. A failed ASSERT leaves this helper but not the test that called it.
    test::enter(engine, "MainMenu");
    engine.run(6.0, kStep);
    engine.frame(kStep);
    ASSERT_TRUE(active(scene.menuObject));
    ASSERT_TRUE(scene.menu->started());
  }

  Engine engine;
  MenuScene scene;
};

struct OverlayCase {
  double step;
  float entryScale;  // the scale the previous scene left
};

// Adds the frame length and the entry time scale as parameters to the menu fixture, so the same
// six-second rule is checked for coarse, fine and uneven frames.
class OverlayTest : public MainMenuTest, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(OverlayTest, BarRampsLinearlyAndMenuAppearsAfterSixSeconds) {
  const auto [step, entryScale] = GetParam();
  // Set before the load, so the overlay meets the scale a previous scene would leave behind,
  // including 0, and has to bring it back to 1 itself.
  engine.time().setTimeScale(entryScale);
  engine.scenes().load("MainMenu");
  engine.frame(step);
  // The bar is measured from here, the end of the loading frame, while the reveal deadline counts
  // from the end of the next one. With a step of 0.1 and a scale of 1 the bar is full at 6.0 s and
  // the menu appears at 6.1 s, which is why the expected fill is capped at 1.
  const Ticks loaded = engine.time().gameTicks();
  engine.frame(step);  // the overlay starts in this frame
  const Ticks revealAt = engine.time().gameTicks() + Time::toTicks(6.0);

  std::optional<Ticks> revealed;
  // Below any real fill, so the first comparison passes even for an empty bar; after that the fill
  // may stay level but not fall.
  float lastFill = -1.0f;
  // The bound ends the test if the menu is not revealed. The finest step, 1/60 s, needs about 360
  // frames for six seconds, so 2000 leaves plenty of room.
  for (int i = 0; i < 2000 && !revealed; ++i) {
    const Ticks now = engine.time().gameTicks();
    if (active(scene.menuObject)) {
      revealed = now;
      EXPECT_TRUE(active(scene.canvas));
      EXPECT_FALSE(scene.overlay->object().activeSelf());
      // Its own start-up work waits for the next start phase.
      EXPECT_FALSE(engine.prefs().hasKey(keys::SoundState));
      break;
    }
    EXPECT_LT(now, revealAt);
    EXPECT_FALSE(active(scene.canvas));
    const double expected = std::min(1.0, Time::toSeconds(now - loaded) / 6.0);
    EXPECT_NEAR(scene.bar->fillAmount, expected, 1e-5) << "at " << Time::toSeconds(now - loaded) << " s";
    EXPECT_GE(scene.bar->fillAmount, lastFill);
    lastFill = scene.bar->fillAmount;
    engine.frame(step);
  }
  ASSERT_TRUE(revealed);
  EXPECT_GE(*revealed, revealAt);
  // The reveal belongs to the first frame at or after the deadline. With a step of 0.07, 85 frames
  // give 5.95 s and 86 give 6.02 s, so it comes 0.02 s late, which is less than one step.
  EXPECT_LT(*revealed, revealAt + Time::toTicks(step));
  EXPECT_GT(lastFill, 1.0f - static_cast<float>(step / 6.0) - 1e-4f);  // full, or one frame short
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);

  // The revealed menu starts in this frame, and the sound key it writes is the sign that it did.
  engine.frame(step);
  EXPECT_TRUE(engine.prefs().hasKey(keys::SoundState));
}

// The steps 0.1, 0.25 and 1/60 divide six seconds evenly and 0.07 does not; the scales cover
// normal, stopped and doubled time.
INSTANTIATE_TEST_SUITE_P(Steps, OverlayTest,
                         ::testing::Values(OverlayCase{0.1, 1.0f}, OverlayCase{0.1, 0.0f}, OverlayCase{1.0 / 60, 1.0f},
                                           OverlayCase{0.25, 0.0f}, OverlayCase{0.07, 2.0f}),
                         [](const auto& row) {
                           return testing_support::rowName("Step", row.param.step, "Scale", row.param.entryScale);
                         });

TEST_F(MainMenuTest, OverlayRunsAgainOnEveryEntry) {
  enterMenu();
  ASSERT_TRUE(scene.restart->press());
  engine.frame(kStep);  // the new scene switches in
  EXPECT_EQ(engine.activeScene().name(), "MainMenu");
  EXPECT_TRUE(active(scene.overlay->object()));
  EXPECT_FALSE(active(scene.menuObject));
  // The overlay starts in the first of these 59 frames, so 5.8 s of its six have passed at the
  // end. The three frames after the next check carry it to 6.1 s, just past the reveal.
  engine.run(5.9, kStep);
  EXPECT_FALSE(active(scene.menuObject));
  engine.run(0.3, kStep);
  EXPECT_TRUE(active(scene.menuObject));
}

// An empty optional means that the key is absent, which must be told apart from a stored 0.
struct Stored {
  std::optional<int> soundState, autoShootState, grenades;
  std::optional<float> volume;
};

// What the store holds before the visit, followed by what it must hold once the menu has started.
struct DefaultsCase {
  const char* name;
  Stored before;
  int soundState, autoShootState, grenades;
  float volume;
};

class DefaultsTest : public MainMenuTest, public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(DefaultsTest, WrittenOnlyWhereMissing) {
  const DefaultsCase& c = GetParam();
  Prefs& store = engine.prefs();
  if (c.before.soundState) store.setInt(keys::SoundState, *c.before.soundState);
  if (c.before.autoShootState) store.setInt(keys::AutoShootState, *c.before.autoShootState);
  if (c.before.grenades) store.setInt(keys::PlayerGrenades, *c.before.grenades);
  if (c.before.volume) store.setFloat(keys::Volume, *c.before.volume);
  // A hidden, locked cursor and a stopped clock are the opposite of what the menu needs, so the
  // checks below show that entering restores all three.
  engine.input().cursorVisible = false;
  engine.input().cursorLocked = true;
  engine.time().setTimeScale(0.0f);

  enterMenu();
  EXPECT_EQ(store.getInt(keys::SoundState), c.soundState);
  EXPECT_EQ(store.getInt(keys::AutoShootState), c.autoShootState);
  EXPECT_EQ(store.getInt(keys::PlayerGrenades), c.grenades);
  EXPECT_TRUE(store.hasKey(keys::Volume));
  EXPECT_FLOAT_EQ(store.getFloat(keys::Volume), c.volume);  // and stored as a float
  EXPECT_TRUE(engine.input().cursorVisible);
  EXPECT_FALSE(engine.input().cursorLocked);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);

  // Another visit finds every key and writes nothing.
  const auto entries = store.entries();
  ASSERT_TRUE(scene.restart->press());
  // Completes the scene switch asked for by the restart button before enterMenu loads the scene
  // once more and waits out a fresh overlay.
  engine.frame(kStep);
  enterMenu();
  EXPECT_EQ(store.entries().size(), entries.size());
  EXPECT_EQ(store.getInt(keys::PlayerGrenades), c.grenades);
}

// The zeros in EverythingStored and ZeroVolumeStored matter most: a default chosen by testing the
// value instead of the key would turn them into 1 or 10.
INSTANTIATE_TEST_SUITE_P(
    Stores, DefaultsTest,
    ::testing::Values(DefaultsCase{"FirstRun", {}, 1, 1, 10, 1.0f},
                      DefaultsCase{"EverythingStored", {0, 0, 0, 0.25f}, 0, 0, 0, 0.25f},
                      DefaultsCase{"OnlyGrenadesStored", {std::nullopt, std::nullopt, 3, std::nullopt}, 1, 1, 3, 1.0f},
                      DefaultsCase{"ZeroVolumeStored", {1, std::nullopt, std::nullopt, 0.0f}, 1, 1, 10, 0.0f}),
    [](const auto& param) { return std::string(param.param.name); });

struct SettingsCase {
  int soundState, autoShootState;
  float volume;
  bool soundOn, autoShootOn;
};

class SettingsTest : public MainMenuTest, public ::testing::WithParamInterface<SettingsCase> {};

// The values are stored after the menu has started, so the controls can match them only if the
// dialog reads the store at the moment it opens.
TEST_P(SettingsTest, DialogShowsStoredValuesAndClosingWritesNothing) {
  const SettingsCase& c = GetParam();
  enterMenu();
  Prefs& store = engine.prefs();
  store.setInt(keys::SoundState, c.soundState);
  store.setInt(keys::AutoShootState, c.autoShootState);
  store.setFloat(keys::Volume, c.volume);
  // Snapshot taken before the dialog opens. Setting a control can fire its change listener, which
  // stores the value, and the comparison at the end would reveal such a write.
  const auto before = store.entries();

  ASSERT_TRUE(scene.settings->press());
  EXPECT_TRUE(active(scene.settingsPanel));
  EXPECT_FALSE(scene.group->interactable);
  EXPECT_FALSE(scene.play->press());  // the canvas behind is locked
  EXPECT_EQ(scene.sound->isOn(), c.soundOn);
  EXPECT_EQ(scene.autoShoot->isOn(), c.autoShootOn);
  EXPECT_FLOAT_EQ(scene.volume->value(), c.volume);

  ASSERT_TRUE(scene.closeSettings->press());
  EXPECT_FALSE(active(scene.settingsPanel));
  EXPECT_TRUE(scene.group->interactable);
  const auto after = store.entries();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].key, before[i].key);
    EXPECT_EQ(after[i].intValue, before[i].intValue) << after[i].key;
    // Compared exactly, without a tolerance, because an untouched float keeps its value to the
    // last bit.
    EXPECT_EQ(after[i].floatValue, before[i].floatValue) << after[i].key;
  }
}

// In the last row 2 and 5 both show as off, so a test for "not zero" would fail it.
INSTANTIATE_TEST_SUITE_P(Stored, SettingsTest,
                         ::testing::Values(SettingsCase{1, 1, 1.0f, true, true}, SettingsCase{0, 1, 0.35f, false, true},
                                           SettingsCase{1, 0, 0.0f, true, false},
                                           SettingsCase{2, 5, 0.5f, false, false}),
                         [](const auto& row) {
                           return testing_support::rowName("Sound", row.param.soundState, "AutoShoot",
                                                           row.param.autoShootState, "Volume", row.param.volume);
                         });  // "on" is exactly 1

// A volume outside 0 to 1 as found in the store, and the slider position expected for it.
struct DialogVolumeCase {
  float stored;
  float shown;
};

class DamagedVolumeDialogTest : public MainMenuTest, public ::testing::WithParamInterface<DialogVolumeCase> {};

TEST_P(DamagedVolumeDialogTest, SliderShowsTheVolumeThatIsPlayed) {
  enterMenu();
  engine.prefs().setFloat(keys::Volume, GetParam().stored);
  ASSERT_TRUE(scene.settings->press());
  EXPECT_FLOAT_EQ(scene.volume->value(), GetParam().shown);
}

// NaN needs its own row because it fails every ordering comparison, so an ordinary clamp can hand
// it back unchanged; here it must show as 1. MusicOn's damaged volume cases expect the same
// results.
INSTANTIATE_TEST_SUITE_P(Stored, DamagedVolumeDialogTest,
                         ::testing::Values(DialogVolumeCase{4.0f, 1.0f}, DialogVolumeCase{-1.0f, 0.0f},
                                           DialogVolumeCase{INFINITY, 1.0f}, DialogVolumeCase{NAN, 1.0f}),
                         [](const auto& row) { return testing_support::rowName("Volume", row.param.stored); });

// On a first run both switches and the volume start at 1. Each change is read back from the store
// while the dialog is still open, so storing on close would not be enough.
TEST_F(MainMenuTest, ControlsStoreEachChangeAtOnce) {
  enterMenu();
  ASSERT_TRUE(scene.settings->press());
  ASSERT_TRUE(scene.sound->press());  // shown on: now off
  EXPECT_EQ(engine.prefs().getInt(keys::SoundState), 0);
  ASSERT_TRUE(scene.autoShoot->press());
  EXPECT_EQ(engine.prefs().getInt(keys::AutoShootState), 0);
  ASSERT_TRUE(scene.autoShoot->press());
  EXPECT_EQ(engine.prefs().getInt(keys::AutoShootState), 1);
  ASSERT_TRUE(scene.volume->drag(0.3f));
  EXPECT_FLOAT_EQ(engine.prefs().getFloat(keys::Volume), 0.3f);
}

TEST_F(MainMenuTest, BackKeyOpensTheExitDialogUntilAnswered) {
  enterMenu();
  engine.input().setKey(KeyCode::Escape, true);
  engine.frame(kStep);
  EXPECT_TRUE(active(scene.exitPanel));
  EXPECT_FALSE(scene.group->interactable);
  // The key goes up while the dialog stays open for ten more frames: the answer closes it, not the
  // release. It also makes the Escape further down a new press.
  engine.input().setKey(KeyCode::Escape, false);
  engine.run(1.0, kStep);
  EXPECT_TRUE(active(scene.exitPanel));

  ASSERT_TRUE(scene.no->press());
  EXPECT_FALSE(active(scene.exitPanel));
  EXPECT_TRUE(scene.group->interactable);
  // One more frame after the answer shows that the dialog does not come back by itself.
  engine.frame(kStep);
  EXPECT_FALSE(active(scene.exitPanel));
  EXPECT_FALSE(engine.app().quitRequested());

  engine.input().setKey(KeyCode::Escape, true);
  engine.frame(kStep);
  ASSERT_TRUE(scene.yes->press());
  EXPECT_TRUE(engine.app().quitRequested());
}

TEST_F(MainMenuTest, ButtonsOpenTheShopTheStoreLinksAndTheNextScene) {
  enterMenu();
  ASSERT_TRUE(scene.shop->press());
  EXPECT_TRUE(active(scene.shopPanel));
  EXPECT_TRUE(scene.group->interactable);  // the shop does not lock the menu

  ASSERT_TRUE(scene.rateUs->press());
  EXPECT_EQ(engine.log().count("Rate Us Pressed"), 1u);
  ASSERT_TRUE(scene.moreGames->press());
  EXPECT_EQ(engine.log().count("More Games Pressed"), 1u);

  ASSERT_TRUE(scene.play->press());
  // The press only asks for the new scene; the switch happens at the end of this frame.
  engine.frame(kStep);
  EXPECT_EQ(engine.activeScene().name(), "LevelSelection");
}

class MainMenuAdsTest : public MainMenuTest {
 protected:
  // The base class has built the engine and the member below has built the platform on it before
  // this body runs, so the ads are loaded before a test enters the menu.
  MainMenuAdsTest() { test::startAds(engine, ads); }
  sdk::AdsPlatform ads{engine};
};

TEST_F(MainMenuAdsTest, RevealShowsTheSmallBannerAndTheStoreLinksOpen) {
  test::enter(engine, "MainMenu");
  // Five seconds in, the overlay still covers the menu: the banner is loaded but must stay hidden.
  // The later 1.2 s pass both the reveal at six seconds and the menu's start one frame after it.
  engine.run(5.0, kStep);
  ASSERT_TRUE(test::banner(ads, sdk::kBannerSize));
  // The helper returns a copy of the banner's state, so it is asked again after the reveal instead
  // of keeping the first answer.
  EXPECT_FALSE(test::banner(ads, sdk::kBannerSize)->visible);
  engine.run(1.2, kStep);
  ASSERT_TRUE(scene.menu->started());
  EXPECT_TRUE(test::banner(ads, sdk::kBannerSize)->visible);

  ASSERT_TRUE(scene.rateUs->press());
  ASSERT_TRUE(scene.moreGames->press());
  const auto& urls = engine.app().openedUrls();
  ASSERT_EQ(urls.size(), 2u);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix test
  // that leaves the rest of the address open.
  EXPECT_EQ(urls[0].rfind("market://details?id=", 0), 0u);
  EXPECT_EQ(urls[1].rfind("market://search?q=pub:", 0), 0u);
  EXPECT_EQ(engine.log().count("Rate Us Pressed"), 1u);
  EXPECT_EQ(engine.log().count("More Games Pressed"), 1u);
}

}  // namespace
}  // namespace sp
