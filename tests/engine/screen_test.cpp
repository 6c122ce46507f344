// The screen of every shape: the reference fits whole in the safe area, the longer side
// gains room, and the pointer's way back.
#include "engine/ui/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace sp {
namespace {

struct ScreenCase {
  int w, h;
  ScreenInsets insets;
  float scale;
  Vec2 size;
  Rect safe;
};

TEST(ScreenLayout, FitsTheReferenceInTheSafeAreaAndGrowsTheLongerSide) {
  const ScreenCase cases[] = {
      {1280, 720, {}, 1.0f, {1280, 720}, {0, 0, 1280, 720}},                   // the reference itself
      {2560, 1440, {}, 2.0f, {1280, 720}, {0, 0, 1280, 720}},                  // same shape, twice the pixels
      {1024, 768, {}, 0.8f, {1280, 960}, {0, 0, 1280, 960}},                   // 4:3: taller
      {2520, 1080, {}, 1.5f, {1680, 720}, {0, 0, 1680, 720}},                  // 21:9: wider
      {720, 1280, {}, 0.5625f, {1280, 2275.5557f}, {0, 0, 1280, 2275.5557f}},  // upright
      // A phone with its notch on the left: the reference fits beside it.
      {2400, 1080, {120, 0, 60, 30}, 1.4583334f, {1645.7142f, 740.57141f}, {82.285713f, 0, 1522.2856f, 720}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const ScreenLayout s = ScreenLayout::forWindow(c.w, c.h, c.insets);
    EXPECT_FLOAT_EQ(s.scale, c.scale);
    EXPECT_NEAR(s.size.x, c.size.x, 1e-2);
    EXPECT_NEAR(s.size.y, c.size.y, 1e-2);
    EXPECT_NEAR(s.safeArea.x, c.safe.x, 1e-2);
    EXPECT_NEAR(s.safeArea.y, c.safe.y, 1e-2);
    EXPECT_NEAR(s.safeArea.w, c.safe.w, 1e-2);
    EXPECT_NEAR(s.safeArea.h, c.safe.h, 1e-2);
    EXPECT_GE(s.safeArea.w, kReferenceWidth - 1e-2);
    EXPECT_GE(s.safeArea.h, kReferenceHeight - 1e-2);
    // The canvas covers the window exactly: no bands.
    const Vec2 far = s.toWindow(s.size);
    EXPECT_NEAR(far.x, static_cast<float>(c.w), 1e-2);
    EXPECT_NEAR(far.y, static_cast<float>(c.h), 1e-2);
  }
}

TEST(ScreenLayout, PointerRoundTrips) {
  const ScreenLayout s = ScreenLayout::forWindow(2400, 1080);
  for (const Vec2 p : {Vec2{0, 0}, Vec2{640, 360}, Vec2{1600, 720}, Vec2{-100, 50}}) {
    const Vec2 back = s.toCanvas(s.toWindow(p));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
  }
  EXPECT_NEAR(s.toCanvas(Vec2{1200, 540}).x, 800.0f, 1e-3);
  EXPECT_EQ(s.toWindow(Rect{100, 50, 200, 40}), (Rect{150, 75, 300, 60}));
}

TEST(ScreenLayout, DegenerateWindowsAndInsetsStayFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<int, int> sizes[] = {{0, 0}, {-5, 100}, {1, 1}, {800, 600}};
  const ScreenInsets insets[] = {{}, {-10, -10, -10, -10}, {5000, 5000, 5000, 5000}, {nan, nan, nan, nan}};
  for (const auto& [w, h] : sizes) {
    for (const ScreenInsets& i : insets) {
      const ScreenLayout s = ScreenLayout::forWindow(w, h, i);
      EXPECT_GT(s.scale, 0.0f);
      EXPECT_TRUE(std::isfinite(s.size.x) && std::isfinite(s.size.y));
      EXPECT_GE(s.safeArea.x, 0.0f);
      EXPECT_GE(s.safeArea.y, 0.0f);
      EXPECT_LE(s.safeArea.x + s.safeArea.w, s.size.x + 1e-3);
      EXPECT_LE(s.safeArea.y + s.safeArea.h, s.size.y + 1e-3);
    }
  }
}

}  // namespace
}  // namespace sp
