// Bomb mode's guidance in a hidden window: once the area is clear, facing the bomb 72 m
// away, the minimap (its walls, the player's dot, the bomb's marker on the rim), the
// beacon standing over the bomb, the labelled countdown and the typed hint are on the
// screen where the same scene, played headless, puts them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "engine/engine.h"
#include "engine/ui/screen.h"
#include "tests/support/gl_process.h"
#include "tests/support/picture.h"

namespace sp {
namespace {

namespace fs = std::filesystem;
using testing_support::hueDistance;
using testing_support::hueSaturation;
using testing_support::kNoGl;
using testing_support::load;
using testing_support::Picture;

constexpr int kWidth = 1280, kHeight = 720;

const char* const kScript =
    "set SelectedMode 3\n"
    "set SelectedLevel 0\n"
    "load Loading\n"
    "run 3\n"
    "expect scene BombLevels\n"
    "kill all\n"
    "run 0.1\n"
    "aim Bombs/Bomb0/DiffusableBomb0/Body\n"
    "run 1.5\n";

float luminance(Vec3 c) {
  return (c.r + c.g + c.b) / 3;
}

// Pixels of a window rectangle that pass `test`.
template <class F>
int count(const Picture& shot, Rect r, F test) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) n += test(shot.at(x, y)) ? 1 : 0;
  return n;
}

bool orange(Vec3 c) {
  const Vec2 hs = hueSaturation(c);
  return hueDistance(hs.x, 42) < 18 && hs.y > 0.5f && luminance(c) > 0.3f;
}

class GuidanceScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("guidance_screenshot_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    testing_support::keepScreenshots(dir_, "guidance");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(GuidanceScreenshot, TheBombIsMarkedOnTheMinimapAndInTheWorld) {
  const fs::path script = dir_ / "bomb.scn";
  std::ofstream(script) << kScript << "screenshot " << (dir_ / "bomb.png").string() << "\n";
  const auto run = testing_support::playScenarioInWindow(SP_STRIKEPOINT, script, dir_);
  if (run.exitCode == kNoGl) GTEST_SKIP() << "no GL context on this machine: " << run.errors;
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  const Picture shot = load(dir_ / "bomb.png");
  ASSERT_EQ(shot.width, kWidth);
  ASSERT_EQ(shot.height, kHeight);

  // The same scene headless says where each widget is.
  sim::GameHost host{GameOptions{}};
  host.game().launch();
  std::ostringstream out;
  sim::ScenarioRunner runner(host, out);
  runner.setStep(0.0166667);
  host.install(runner);
  host.engine().frame(0.0166667);
  ASSERT_EQ(runner.runText(kScript, "bomb.scn"), 0) << out.str();
  const ScreenLayout screen = ScreenLayout::forWindow(kWidth, kHeight);
  auto where = [&](const char* path) {
    const Object* o = host.engine().findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? screen.toWindow(screenRectOf(*o)) : Rect{};
  };

  const Rect marker = where("HUD/Minimap/Markers/Marker0");
  EXPECT_LT(marker.y, where("HUD/Minimap").y + 12) << "ahead and far: at the top of the rim";
  EXPECT_GT(count(shot, marker, orange), static_cast<int>(marker.w * marker.h / 3)) << "the bomb's marker";
  const Vec2 player = hueSaturation(shot.at(static_cast<int>(where("HUD/Minimap/Player").x + 6),
                                            static_cast<int>(where("HUD/Minimap/Player").y + 6)));
  EXPECT_LT(hueDistance(player.x, 200), 20) << "the player's dot";
  const Rect disc = where("HUD/Minimap");
  const int walls = count(shot, disc, [](Vec3 c) { return luminance(c) > 0.55f && hueSaturation(c).y < 0.2f; });
  EXPECT_GT(walls, 400) << "the walls about the player";

  // The beacon: a column of light right above the bomb in the middle of the view.
  EXPECT_GT(count(shot, {kWidth / 2.0f - 10, 200, 20, 140}, orange), 5) << "no beacon over the bomb";

  // The countdown's label and the hint: light letters on their dark panels.
  auto letters = [&](Rect r) { return count(shot, r, [](Vec3 c) { return luminance(c) > 0.55f; }); };
  EXPECT_GT(letters(where("HUD/timer/Label")), 30) << "the countdown's label";
  EXPECT_GT(letters(where("HUD/DefuseHint/Text")), 300) << "the defuse hint";
}

}  // namespace
}  // namespace sp
