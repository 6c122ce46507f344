// The reference canvas fitted to windows of every shape, and the pointer's way back.
#include "render/canvas_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace sp {
namespace {

struct MappingCase {
  int w, h;
  float scale, originX, originY;
};

TEST(CanvasMapping, FitsWholeAndCentres) {
  const MappingCase cases[] = {
      {1280, 720, 1.0f, 0, 0},                                            // the reference itself
      {2560, 1440, 2.0f, 0, 0},                                           // same shape, twice the pixels
      {640, 360, 0.5f, 0, 0},          {1000, 700, 0.78125f, 0, 68.75f},  // taller: bands above and below
      {2400, 1080, 1.5f, 240, 0},                                         // a phone held sideways: bands left and right
      {720, 1280, 0.5625f, 0, 437.5f},                                    // upright
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const CanvasMapping m = CanvasMapping::forWindow(c.w, c.h);
    EXPECT_FLOAT_EQ(m.scale, c.scale);
    EXPECT_FLOAT_EQ(m.origin.x, c.originX);
    EXPECT_NEAR(m.origin.y, c.originY, 1e-3);
    // The canvas' far corner lands inside the window, symmetric with the origin.
    const Vec2 far = m.toWindow(Vec2{kCanvasWidth, kCanvasHeight});
    EXPECT_NEAR(far.x, static_cast<float>(c.w) - m.origin.x, 1e-3);
    EXPECT_NEAR(far.y, static_cast<float>(c.h) - m.origin.y, 1e-3);
  }
}

TEST(CanvasMapping, PointerRoundTripsAndMayLieOutsideTheCanvas) {
  const CanvasMapping m = CanvasMapping::forWindow(2400, 1080);
  for (const Vec2 p : {Vec2{0, 0}, Vec2{640, 360}, Vec2{1280, 720}, Vec2{-100, 50}}) {
    const Vec2 back = m.toCanvas(m.toWindow(p));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
  }
  // The window's left edge is in the band left of the canvas.
  EXPECT_LT(m.toCanvas(Vec2{0, 540}).x, 0.0f);
  EXPECT_NEAR(m.toCanvas(Vec2{1200, 540}).x, 640.0f, 1e-3);
  const Rect r = m.toWindow(Rect{100, 50, 200, 40});
  EXPECT_FLOAT_EQ(r.x, 240 + 150);
  EXPECT_FLOAT_EQ(r.y, 75);
  EXPECT_FLOAT_EQ(r.w, 300);
  EXPECT_FLOAT_EQ(r.h, 60);
}

TEST(CanvasMapping, DegenerateWindowsStayFinite) {
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{-5, 100}, std::pair{1, 1}}) {
    const CanvasMapping m = CanvasMapping::forWindow(w, h);
    EXPECT_GT(m.scale, 0.0f);
    EXPECT_TRUE(std::isfinite(m.toCanvas(Vec2{0, 0}).x));
  }
}

}  // namespace
}  // namespace sp
