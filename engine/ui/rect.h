#pragma once
// Every widget's rectangle, in canvas units relative to the parent widget's rectangle
// (origin top-left, y down). `rect` is where the widget sits when its parent has the
// size it was laid out for: the 1280 x 720 reference screen at the top, a parent's own
// `rect` below it. When the parent is larger or smaller than that (the screen at 4:3 or
// 21:9), each side of the widget follows the parent's growth by its anchor: 0 stays
// with the parent's left or top, 1 moves with its right or bottom, 0.5 keeps it centred.
// The defaults (all 0) keep a widget where its rect says from the top-left corner. The
// renderer and the pointer use the same layout. The object's transform scale shrinks or
// grows it and everything it holds about its centre.
#include "engine/component.h"
#include "engine/math.h"

namespace sp {

struct Rect {
  float x = 0, y = 0, w = 100, h = 30;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr float kReferenceWidth = 1280.0f;
inline constexpr float kReferenceHeight = 720.0f;

// How much of the parent's growth the widget's left/top (min) and right/bottom (max)
// sides follow, each 0..1.
struct Anchors {
  Vec2 min{0, 0}, max{0, 0};
  friend bool operator==(const Anchors&, const Anchors&) = default;
};

namespace anchors {
inline constexpr Anchors kTopLeft{{0, 0}, {0, 0}};
inline constexpr Anchors kTop{{0.5f, 0}, {0.5f, 0}};
inline constexpr Anchors kTopRight{{1, 0}, {1, 0}};
inline constexpr Anchors kLeft{{0, 0.5f}, {0, 0.5f}};
inline constexpr Anchors kCentre{{0.5f, 0.5f}, {0.5f, 0.5f}};
inline constexpr Anchors kRight{{1, 0.5f}, {1, 0.5f}};
inline constexpr Anchors kBottomLeft{{0, 1}, {0, 1}};
inline constexpr Anchors kBottom{{0.5f, 1}, {0.5f, 1}};
inline constexpr Anchors kBottomRight{{1, 1}, {1, 1}};
inline constexpr Anchors kStretch{{0, 0}, {1, 1}};
}  // namespace anchors

class RectTransform : public Component {
 public:
  Rect rect;
  Anchors anchors = anchors::kTopLeft;
  // Fill the parent's rectangle, inset by rect.x/rect.y on every side, whatever size it
  // was laid out for.
  bool stretch = false;
  // Laid out in the part of the parent inside the screen's safe area (clear of a
  // phone's notch and rounded corners), so a control there stays reachable.
  bool safeArea = false;

  // The rectangle on the canvas, after parents, anchors and scale.
  Rect screenRect() const;
};

// The rectangle of an object's widget (the whole screen when it has none).
Rect screenRectOf(const Object& object);
// How much its own scale and every scale above it shrink or grow the widget (its text
// with it).
Vec2 screenScaleOf(const Object& object);

}  // namespace sp
