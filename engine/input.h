#pragma once
// Input: keys held this frame, the pointer, and the look and move axes that the mouse,
// the keyboard or the on-screen touch controls feed. The device back key is reported
// as Escape. Backends (the desktop window, tests, the runner) set the state; the game
// reads it.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace sp {

enum class KeyCode : std::uint16_t {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = 48,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A = 97,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow,
  RightArrow,
  LeftArrow,
  F1 = 282,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  RightShift = 303,
  LeftShift,
  RightControl,
  LeftControl,
  RightAlt,
  LeftAlt,
  Mouse0 = 323,
  Mouse1,
  Mouse2,
  Count = 330
};

// Every key code in ascending order, and its name ("A", "Space", "Mouse0").
const std::vector<KeyCode>& allKeyCodes();
std::string_view keyName(KeyCode key);

class Input {
 public:
  bool getKey(KeyCode key) const { return held_[index(key)]; }
  bool getKeyDown(KeyCode key) const { return held_[index(key)] && !previous_[index(key)]; }
  bool getKeyUp(KeyCode key) const { return !held_[index(key)] && previous_[index(key)]; }
  void setKey(KeyCode key, bool held) { held_[index(key)] = held; }
  void releaseAll() { held_.fill(false); }

  // Pointer in canvas units (the 1280 x 720 reference canvas, origin top-left).
  Vec2 pointerPosition{0, 0};
  bool cursorVisible = true;
  bool cursorLocked = false;

  // Look (degrees this frame, x = yaw right, y = pitch up) and move (-1..1, x = right,
  // y = forward) axes; the backends add to them, the engine clears them each frame.
  Vec2 look{0, 0};
  Vec2 move{0, 0};

  // Engine only: at the start of a frame, remember what was held in the last one.
  void endFrame() {
    previous_ = held_;
    look = {0, 0};
  }
  // Engine only, after a frame of a suspended game: what the player did goes nowhere,
  // and nothing held before counts as held once the game resumes.
  void drop() {
    held_.fill(false);
    previous_.fill(false);
    look = {0, 0};
    move = {0, 0};
  }

 private:
  static std::size_t index(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kSize ? i : 0;
  }
  static constexpr std::size_t kSize = static_cast<std::size_t>(KeyCode::Count);
  std::array<bool, kSize> held_{};
  std::array<bool, kSize> previous_{};
};

}  // namespace sp
