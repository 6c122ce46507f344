#pragma once
// The screen the interface is laid out on. The host hands over the drawable's size in
// pixels and the safe-area insets in pixels (a web host multiplies its CSS sizes by the
// device pixel ratio first); everything else follows from them.
//
// The 1280 x 720 reference always fits whole inside the safe area: one canvas unit is
// min(safe width / 1280, safe height / 720) pixels, and the canvas is as many units as
// the window holds, so the longer side gains room (1280 x 960 at 4:3, 1680 x 720 at
// 21:9) rather than leaving bands. Text and buttons keep the size they have at 16:9.
#include "engine/math.h"
#include "engine/ui/rect.h"

namespace sp {

struct ScreenInsets {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const ScreenInsets&, const ScreenInsets&) = default;
};

struct ScreenLayout {
  float scale = 1.0f;                                      // window pixels per canvas unit
  Vec2 size{kReferenceWidth, kReferenceHeight};            // canvas units, the whole window
  Rect safeArea{0, 0, kReferenceWidth, kReferenceHeight};  // canvas units

  // Sizes below one pixel count as one; insets are clamped into the window.
  static ScreenLayout forWindow(int widthPx, int heightPx, ScreenInsets insetsPx = {});

  Rect bounds() const { return {0, 0, size.x, size.y}; }
  Vec2 toCanvas(Vec2 windowPx) const { return windowPx / scale; }
  Vec2 toWindow(Vec2 canvas) const { return canvas * scale; }
  Rect toWindow(const Rect& r) const { return {r.x * scale, r.y * scale, r.w * scale, r.h * scale}; }
  friend bool operator==(const ScreenLayout&, const ScreenLayout&) = default;
};

}  // namespace sp
