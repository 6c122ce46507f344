// render_demo's picture, checked against the scene it draws: the right size, not
// blank, the three menu buttons where their rectangles say in their own colours, the
// sky behind them something else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "engine/ui/widgets.h"
#include "render/canvas_mapping.h"
#include "render/demo/demo_scene.h"
#include "tests/support/picture.h"

extern char** environ;

namespace sp {
namespace {

constexpr int kWidth = 1000, kHeight = 700;  // not the canvas' shape: bands above and below
constexpr int kNoGl = 77;

struct DemoRun {
  int exitCode = -1;
  std::string output, errors;
};

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the demo with the environment a GL process needs here: the offscreen video
// driver unless one is chosen, no sound device, and no leak check (Mesa's own leaks).
DemoRun runDemo(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  std::vector<std::string> env;
  bool video = false, audio = false;
  std::string asan = "detect_leaks=0";
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    if (var.rfind("ASAN_OPTIONS=", 0) == 0) {
      asan = var.substr(13) + ":detect_leaks=0";
      continue;
    }
    video = video || var.rfind("SDL_VIDEODRIVER=", 0) == 0;
    audio = audio || var.rfind("SDL_AUDIODRIVER=", 0) == 0;
    env.push_back(var);
  }
  env.push_back("ASAN_OPTIONS=" + asan);
  if (!video) env.push_back("SDL_VIDEODRIVER=offscreen");
  if (!audio) env.push_back("SDL_AUDIODRIVER=dummy");

  std::vector<std::string> argvStrings{SP_RENDER_DEMO};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  auto pointers = [](std::vector<std::string>& v) {
    std::vector<char*> p;
    p.reserve(v.size() + 1);
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  std::vector<char*> argv = pointers(argvStrings), envp = pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const auto out = dir / "stdout.txt", err = dir / "stderr.txt";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  DemoRun run;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.errors = "cannot start " + argvStrings[0];
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = slurp(out);
  run.errors = slurp(err);
  return run;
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

  // The same scene, headless, says where the buttons are and what colour they are.
  Engine engine;
  engine.scenes().setBuildList(demoBuildList({}));
  engine.scenes().load(0);
  engine.frame(1.0 / 60);
  const CanvasMapping map = CanvasMapping::forWindow(kWidth, kHeight);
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
