#pragma once
// An on-screen control of a touch-controls canvas. While a finger (or the mouse)
// presses it, it holds its key, or feeds Input's move or look axis; the backend that
// owns the pointer (the desktop window, a phone) applies it, so the game only reads Input.
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/input.h"

namespace sp {

class Engine;

class TouchControl : public Component {
 public:
  enum class Kind { Key, MoveStick, LookPad };
  Kind kind = Kind::Key;
  KeyCode key = KeyCode::None;
  float lookSensitivity = 0.25f;  // degrees per canvas unit dragged
};

// Shows what is drawn for touch play while the player plays by touch
// (Input::touchControls), and what is drawn for the mouse and keyboard otherwise, so
// that thumbs' pads never cover the view of a player with a mouse.
class TouchControlsShown : public Component {
 public:
  std::vector<Ref<Object>> forTouch;
  std::vector<Ref<Object>> forKeys;

  void awake() override { apply(); }
  void update() override { apply(); }
  void apply();
};

// The player took up touch (true) or the mouse and keyboard: every touch-controls
// canvas follows at once, so that the touch that shows them also lands on them.
void useTouchControls(Engine& engine, bool on);
// Whether the object is one that the first touch shows (a touch control hidden while
// the mouse and keyboard are in use).
bool shownByTouch(Engine& engine, const Object& object);

}  // namespace sp
