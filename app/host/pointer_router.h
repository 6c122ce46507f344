#pragma once
// Mouse presses and touches on the game's interface, in canvas units. A press captures
// what it starts on: a button or toggle is pressed when the pointer is released over
// it again, a slider follows the pointer while held, a drag across a scrolling list
// scrolls it, and an on-screen touch control (in play only) holds its key or feeds the
// move and look axes while pressed. Several pointers at once: one per finger.
// SDL-free, so that it is tested headless against the real scenes.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/handle.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/ui/touch_control.h"
#include "engine/ui/widgets.h"
#include "render/ui_layout.h"

namespace sp {
class Engine;
}

namespace sp::host {

inline constexpr std::int64_t kMousePointer = -1;

struct PointerEvent {
  enum class Phase { Down, Move, Up };
  Phase phase = Phase::Down;
  std::int64_t id = kMousePointer;  // a finger's id otherwise
  Vec2 at{0, 0};                    // canvas units
};

// The topmost touch control under a point, if the topmost pointer target there is one.
TouchControl* touchControlAt(const std::vector<UiItem>& items, Vec2 at);
// The scrolling list under a point, unless something that takes presses covers it.
ScrollList* scrollListAt(const std::vector<UiItem>& items, Vec2 at);
// A stick's value for a finger at `at`: -1..1 from its centre, y up, length at most 1.
Vec2 stickValue(const Rect& stick, Vec2 at);

class PointerRouter {
 public:
  static constexpr float kScrollSlop = 12;  // canvas units a press moves before it scrolls
  static constexpr float kWheelStep = 90;   // canvas units a wheel notch scrolls

  // `inPlay`: touch controls act only while a level is being played.
  void handle(Engine& engine, const PointerEvent& event, bool inPlay);
  void wheel(Engine& engine, Vec2 at, Vec2 notches);
  // Once a frame, after the events and before the engine's frame: held touch controls
  // apply, and presses released since the last frame are let go (so that a tap shorter
  // than a frame still holds its key for one frame).
  void update(Engine& engine, bool inPlay);
  // Lets go of everything (the window lost focus).
  void releaseAll(Engine& engine);
  // Forgets every press without touching Input (the engine it fed is gone).
  void forget();

  std::size_t presses() const { return presses_.size(); }

  // Told of what a press did to the interface (a button or toggle pressed, a slider
  // dragged to value.x, a list scrolled to value), so that a recording can keep it.
  std::function<void(Component& widget, Vec2 value)> acted;

 private:
  struct Press {
    std::int64_t id;
    Vec2 start, at;
    Ref<Component> control;  // Button, Toggle or Slider
    Ref<TouchControl> touch;
    Ref<ScrollList> list;
    bool scrolling = false;
    bool released = false;
  };
  Press* find(std::int64_t id);
  void scrollBy(ScrollList& list, Vec2 delta);
  void slide(Slider& slider, float value);

  std::vector<Press> presses_;
  std::vector<KeyCode> touchKeys_;  // held by touch controls in the last update
  bool stickWasHeld_ = false;
};

}  // namespace sp::host
