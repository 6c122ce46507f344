#pragma once
// Input: the keys as the game sees them this frame, the pointer, and the look and move
// axes that the mouse, the keyboard or the on-screen touch controls feed. The device
// back key is reported as Escape. Backends (the desktop window, tests, the runner) set
// the state between frames; the game reads it.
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
  // The keys as the game sees them in this frame. A press is latched from the backend's
  // events, not sampled once a frame: a key pressed and let go between two frames still
  // reads down and held for one frame, and up in the next.
  bool getKey(KeyCode key) const { return held_[index(key)] || down_[index(key)]; }
  bool getKeyDown(KeyCode key) const { return down_[index(key)]; }
  bool getKeyUp(KeyCode key) const { return (up_[index(key)] && seen_[index(key)]) || lateUp_[index(key)]; }
  // Backends: the key went down or up (repeats of the same state are no edge).
  void setKey(KeyCode key, bool held) {
    const std::size_t i = index(key);
    if (held && !held_[i]) down_[i] = true;
    if (!held && held_[i]) up_[i] = true;
    held_[i] = held;
  }
  void releaseAll() {
    for (std::size_t i = 0; i < kSize; ++i) setKey(static_cast<KeyCode>(i), false);
  }
  // This press is not the game's (it closed an ad, it resumed the game): it reads as
  // never made, now and until the key goes down again.
  void swallow(KeyCode key) {
    const std::size_t i = index(key);
    held_[i] = down_[i] = up_[i] = seen_[i] = lateUp_[i] = false;
  }

  // Pointer in canvas units (the 1280 x 720 reference canvas, origin top-left).
  Vec2 pointerPosition{0, 0};
  bool cursorVisible = true;
  bool cursorLocked = false;
  // A mouse button or a finger holds a control of the interface (it shows pressed).
  bool pointerHeld = false;
  // The player plays by touch: the on-screen touch controls show. Hosts set it at a
  // touch and clear it when the mouse or the keyboard is used.
  bool touchControls = false;
  // Gamepads plugged in, as the host last counted them.
  int padsConnected = 0;

  // Look (degrees this frame, x = yaw right, y = pitch up) and move (-1..1, x = right,
  // y = forward) axes; the backends add to them, the engine clears them each frame.
  Vec2 look{0, 0};
  Vec2 move{0, 0};

  // Everything the game reads, to record a frame's input and set it again in a replay.
  struct State {
    std::array<std::uint8_t, static_cast<std::size_t>(KeyCode::Count)> keys{};  // held, down, up, seen, lateUp bits
    Vec2 pointerPosition{0, 0};
    bool cursorVisible = true, cursorLocked = false, pointerHeld = false, touchControls = false;
    Vec2 look{0, 0}, move{0, 0};
    bool operator==(const State&) const = default;
  };
  State state() const {
    State s;
    for (std::size_t i = 0; i < kSize; ++i)
      s.keys[i] = static_cast<std::uint8_t>(held_[i] | down_[i] << 1 | up_[i] << 2 | seen_[i] << 3 | lateUp_[i] << 4);
    s.pointerPosition = pointerPosition;
    s.cursorVisible = cursorVisible;
    s.cursorLocked = cursorLocked;
    s.pointerHeld = pointerHeld;
    s.touchControls = touchControls;
    s.look = look;
    s.move = move;
    return s;
  }
  void setState(const State& s) {
    for (std::size_t i = 0; i < kSize; ++i) {
      held_[i] = s.keys[i] & 1;
      down_[i] = s.keys[i] & 2;
      up_[i] = s.keys[i] & 4;
      seen_[i] = s.keys[i] & 8;
      lateUp_[i] = s.keys[i] & 16;
    }
    pointerPosition = s.pointerPosition;
    cursorVisible = s.cursorVisible;
    cursorLocked = s.cursorLocked;
    pointerHeld = s.pointerHeld;
    touchControls = s.touchControls;
    look = s.look;
    move = s.move;
  }

  // Engine only, at the end of a frame: what the game saw held, and the edges spent.
  void endFrame() {
    for (std::size_t i = 0; i < kSize; ++i) {
      seen_[i] = held_[i] || down_[i];
      lateUp_[i] = down_[i] && !held_[i];  // a tap within the frame goes up in the next
    }
    down_.fill(false);
    up_.fill(false);
    look = {0, 0};
  }
  // Engine only, after a frame of a suspended game: what the player did goes nowhere,
  // and nothing held before counts as held once the game resumes.
  void drop() {
    for (auto* a : {&held_, &down_, &up_, &seen_, &lateUp_}) a->fill(false);
    look = {0, 0};
    move = {0, 0};
  }

 private:
  static std::size_t index(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kSize ? i : 0;
  }
  static constexpr std::size_t kSize = static_cast<std::size_t>(KeyCode::Count);
  std::array<bool, kSize> held_{};    // as the backend last said
  std::array<bool, kSize> down_{};    // went down since the last frame
  std::array<bool, kSize> up_{};      // went up since the last frame
  std::array<bool, kSize> seen_{};    // held as the game saw it in the last frame
  std::array<bool, kSize> lateUp_{};  // tapped within the last frame: up now
};

}  // namespace sp
