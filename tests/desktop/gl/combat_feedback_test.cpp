// The combat feedback in the game's own window: a Zombies level played into a fight
// saves what the screen shows, and the pictures are read back. A hit from behind marks
// the bottom of the ring round the crosshair, a kill lights the red marker and the kill
// notice under it, and low health reddens the screen's corners and the health figure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

std::string fightScript(const fs::path& dir) {
  const std::string shot = "screenshot " + dir.string() + "/";
  return "set SelectedMode 2\n"
         "set SelectedLevel 0\n"
         "set smg 1\n"
         "set SelectedWeapon 1   # the automatic: held down, it fires until the kill\n"
         "load ZombiesLevels\n"
         "run 0.5\n" +
         shot +
         "calm.png\n"
         "run until HurtFlash active max 60\n"
         "target Torso\n"
         "turn 180\n"
         "run 0.5\n"
         "run until HurtFlash active max 5\n"
         "run 0.4   # past the flash: the marker alone\n"
         "expect combat direction behind\n" +
         shot +
         "behind.png\n"
         "target Torso\n"
         "hold Mouse0\n"
         "run until HitMarkerKill active max 8\n"
         "release Mouse0\n"
         "run 1f\n" +
         shot +
         "kill.png\n"
         "run until LowHealthVignette active max 40\n"
         "run 0.5\n" +
         shot + "low_health.png\n";
}

// Pixels of a rectangle near the hue, saturated and bright enough to be a mark drawn.
int countHue(const Picture& p, int x0, int y0, int x1, int y1, float hue) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Vec3 c = p.at(x, y);
      const Vec2 hs = hueSaturation(c);
      n += hueDistance(hs.x, hue) < 20 && hs.y > 0.6f && std::max({c.r, c.g, c.b}) > 0.55f ? 1 : 0;
    }
  return n;
}

float redness(Vec3 c) {
  return c.r - (c.g + c.b) / 2;
}

TEST(CombatFeedbackScreenshots, AFightShowsWhereHitsCameFromWhatTheShotsDidAndLowHealth) {
  const fs::path dir = fs::temp_directory_path() / ("combat_feedback_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const auto script = dir / "fight.scn";
  std::ofstream(script) << fightScript(dir);
  const testing_support::ProcessRun r = testing_support::playScenarioInWindow(SP_STRIKEPOINT, script, dir);
  if (r.exitCode == kNoGl) {
    fs::remove_all(dir);
    GTEST_SKIP() << "no GL context on this machine: " << r.errors;
  }
  ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
  const Picture calm = load(dir / "calm.png"), behind = load(dir / "behind.png"), kill = load(dir / "kill.png"),
                low = load(dir / "low_health.png");
  testing_support::keepScreenshots(dir, "combat_feedback");
  fs::remove_all(dir);
  for (const Picture* p : {&calm, &behind, &kill, &low}) ASSERT_EQ(p->width, 1280);

  constexpr float kRed = 3;  // the markers' and the notice's red
  // Calm: nothing red round the crosshair, nor below it where a hit from behind shows.
  EXPECT_LT(countHue(calm, 600, 320, 680, 400, kRed), 5);
  EXPECT_LT(countHue(calm, 560, 495, 720, 525, kRed), 5);
  {
    SCOPED_TRACE("behind.png");
    // The marker lies across the bottom of the ring, 150 units below the centre.
    EXPECT_GT(countHue(behind, 560, 495, 720, 525, kRed), 300);
    EXPECT_LT(countHue(behind, 560, 195, 720, 225, kRed), 5) << "nothing marked ahead";
  }
  {
    SCOPED_TRACE("kill.png");
    EXPECT_GT(countHue(kill, 615, 335, 665, 385, kRed), 30) << "no red kill marker round the crosshair";
    EXPECT_GT(countHue(kill, 500, 445, 780, 490, kRed), 60) << "no kill notice under the crosshair";
    EXPECT_GT(countHue(kill, 540, 490, 740, 528, 38), 60) << "no coins on the kill notice";
  }
  {
    SCOPED_TRACE("low_health.png");
    // The corners, where the vignette is deepest, turn red; so does the health figure.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{1262, 2}, std::pair{2, 702}, std::pair{1262, 702}}) {
      const Vec3 c = low.mean(x, y, x + 16, y + 16);
      EXPECT_GT(redness(c), 0.25f) << x << "," << y;
      EXPECT_GT(redness(c), redness(calm.mean(x, y, x + 16, y + 16)) + 0.1f) << x << "," << y;
    }
    EXPECT_GT(countHue(low, 150, 170, 235, 210, 5), 40) << "the health figure is not red";
    EXPECT_EQ(countHue(calm, 150, 170, 235, 210, 5), 0);
  }
}

}  // namespace
}  // namespace sp
