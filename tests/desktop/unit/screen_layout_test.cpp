// Every screen of the game on every shape of screen from 4:3 to 21:9, the real scenes
// headless: what is shown lies on the screen, the controls the player can reach do not
// overlap, the dimming and the backgrounds cover the whole screen, and a press at a
// control's drawn centre reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "app/host/pointer_router.h"
#include "app/scenario.h"
#include "engine/engine.h"
#include "engine/ui/screen.h"
#include "engine/ui/touch_control.h"
#include "engine/ui/widgets.h"
#include "render/ui_layout.h"
#include "tests/support/param_name.h"

namespace sp::desktop {
namespace {

// Plays one session of the game through a static table of screens, once for each window shape, and
// checks the interface after every step of the way. The fixture builds a headless host with the
// shape's layout already set, then the test runs each table entry's script lines and hands the
// entry to the checker. The checker takes one list of the drawn items and tests it for bounds,
// cover, centring, reach and overlap. Entries share the running game, so each starts from the
// state the one before it left, and their order matters.
struct Aspect {
  const char* name;
  int w, h;
  // Set aside at the window's edges: in the notched shape {132, 0, 0, 63} the first value is the
  // left edge and the last the bottom one.
  ScreenInsets insets;
};
// gtest finds this by argument-dependent lookup when it prints a parameter, so it has to stay in
// the namespace of Aspect.
void PrintTo(const Aspect& a, std::ostream* os) {
  *os << a.name << " " << a.w << "x" << a.h;
}

// A screen of the game: the script lines that bring it up (after the previous screen's),
// the objects that must cover the whole screen, the controls the player must reach and
// what must sit at the middle of the window (of the 3D view, whatever the safe area).
struct GameScreen {
  const char* name;
  // Run in order, stopping at the first that fails. Most entries first close what the previous one
  // opened: the exit dialog starts by pressing ExitSettingsButton.
  std::vector<const char*> lines;
  std::vector<const char*> fullScreen;
  // Paths that must resolve to active objects. An empty list skips only this check; the bounds and
  // overlap checks still cover whatever is on the screen.
  std::vector<const char*> controls;
  std::vector<const char*> centred = {};
};

// Built once and shared by all shapes. To insert, remove or move an entry, mend the first lines of
// the entry after it too: "shop" presses NoExit, which is there only because "exit dialog" came
// just before.
const std::vector<GameScreen>& gameScreens() {
  static const std::vector<GameScreen> screens = {
      {"start-up overlay", {"run 0.5"}, {"LoadingBeforeMenu/Backdrop"}, {}},
      {"daily reward", {"run 6"}, {"mainCanvas/Background"}, {"dayRewardButton0"}},
      {"reward collected", {"press dayRewardButton0", "run 0.1"}, {}, {"okayButton"}},
      {"main menu",
       {"press okayButton", "run 1.2"},
       {"mainCanvas/Background"},
       {"playButton", "shop", "SettingsButton", "RateUs", "MoreGames", "RestartGameButton", "BannerLink"}},
      {"settings",
       {"press SettingsButton", "run 0.1"},
       {},
       {"soundToggle", "autoShootToggle", "volumeSlider", "invertYToggle", "QualityButton0", "QualityButton1",
        "QualityButton2", "sensitivitySlider", "fieldOfViewSlider", "touchSizeSlider", "touchOpacitySlider",
        "ExitSettingsButton"}},
      {"exit dialog",
       {"press ExitSettingsButton", "hold Escape", "run 1f", "release Escape", "run 0.1"},
       {},
       {"YesExit", "NoExit"}},
      {"shop",
       {"press NoExit", "press shop", "run 0.1"},
       {},
       {"MainButton0", "MainButton1", "CloseShop", "CoinOffer/watchvideo", "GrenadeOffer/watchvideo"}},
      {"video not available",
       {"press CoinOffer/watchvideo", "run 0.1", "video skip", "run 0.1"},
       {},
       {"CoinOffer/NotAvailPopup/Close"}},
      {"video watched",
       {"press CoinOffer/NotAvailPopup/Close", "video ready", "press GrenadeOffer/watchvideo", "run 0.1",
        "video finish", "run 0.1"},
       {},
       {"GrenadeOffer/WatchedVideoPopup/Close"}},
      {"shop's weapons",
       {"press GrenadeOffer/WatchedVideoPopup/Close", "press MainButton1", "run 0.1"},
       {},
       {"MainButton0", "MainButton1", "CloseShop"}},
      {"level selection",
       {"press CloseShop", "press playButton", "run 0.3"},
       {"LevelBackgroundImage"},
       {"SelectMode1", "SelectMode2", "SelectMode3", "levelSelectionButtons0", "nextButton", "mainMenuButton"}},
      {"weapon selection",
       {"press nextButton", "run 0.1"},
       {"gunSelectionPanel"},
       {"gunSelection0", "gunSelection1", "gunSelection5", "playButton", "backButton"}},
      {"not enough coins",
       {"set PlayerCoins 0", "press gunSelection5", "press buyButton", "run 0.1"},
       {},
       {"closeDialogueButton"}},
      {"loading", {"press closeDialogueButton", "load Loading", "run 0.5"}, {"LoadingCanvas/Backdrop"}, {}},
      {"level", {"set SelectedMode 1", "load ShootingLevels", "run 0.5"}, {}, {"PauseKeyHint"}, {"Crosshair"}},
      {"level by touch",
       {"tap LookPad"},
       {},
       {"PauseButton", "MoveStick", "LookPad", "Fire", "Jump", "Grenade", "Reload"},
       {"Crosshair"}},
      {"pause menu",
       {"press PauseButton", "ads close", "run 0.1"},
       {"PauseMenu/Shade"},
       {"autoShootToggle", "soundToggle", "ClosePauseMenu", "PauseMenu/RestartButton", "PauseMenu/MainMenuButton"}},
      {"level won",
       {"press ClosePauseMenu", "run 0.1", "kill all", "run 6", "ads close", "run 6"},
       {"WinCanvas/Shade"},
       {"WinCanvas/MainMenuButton", "WinCanvas/RestartButton", "NextLevelButton"}},
      {"bomb level",
       {"set SelectedMode 3", "load BombLevels", "run 0.5", "kill all", "run 0.5"},
       {},
       {"PauseButton", "Fire"}},
      {"level lost",
       {"kill player", "run 4"},
       {"DeathCanvas/Shade"},
       {"DeathCanvas/RestartButton", "DeathCanvas/MainMenuButton"}},
  };
  return screens;
}

// True when inner fits in outer on all four sides, give or take the slack, which absorbs float
// rounding from the layout. With outer's right edge at 1280, an inner edge at 1280.005 passes and
// one at 1280.02 fails.
bool liesWithin(const Rect& inner, const Rect& outer) {
  constexpr float kSlack = 0.01f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.w <= outer.x + outer.w + kSlack && inner.y + inner.h <= outer.y + outer.h + kSlack;
}

// Strict comparisons let neighbours share an edge: a control spanning x 0 to 100 does not overlap
// one that starts at 100, since 100 < 100 is false.
bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Vec2 centreOf(const Rect& r) {
  return {r.x + r.w / 2, r.y + r.h / 2};
}

// What a player sees of an item: a picture, a text, a control.
bool drawsSomething(const UiItem& item) {
  const Object& o = *item.object;
  const auto* image = o.get<Image>();
  const auto* text = o.get<Text>();
  // Zero alpha hides everything, controls included. Otherwise a control counts even without a
  // picture or text of its own, so an invisible button off the screen still fails the bounds
  // check.
  return item.alpha > 0 &&
         ((image && image->enabled() && image->color.a > 0) || (text && text->enabled() && !text->text.empty()) ||
          o.get<Button>() || o.get<Toggle>() || o.get<Slider>() || o.get<TouchControl>());
}

// The part of an item that shows: a list shows only what is scrolled into it.
bool visiblePart(const UiItem& item, Rect& part) {
  part = item.rect;
  // An unclipped item is passed on whole, without a look at its size.
  if (!item.clipped) return true;
  const float x0 = std::max(part.x, item.clip.x), y0 = std::max(part.y, item.clip.y);
  const float x1 = std::min(part.x + part.w, item.clip.x + item.clip.w);
  const float y1 = std::min(part.y + part.h, item.clip.y + item.clip.h);
  // The intersection of item and clip: an item from x 100 to 300 in a clip from 150 to 250 leaves
  // x 150, width 100. When they do not meet, a width or height comes out zero or negative, so the
  // part means nothing once this returns false.
  part = {x0, y0, x1 - x0, y1 - y0};
  return part.w > 0 && part.h > 0;
}

// What a press at a canvas point reaches: a control, or a touch control of the level.
const Component* reachedAt(const std::vector<UiItem>& items, Vec2 at) {
  // Touch controls are asked first, so one under the point wins over a widget there.
  if (const TouchControl* t = host::touchControlAt(items, at)) return t;
  return hitTest(items, at);
}

// Gives the component that reachedAt would have to return for this object, or null if it has no
// control. The caller compares the two pointers.
const Component* controlOf(const Object& o) {
  if (const auto* b = o.get<Button>()) return b;
  if (const auto* t = o.get<Toggle>()) return t;
  if (const auto* s = o.get<Slider>()) return s;
  return o.get<TouchControl>();
}

class ScreenLayoutTest : public ::testing::TestWithParam<Aspect> {
 protected:
  // The shape's layout goes to the engine before launch, so the first scene already starts on that
  // screen. The single frame then lets the game take a step before any script line runs.
  ScreenLayoutTest() : host(GameOptions{}), runner(host, out) {
    host.install(runner);
    const Aspect& a = GetParam();
    layout = ScreenLayout::forWindow(a.w, a.h, a.insets);
    host.engine().setScreen(layout);
    host.game().launch();
    host.engine().frame(1.0 / 60);
  }

