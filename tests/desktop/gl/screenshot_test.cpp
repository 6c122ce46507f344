// The game itself in a hidden window: a scenario plays through the menus into a
// Shooting level and saves what is on screen, then a second run on the same store
// saves the main menu once the start-up overlay has gone. The pictures are checked
// against the real scenes, read headless: the size, not blank, the play button where
// its rectangle says in its orange, the level's sky above its ground and the
// crosshair in the middle, the touch controls only once the screen is touched, the
// weapon in hand over a wall it is pressed against, the
// interstitial's placeholder with its close button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "engine/engine.h"
#include "engine/ui/screen.h"
#include "engine/ui/widgets.h"
#include "tests/support/gl_process.h"
#include "tests/support/picture.h"

namespace sp {
namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 1280, kHeight = 720;

using GameRun = testing_support::ProcessRun;
using testing_support::kNoGl;
using testing_support::onPath;

GameRun runGame(std::vector<std::string> args, const fs::path& dir, bool xvfb) {
  args.insert(args.begin(), SP_STRIKEPOINT);
  return testing_support::runGlProcess(std::move(args), dir, xvfb);
}

using testing_support::hueDistance;
using testing_support::hueSaturation;
using testing_support::load;
using testing_support::Picture;

// Through the menus into the first Shooting level with the mouse and a finger, by way
// of the window's own events; the back key pauses, closes the pause's ad, resumes.
std::string levelScript(const fs::path& dir) {
  const std::string shot = "screenshot " + dir.string() + "/";
  return "set NextDay 153\n"
         "set AutoShootState 0         # only the script's own shots\n"
         "set NextDayYear 2026   # due tomorrow: no daily reward over the menu in the next run\n"
         "set rifle 1            # owned: a long weapon to press against a wall\n"
         "run 6.5\n"
         "click playButton\n"
         "run 0.1\n"
         "expect scene LevelSelection\n"
         "tap levelSelectionButtons0\n"
         "expect interactable nextButton true\n"
         "click nextButton\n"
         "expect active gunSelectionPanel true\n"
         "click gunSelection3\n"
         "tap playButton\n"
         "run 0.1\n"
         "expect interstitial shown   # the weapon panel's play button asks for one\n"
         "expect scene LevelSelection # and the game waits under it\n" +
         shot + "interstitial.png\n" +
         "click 1236 44               # its close button, top right\n"
         "expect interstitial closed\n"
         "run 0.1\n"
         "expect scene Loading\n"
         "run 2.7\n"
         "expect scene ShootingLevels\n"
         "run 1\n" +
         shot + "level.png\n" +
         "expect active Fire false     # the mouse and keyboard play: no touch pads\n"
         "expect level shotsFired == 0\n"
         "click 640 360                # captured for look: a shot, pressed and let go in one frame\n"
         "expect level shotsFired == 1\n"
         "tap 200 300                  # a finger: the touch controls show\n"
         "expect active Fire true\n"
         "run 2f\n" +
         shot + "touch.png\n" +
         "hold Escape\n"
         "run 2f\n"
         "release Escape\n"
         "run 1f\n"
         "expect active PauseMenu true\n"
         "expect interstitial shown   # the pause button asks for one too\n"
         "hold Escape\n"
         "run 2f\n"
         "release Escape\n"
         "run 1f\n"
         "expect interstitial closed\n"
         "expect active PauseMenu true\n"
         "hold Escape\n"
         "run 2f\n"
         "release Escape\n"
         "run 1f\n"
         "expect active PauseMenu false\n"
         "expect timescale 1\n"
         "hold W                      # up against the wall ahead\n"
         "run 6\n"
         "release W\n" +
         shot + "wall.png\n";
}

// The picture checks, one per screenshot.
void checkMenu(const Picture& shot) {
  ASSERT_EQ(shot.width, kWidth);
  ASSERT_EQ(shot.height, kHeight);
  EXPECT_GT(shot.colours(), 500u) << "the picture is nearly blank";
  // The same scene, headless, says where the button is and what colour it has.
  sim::GameHost host{GameOptions{}};
  host.game().launch();
  host.engine().run(6.5);
  Object* button = host.engine().findByPath("mainCanvas/playButton");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->activeInHierarchy());
  const Rect canvas = screenRectOf(*button);
  EXPECT_EQ(canvas, (Rect{490, 200, 300, 80}));
  const Color c = button->get<Image>()->color;
  const Vec2 want = hueSaturation({c.r, c.g, c.b});
  EXPECT_LT(hueDistance(want.x, 35), 20) << "the button's colour is not an orange";
  const Rect r = ScreenLayout::forWindow(kWidth, kHeight).toWindow(canvas);
  const Vec3 backdrop = shot.at(static_cast<int>(r.x - 150), static_cast<int>(r.y + r.h / 2));
  // Left and right of the caption, clear of the rounded corners.
  for (const float fx : {0.1f, 0.2f, 0.8f, 0.9f})
    for (const float fy : {0.3f, 0.7f}) {
      const Vec3 got = shot.at(static_cast<int>(r.x + r.w * fx), static_cast<int>(r.y + r.h * fy));
      const Vec2 hs = hueSaturation(got);
      EXPECT_LT(hueDistance(hs.x, want.x), 20.0f) << "at " << fx << "," << fy << ": hue " << hs.x;
      EXPECT_GT(hs.y, 0.4f) << "at " << fx << "," << fy;
      EXPECT_GT(glm::length(got - backdrop), 0.3f) << "the button looks like the backdrop";
    }
}

