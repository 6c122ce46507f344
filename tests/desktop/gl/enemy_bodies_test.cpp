// Enemies' bodies in the game's own window: a soldier stands in front of the player in
// its green uniform with its head above it, and once killed it lies on the ground where
// it stood instead of vanishing or standing on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/gl_process.h"
#include "tests/support/picture.h"

namespace sp {
namespace {

namespace fs = std::filesystem;
using testing_support::kNoGl;
using testing_support::load;
using testing_support::Picture;

std::string bodiesScript(const fs::path& dir) {
  const std::string shot = "screenshot " + dir.string() + "/";
  return "set SelectedMode 1\n"
         "set SelectedLevel 0\n"
         "set AutoShootState 0\n"
         "load ShootingLevels\n"
         "run 1\n"
         "place Player 0 0 38 0\n"
         "place Soldier2 0.6 0 34.2 200\n"
         "aim Soldier2/Torso\n"
         "run 0.3\n" +
         shot +
         "standing.png\n"
         "kill enemies\n"
         "run 1.5\n" +
         shot + "dead.png\n";
}

// Pixels of the soldiers' olive greens, lit or in shade: green clearly above both red and
// blue, where the level's grey ground and walls, sand and sky are not.
int uniformPixels(const Picture& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Vec3 c = p.at(x, y);
      n += c.g > 0.05f && c.g > 1.08f * c.r && c.g > 1.15f * c.b ? 1 : 0;
    }
  return n;
}

TEST(EnemyBodyScreenshots, ASoldierStandsWithItsHeadAboveItsBodyAndFallsToABodyThatLies) {
  const fs::path dir = fs::temp_directory_path() / ("enemy_bodies_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const auto script = dir / "bodies.scn";
  std::ofstream(script) << bodiesScript(dir);
  const testing_support::ProcessRun r = testing_support::playScenarioInWindow(SP_STRIKEPOINT, script, dir);
  if (r.exitCode == kNoGl) {
    fs::remove_all(dir);
    GTEST_SKIP() << "no GL context on this machine: " << r.errors;
  }
  ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
  const Picture standing = load(dir / "standing.png"), dead = load(dir / "dead.png");
  testing_support::keepScreenshots(dir, "enemy_bodies");
  fs::remove_all(dir);
  ASSERT_EQ(standing.width, 1280);
  ASSERT_EQ(dead.width, 1280);

  // Standing, aimed at: the torso fills the crosshair, the legs go down below it in the
  // same green, and the head above is not green (skin and helmet).
  EXPECT_GT(uniformPixels(standing, 610, 380, 670, 410), 1500) << "no uniform at the crosshair";
  EXPECT_GT(uniformPixels(standing, 610, 450, 670, 520), 3000) << "no legs below the torso";
  EXPECT_LT(uniformPixels(standing, 620, 270, 660, 300), 200) << "the head is drawn as body";
  // Dead: the crosshair looks past where it stood; the body lies on the ground below.
  EXPECT_LT(uniformPixels(dead, 610, 300, 670, 410), 100) << "the body still stands";
  EXPECT_GT(uniformPixels(dead, 520, 430, 760, 545), 2000) << "no body lying on the ground";
}

}  // namespace
}  // namespace sp