  // Must return void, as gtest's ASSERT macros need. A failed ASSERT leaves only this function:
  // the test goes on to the next screen.
  void checkScreen(const GameScreen& screen) {
    Engine& e = host.engine();
    const std::vector<UiItem> items = collectUi(e);
    const Rect bounds = layout.bounds();
    for (const UiItem& item : items) {
      Rect part;
      if (!drawsSomething(item) || !visiblePart(item, part)) continue;
      EXPECT_TRUE(liesWithin(part, bounds)) << item.object->path() << " lies off the screen";
    }
    for (const char* path : screen.fullScreen) {
      const Object* o = sim::resolveObject(e, path, nullptr);
      ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not shown";
      // The arguments are the other way round from the check above: here the screen must lie
      // within the object.
      EXPECT_TRUE(liesWithin(bounds, screenRectOf(*o))) << path << " leaves bands";
    }
    for (const char* path : screen.centred) {
      const Object* o = sim::resolveObject(e, path, nullptr);
      ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not shown";
      // Half of the full layout size, not the middle of the bounds, so insets on one side must not
      // shift the object.
      const Vec2 at = centreOf(screenRectOf(*o)), middle = layout.size / 2.0f;
      EXPECT_NEAR(at.x, middle.x, 0.01f) << path;
      EXPECT_NEAR(at.y, middle.y, 0.01f) << path;
    }
    // The controls a press can reach at their own centre, as the renderer draws them.
    std::vector<const UiItem*> reachable;
    for (const UiItem& item : items) {
      const Component* control = controlOf(*item.object);
      Rect part;
      if (!control || !visiblePart(item, part)) continue;
      // The point goes to window coordinates and back, as a real press would, so a mismatch
      // between the two mappings shows up as a control that cannot be reached.
      const Vec2 drawn = layout.toWindow(centreOf(part));
      // A control covered at its centre by another yields the other's pointer and is left out.
      // Controls behind an open dialog are thus not compared for overlap with the dialog's own.
      if (reachedAt(items, layout.toCanvas(drawn)) == control) reachable.push_back(&item);
    }
    for (const char* path : screen.controls) {
      const Object* o = sim::resolveObject(e, path, nullptr);
      ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not shown";
      const bool reached =
          std::any_of(reachable.begin(), reachable.end(), [&](const UiItem* item) { return item->object == o; });
      EXPECT_TRUE(reached) << "a press at the drawn centre of " << path << " does not reach it";
    }
    for (std::size_t i = 0; i < reachable.size(); ++i)
      for (std::size_t j = i + 1; j < reachable.size(); ++j) {
        const UiItem& a = *reachable[i];
        const UiItem& b = *reachable[j];
        // The look pad is the screen's free area: the keys sit on it by design.
        const auto isPad = [](const UiItem& item) {
          const auto* t = item.object->get<TouchControl>();
          return t && t->kind == TouchControl::Kind::LookPad;
        };
        if (isPad(a) || isPad(b)) continue;
        Rect ra, rb;
        // The results can be ignored: only items that already had a visible part got into
        // reachable.
        visiblePart(a, ra);
        visiblePart(b, rb);
        EXPECT_FALSE(overlap(ra, rb)) << a.object->path() << " overlaps " << b.object->path();
      }
  }

