#pragma once
// The 1280 x 720 reference canvas on a window: scaled by min(w/1280, h/720) so it
// always fits whole, and centred. The 3D view fills the whole window behind it.
#include "engine/math.h"
#include "engine/ui/rect.h"

namespace sp {

struct CanvasMapping {
  float scale = 1.0f;  // window pixels per canvas unit
  Vec2 origin{0, 0};   // window pixel of the canvas' top-left corner

  static CanvasMapping forWindow(int widthPx, int heightPx);

  Vec2 toCanvas(Vec2 windowPx) const { return (windowPx - origin) / scale; }
  Vec2 toWindow(Vec2 canvas) const { return origin + canvas * scale; }
  Rect toWindow(const Rect& r) const {
    const Vec2 p = toWindow(Vec2{r.x, r.y});
    return {p.x, p.y, r.w * scale, r.h * scale};
  }
};

}  // namespace sp
