// render_demo's picture, checked against the scene it draws: the right size, not
// blank, rich in colour across its middle (textured, lit surfaces), the three menu buttons where their rectangles say
// in their own colours, the sky behind them something else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/screen.h"
#include "engine/ui/widgets.h"
#include "render/demo/demo_scene.h"
#include "tests/support/gl_process.h"
#include "tests/support/picture.h"

namespace sp {
namespace {

constexpr int kWidth = 1000, kHeight = 700;  // not the canvas' shape: bands above and below

using DemoRun = testing_support::ProcessRun;
using testing_support::kNoGl;

DemoRun runDemo(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  std::vector<std::string> argv{SP_RENDER_DEMO};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing_support::runGlProcess(std::move(argv), dir);
}

using testing_support::hueDistance;
using testing_support::hueSaturation;
using testing_support::load;
using testing_support::Picture;

// The desktop's GL 3.3 core shaders, and the phone's GLES 3.0 ones where the machine
// can make such a context.
class DemoScreenshot : public ::testing::TestWithParam<bool> {};

TEST_P(DemoScreenshot, ButtonsAreWhereTheirRectanglesSay) {
  const bool gles = GetParam();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("render_demo_test_" + std::to_string(getpid()) + (gles ? "_gles" : "_core"));
  std::filesystem::create_directories(dir);
  const auto png = dir / "demo.png";
  std::vector<std::string> args{
      "--size",    std::to_string(kWidth) + "x" + std::to_string(kHeight), "--frames", "3", "--hidden", "--screenshot",
      png.string()};
  if (gles) args.push_back("--gles");
  const DemoRun run = runDemo(args, dir);
  const Picture shot = load(png);
  testing_support::keepScreenshots(dir, (gles ? "demo_gles" : "demo_core"));
  std::filesystem::remove_all(dir);
  if (run.exitCode == kNoGl) GTEST_SKIP() << "no GL context on this machine: " << run.errors;
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  if (gles && run.output.find("OpenGL ES") == std::string::npos)
    GTEST_SKIP() << "no GLES context on this machine; the demo ran on " << run.output;
  ASSERT_EQ(shot.width, kWidth);
  ASSERT_EQ(shot.height, kHeight);

  std::set<unsigned> colours;
  for (std::size_t i = 0; i + 2 < shot.rgb.size(); i += 3)
    colours.insert(shot.rgb[i] << 16 | shot.rgb[i + 1] << 8 | shot.rgb[i + 2]);
  EXPECT_GT(colours.size(), 2000u) << "the picture is nearly blank";
  // Every surface textured, lit and shaded: far more than flat faces' few hundred colours.
  EXPECT_GE(shot.middleBandColours(), 6400u);

  // The same scene, headless, says where the buttons are and what colour they are.
  Engine engine;
  engine.scenes().setBuildList(demoBuildList({}));
  engine.scenes().load(0);
  engine.frame(1.0 / 60);
  const ScreenLayout map = ScreenLayout::forWindow(kWidth, kHeight);
  const Vec3 sky = shot.at(kWidth / 2, 4);  // above the canvas: only the world is there
  for (const std::string& path : kDemoButtonPaths) {
    SCOPED_TRACE(path);
    Object* button = engine.findByPath(path);
    ASSERT_NE(button, nullptr);
    const Color c = button->get<Image>()->color;
    const Vec2 want = hueSaturation({c.r, c.g, c.b});
    const Rect r = map.toWindow(screenRectOf(*button));
    // Left and right of the label, clear of the border and of the shop's coin.
    for (const float fx : {0.2f, 0.85f})
      for (const float fy : {0.35f, 0.65f}) {
        const Vec3 got = shot.at(static_cast<int>(r.x + r.w * fx), static_cast<int>(r.y + r.h * fy));
        const Vec2 hs = hueSaturation(got);
        EXPECT_LT(hueDistance(hs.x, want.x), 20.0f) << "at " << fx << "," << fy << ": hue " << hs.x;
        EXPECT_GT(hs.y, 0.4f) << "at " << fx << "," << fy;
        EXPECT_GT(glm::length(got - sky), 0.25f) << "the button looks like the sky";
      }
  }
  EXPECT_GT(sky.b, sky.r);  // the sky is blue
}

INSTANTIATE_TEST_SUITE_P(Flavours, DemoScreenshot, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Gles30" : "Core33"; });

}  // namespace
}  // namespace sp
