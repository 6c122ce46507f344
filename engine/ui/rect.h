#pragma once
// Every widget's rectangle, in the units of the 1280 x 720 reference canvas, relative
// to the parent widget's rectangle (origin top-left, y down). Anchors stretch a side
// with the parent: the renderer and the pointer use the same layout. The object's
// transform scale shrinks or grows it about its centre.
#include "engine/component.h"
#include "engine/math.h"

namespace sp {

struct Rect {
  float x = 0, y = 0, w = 100, h = 30;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr float kCanvasWidth = 1280.0f;
inline constexpr float kCanvasHeight = 720.0f;

class RectTransform : public Component {
 public:
  Rect rect;
  bool stretch = false;  // fill the parent's rectangle, inset by rect.x/rect.y on every side

  // The rectangle on the reference canvas, after parents, stretching and scale.
  Rect screenRect() const;
};

// The rectangle of an object's widget (a full canvas when it has none).
Rect screenRectOf(const Object& object);

}  // namespace sp
