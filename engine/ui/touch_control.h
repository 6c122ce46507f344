#pragma once
// An on-screen control of a touch-controls canvas. While a finger (or the mouse)
// presses it, it holds its key, or feeds Input's move or look axis; the backend that
// owns the pointer (the desktop window, a phone) applies it, so the game only reads Input.
#include "engine/component.h"
#include "engine/input.h"

namespace sp {

class TouchControl : public Component {
 public:
  enum class Kind { Key, MoveStick, LookPad };
  Kind kind = Kind::Key;
  KeyCode key = KeyCode::None;
  float lookSensitivity = 0.25f;  // degrees per canvas unit dragged
};

}  // namespace sp