void checkLevel(const Picture& shot) {
  ASSERT_EQ(shot.width, kWidth);
  ASSERT_EQ(shot.height, kHeight);
  EXPECT_GT(shot.colours(), 500u) << "the picture is nearly blank";
  // Bands clear of the HUD, the banner and the touch controls.
  const Vec3 sky = shot.mean(300, 60, 640, 150), ground = shot.mean(320, 570, 800, 700);
  EXPECT_GT(sky.b, sky.r + 0.05f) << "the upper half is not sky: " << sky.r << "," << sky.g << "," << sky.b;
  EXPECT_GT(glm::length(sky - ground), 0.15f) << "the upper and lower halves look alike";
  // The crosshair: light arms in a dark outline round the centre, standing out from
  // what is behind them, which the picture elsewhere at that height does not have.
  auto lum = [](Vec3 c) { return (c.r + c.g + c.b) / 3; };
  auto marks = [&](int cx, int cy) {
    std::vector<float> l;
    for (int y = cy - 12; y < cy + 12; ++y)
      for (int x = cx - 12; x < cx + 12; ++x) l.push_back(lum(shot.at(x, y)));
    std::vector<float> sorted = l;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const float median = sorted[sorted.size() / 2];
    std::pair<int, int> n{0, 0};  // lighter, darker
    for (float v : l) {
      n.first += v > median + 0.2f;
      n.second += v < median - 0.12f;
    }
    return n;
  };
  const auto centre = marks(kWidth / 2, kHeight / 2);
  EXPECT_GE(centre.first, 12) << "no light arms at the centre";
  EXPECT_GE(centre.second, 12) << "no dark outline at the centre";
  for (const int dx : {-120, 120}) EXPECT_LT(marks(kWidth / 2 + dx, kHeight / 2).first, centre.first / 2) << dx;
}

// The fire pad, bottom right: see-through white over the ground once the screen has
// been touched, absent while the mouse and keyboard play.
void checkTouchControls(const Picture& level, const Picture& touch) {
  auto lum = [](Vec3 c) { return (c.r + c.g + c.b) / 3; };
  const float without = lum(level.mean(1115, 555, 1225, 665)), with = lum(touch.mean(1115, 555, 1225, 665));
  EXPECT_GT(with, without + 0.08f) << "the fire pad: " << without << " before a touch, " << with << " after";
}

// Face to the wall, the weapon in hand is still drawn whole over it, low on the right.
void checkWall(const Picture& shot) {
  ASSERT_EQ(shot.width, kWidth);
  ASSERT_EQ(shot.height, kHeight);
  const Vec3 wall = shot.mean(360, 260, 520, 330), weapon = shot.mean(790, 500, 880, 600);
  EXPECT_LT(glm::length(wall - shot.mean(360, 380, 520, 450)), 0.05f) << "the view is not filled by the wall";
  EXPECT_GT(glm::length(weapon - wall), 0.12f) << "the weapon is hidden in the wall";
}

