/*
 * Fits the reference screen into the part of the window left by the insets, then expresses window
 * and safe area in canvas units.
 */
#include "engine/ui/screen.h"

#include <algorithm>
#include <cmath>

namespace sp {

namespace {
float inset(float px, float limit) {
  return std::isfinite(px) ? std::clamp(px, 0.0f, limit) : 0.0f;
}
}  // namespace

ScreenLayout ScreenLayout::forWindow(int widthPx, int heightPx, ScreenInsets insetsPx) {
  const float w = static_cast<float>(std::max(widthPx, 1));
  const float h = static_cast<float>(std::max(heightPx, 1));
  // At least a pixel of safe area on each axis, whatever the insets claim.
  const float left = inset(insetsPx.left, w - 1), right = inset(insetsPx.right, w - 1 - left);
  const float top = inset(insetsPx.top, h - 1), bottom = inset(insetsPx.bottom, h - 1 - top);
  const float safeW = w - left - right, safeH = h - top - bottom;
  ScreenLayout s;
  // A 1600 x 720 window with a left inset of 100 has 1500 x 720 safe pixels: the height decides,
  // the scale is 1 and the canvas is 1600 x 720.
  s.scale = std::min(safeW / kReferenceWidth, safeH / kReferenceHeight);
  s.size = {w / s.scale, h / s.scale};
  s.safeArea = {left / s.scale, top / s.scale, safeW / s.scale, safeH / s.scale};
  return s;
}

}  // namespace sp
