#pragma once
// What a gamepad does, SDL-free so that tests drive it headless. In play the sticks move
// and look, the triggers fire and throw, the buttons press the keys their actions are
// bound to (so the bindings, the pause and the latching of presses are the keyboard's).
// In the menus the d-pad or the left stick moves the focus between buttons, A presses
// the focused one and B is the back key.
#include <array>
#include <cstdint>
#include <functional>

#include "engine/input.h"

namespace sp {
class Engine;
class Component;
}  // namespace sp

namespace sp::host {

enum class PadButton : std::uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};
// Sticks -1..1 (y down, as SDL reports), triggers 0..1.
enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

class PadRouting {
 public:
  static constexpr float kDeadZone = 0.2f;
  static constexpr float kTriggerOn = 0.5f;
  static constexpr float kLookDegreesPerSecond = 180.0f;  // a stick pushed fully, before sensitivity
  static constexpr double kRepeatDelay = 0.4;             // a held direction moves the focus again after
  static constexpr double kRepeatEvery = 0.15;

  void connected(int pads) { pads_ = pads; }
  // Told of a button or toggle the pad is about to press, so that a recording can keep it.
  std::function<void(Component& widget, Vec2 value)> acted;
  int pads() const { return pads_; }
  void button(Engine& engine, bool play, PadButton button, bool down);
  void axis(PadAxis axis, float value);
  // Once a frame, after the events: the sticks and the triggers, the focus.
  void update(Engine& engine, bool play, double dt);
  // Every pad let go (a pad unplugged, the window lost).
  void releaseAll(Engine& engine);
  void forget();

 private:
  void key(Engine& engine, KeyCode key, bool down);
  void navigate(Engine& engine, Vec2 direction);

  int pads_ = 0;
  std::array<bool, static_cast<std::size_t>(PadButton::Count)> buttons_{};
  std::array<KeyCode, static_cast<std::size_t>(PadButton::Count)> pressed_{};  // the key each button holds
  std::array<float, static_cast<std::size_t>(PadAxis::Count)> axes_{};
  KeyCode fireKey_ = KeyCode::None;  // the key each trigger holds down, None when up
  KeyCode grenadeKey_ = KeyCode::None;
  bool moved_ = false;  // the stick moved the player last frame
  Vec2 heldDirection_{0, 0};
  double heldFor_ = 0;
  double nextRepeat_ = 0;
};

// The usable button nearest to `from` in `direction` on the interface as drawn (from
// nothing: the top-left one); `from` itself when none is that way.
Component* nextFocus(Engine& engine, Component* from, Vec2 direction);

}  // namespace sp::host