  // Declaration order is construction order: the runner is built from host and out, so both must
  // stand before it.
  std::ostringstream out;
  sim::GameHost host;
  sim::ScenarioRunner runner;
  ScreenLayout layout;
};

TEST_P(ScreenLayoutTest, EveryScreenFitsAndEveryControlIsReachable) {
  for (const GameScreen& screen : gameScreens()) {
    SCOPED_TRACE(screen.name);
    // A failed line ends the test for this shape, because the later screens build on the state it
    // should have reached.
    for (const char* line : screen.lines) ASSERT_EQ(runner.runLine(line), "") << line;
    checkScreen(screen);
  }
}

// Each shape gets a new fixture and plays the whole table from launch. gtest allows only letters,
// digits and underscores in case names, hence 19_5x9. The notched shape has the same size as
// phone_20x9, so a failure in it alone points to the insets.
INSTANTIATE_TEST_SUITE_P(Aspects, ScreenLayoutTest,
                         ::testing::Values(Aspect{"tablet_4x3", 2048, 1536, {}}, Aspect{"laptop_16x10", 1920, 1200, {}},
                                           Aspect{"monitor_16x9", 1920, 1080, {}},
                                           Aspect{"phone_19_5x9", 2532, 1170, {}}, Aspect{"phone_20x9", 2400, 1080, {}},
                                           Aspect{"wide_21x9", 3440, 1440, {}},
                                           // A notch on the left and a home bar at the bottom.
                                           Aspect{"notched_20x9", 2400, 1080, {132, 0, 0, 63}}),
                         testing_support::caseName<Aspect>);

}  // namespace
}  // namespace sp::desktop
