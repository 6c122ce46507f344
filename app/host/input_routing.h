#pragma once
// What a host does with the mouse, the fingers and the keyboard before the pointer
// router sees them. Captured for look, the mouse aims and fires and never presses the
// interface; free, it points and its presses are never shots. A finger shows the
// touch controls (before it is routed, so that it lands on them); the mouse and the
// keyboard hide them. A browser follows a tap with made-up mouse events at the same
// point: those are dropped. SDL-free, so that it is tested headless.
#include <cstdint>
#include <functional>
#include <optional>

#include "app/host/pointer_router.h"
#include "engine/input.h"
#include "engine/math.h"

namespace sp {
class Engine;
}

namespace sp::host {

class InputRouting {
 public:
  static constexpr float kEchoSlack = 4;  // window pixels from the last touch

  // Hands a press, a move or a release (window pixels) on to the interface.
  using Point = std::function<void(PointerEvent::Phase phase, std::int64_t id, Vec2 windowPx)>;

  // A key went down on a keyboard (not a phone's back key, not a repeat).
  void keyDown(Engine& engine);
  void finger(Engine& engine, PointerEvent::Phase phase, std::int64_t id, Vec2 windowPx, const Point& point);
  // `captured`: the pointer is locked for look. `key`: Mouse0/1/2, or None.
  void mouseButton(Engine& engine, bool down, KeyCode key, Vec2 windowPx, bool captured, const Point& point);
  // `moved`: the mouse itself moved (not a warp to where it was).
  void mouseMotion(Engine& engine, Vec2 windowPx, bool moved, bool captured, const Point& point);
  void forget() { lastTouch_.reset(); }

 private:
  bool echoesTouch(Vec2 windowPx) const;
  void mouseInUse(Engine& engine);

  std::optional<Vec2> lastTouch_;
};

}  // namespace sp::host