void checkInterstitial(const Picture& shot) {
  ASSERT_EQ(shot.width, kWidth);
  ASSERT_EQ(shot.height, kHeight);
  // The close button, top right (16 canvas units in, 56 across), in the accent orange.
  const Vec2 hs = hueSaturation(shot.at(kWidth - 16 - 8, 16 + 8));
  EXPECT_LT(hueDistance(hs.x, 38), 20.0f) << hs.x;
  EXPECT_GT(hs.y, 0.5f);
  // The rest is the placeholder, dark and grey: no sky, no ground, no HUD.
  for (const Vec2 p : {Vec2{100, 100}, Vec2{640, 600}, Vec2{200, 650}, Vec2{1200, 600}}) {
    const Vec3 c = shot.at(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_LT(std::max({c.r, c.g, c.b}), 0.25f) << p.x << "," << p.y;
    EXPECT_LT(hueSaturation(c).y, 0.35f) << p.x << "," << p.y;
  }
}

class DesktopScreenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("desktop_screenshot_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    testing_support::keepScreenshots(dir_, ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  // Offscreen first; xvfb-run where that cannot make a context; exit code 77 when neither can.
  GameRun run(const std::vector<std::string>& args) {
    GameRun r = runGame(args, dir_, xvfb_);
    if (r.exitCode == kNoGl && !xvfb_ && onPath("xvfb-run")) {
      xvfb_ = true;
      r = runGame(args, dir_, xvfb_);
    }
    return r;
  }
  static std::string noGl(const GameRun& r) {
    return "no GL context on this machine (offscreen" + std::string(onPath("xvfb-run") ? " nor xvfb-run" : "") +
           "): " + r.errors;
  }

  fs::path dir_;
  bool xvfb_ = false;
};

// Both runs in one test: each costs a start of the game and some hundreds of frames.
TEST_F(DesktopScreenshots, TheMenuAndALevelLookAsTheirScenesSay) {
  const auto script = dir_ / "level.scn";
  std::ofstream(script) << levelScript(dir_);
  const std::string store = (dir_ / "store.db").string();
  // Both runs on 1 June 2026, day 152.
  const std::vector<std::string> common{"--hidden", "--step",  "0.0166667", "--size", "1280x720",  "--seed",
                                        "7",        "--store", store,       "--date", "2026-06-01"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = common;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  const GameRun level = run(with({"--scenario", script.string()}));
  if (level.exitCode == kNoGl) GTEST_SKIP() << noGl(level);
  ASSERT_EQ(level.exitCode, 0) << level.output << level.errors;
  // The same store: the daily reward is not due, nothing covers the menu.
  const GameRun menu = run(with({"--screenshot", (dir_ / "menu.png").string(), "--at", "6.5", "--quit-after", "6.6"}));
  ASSERT_EQ(menu.exitCode, 0) << menu.errors;
  {
    SCOPED_TRACE("menu.png");
    checkMenu(load(dir_ / "menu.png"));
  }
  {
    SCOPED_TRACE("level.png");
    checkLevel(load(dir_ / "level.png"));
  }
  {
    SCOPED_TRACE("touch.png");
    checkTouchControls(load(dir_ / "level.png"), load(dir_ / "touch.png"));
  }
  {
    SCOPED_TRACE("wall.png");
    checkWall(load(dir_ / "wall.png"));
  }
  {
    SCOPED_TRACE("interstitial.png");
    checkInterstitial(load(dir_ / "interstitial.png"));
  }
}

// Each level scene and the main menu, shot as the game draws them: a level reads as a
// place, its surfaces lit, shaded and shadowed under a sky with clouds, far richer in
// colour across the middle of the picture than flat faces under a gradient (some
// hundreds of colours).
TEST_F(DesktopScreenshots, EachSceneIsRichInColourAcrossItsMiddle) {
  struct SceneShot {
    const char* name;
    int mode;  // 0: the main menu
    const char* scene;
    std::size_t atLeast;
  };
  const SceneShot shots[] = {
      {"shooting", 1, "ShootingLevels", 6400},
      {"zombies", 2, "ZombiesLevels", 6400},
      {"bomb", 3, "BombLevels", 6400},
      {"menu", 0, "MainMenu", 1000},
  };
  for (const SceneShot& s : shots) {
    SCOPED_TRACE(s.name);
    const auto script = dir_ / (std::string(s.name) + ".scn");
    const auto png = dir_ / (std::string(s.name) + ".png");
    std::ofstream out(script);
    if (s.mode > 0)
      out << "set SelectedMode " << s.mode << "\nset SelectedLevel 0\nload " << s.scene << "\nrun 2\n";
    else
      out << "set NextDay 153\nset NextDayYear 2026\nrun 6.5\nexpect scene MainMenu\n";
    out << "screenshot " << png.string() << "\n";
    out.close();
    const GameRun r =
        run({"--hidden", "--step", "0.0166667", "--size", "1280x720", "--seed", "7", "--date", "2026-06-01", "--store",
             (dir_ / (std::string(s.name) + ".db")).string(), "--scenario", script.string()});
    if (r.exitCode == kNoGl) GTEST_SKIP() << noGl(r);
    ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
    const Picture shot = load(png);
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    const std::size_t colours = shot.middleBandColours();
    std::cout << s.name << ": " << colours << " distinct colours across the middle\n";
    EXPECT_GE(colours, s.atLeast);
  }
}

TEST_F(DesktopScreenshots, AFailingScriptLineFailsTheRun) {
  const auto script = dir_ / "fails.scn";
  std::ofstream(script) << "run 2f\nexpect scene Nowhere\n";
  const GameRun r =
      run({"--hidden", "--step", "0.0166667", "--scenario", script.string(), "--store", (dir_ / "other.db").string()});
  if (r.exitCode == kNoGl) GTEST_SKIP() << noGl(r);
  EXPECT_EQ(r.exitCode, 1) << r.errors;
  EXPECT_NE(r.output.find("fails.scn:2:"), std::string::npos) << r.output;
}

// Without --verbose the game still says on stderr what became of the store, and the
// menu tells the player.
TEST_F(DesktopScreenshots, ADamagedStoreIsReportedOnStderrAndInTheMenu) {
  const auto store = dir_ / "damaged.db";
  std::ofstream(store) << "not a saved game";
  const auto script = dir_ / "notice.scn";
  std::ofstream(script) << "run 6.3\nexpect active noticePanel true\n";
  const GameRun r = run({"--hidden", "--step", "0.0166667", "--scenario", script.string(), "--store", store.string()});
  if (r.exitCode == kNoGl) GTEST_SKIP() << noGl(r);
  EXPECT_EQ(r.exitCode, 0) << r.output << r.errors;
  EXPECT_NE(r.errors.find("[error] prefs: " + store.string() + " is damaged"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace sp
