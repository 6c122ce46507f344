#pragma once
// One hidden window with a GL context and a renderer for a whole test suite; tests
// skip, saying why, where this machine cannot make a context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "render/renderer.h"
#include "render/screenshot.h"
#include "render/window.h"

namespace sp::testing {

// Without a display the offscreen driver still makes a context (Mesa's llvmpipe).
inline void preferOffscreenVideo() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

class GlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 640, kHeight = 360;  // half the reference canvas

  static void SetUpTestSuite() {
    preferOffscreenVideo();
    window_ = new Window;
    WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    options.resizable = false;
    if (auto error = window_->create("render_gl_tests", kWidth, kHeight, options)) {
      skipReason_ = "no GL context on this machine: " + *error;
      return;
    }
    std::string error;
    renderer_ = Renderer::create(Window::glLoader(), error).release();
    if (!renderer_) rendererError_ = error;
  }
  static void TearDownTestSuite() {
    delete renderer_;
    renderer_ = nullptr;
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
    ASSERT_NE(renderer_, nullptr) << "a context was made but the renderer cannot start: " << rendererError_;
  }

  // Draws the engine's scenes and reads the picture back.
  static RgbImage draw(Engine& engine) {
    const Window::Size size = window_->size();
    renderer_->drawFrame(engine, size.width, size.height);
    RgbImage image = readFramebuffer(renderer_->functions(), size.width, size.height);
    EXPECT_EQ(renderer_->functions().GetError(), gl::kNoError);
    return image;
  }

  static inline Window* window_ = nullptr;
  static inline Renderer* renderer_ = nullptr;
  static inline std::string skipReason_;
  static inline std::string rendererError_;
};

struct Rgb {
  int r, g, b;
};
inline Rgb pixel(const RgbImage& image, int x, int y) {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
  return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

}  // namespace sp::testing
