/*
 * Fits the canvas by the tighter axis and halves the slack: 1920 x 1200 gives scale 1.5 and origin
 * (0, 60).
 */
#include "render/canvas_mapping.h"

#include <algorithm>

namespace sp {

CanvasMapping CanvasMapping::forWindow(int widthPx, int heightPx) {
  // A side of 0 would make the scale 0, and toCanvas() divides by it.
  const float w = static_cast<float>(std::max(widthPx, 1));
  const float h = static_cast<float>(std::max(heightPx, 1));
  CanvasMapping m;
  m.scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
  m.origin = {(w - kCanvasWidth * m.scale) / 2, (h - kCanvasHeight * m.scale) / 2};
  return m;
}

}  // namespace sp
