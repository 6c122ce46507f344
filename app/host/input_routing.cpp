/*
 * Routes finger, mouse and key events into pointer events and key states, and switches the touch
 * controls by the device in use. Mouse events close to the last touch count as its echo and are
 * dropped, until a real mouse or key use forgets that touch.
 */
#include "app/host/input_routing.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/ui/touch_control.h"

namespace sp::host {

bool InputRouting::echoesTouch(Vec2 px) const {
  return lastTouch_ && std::abs(px.x - lastTouch_->x) <= kEchoSlack && std::abs(px.y - lastTouch_->y) <= kEchoSlack;
}

void InputRouting::mouseInUse(Engine& engine) {
  useTouchControls(engine, false);
  lastTouch_.reset();
}

void InputRouting::keyDown(Engine& engine) {
  mouseInUse(engine);
}

void InputRouting::finger(Engine& engine, PointerEvent::Phase phase, std::int64_t id, Vec2 px, const Point& point) {
  lastTouch_ = px;
  // Only a new touch brings the controls up, but moves and lifts also update the place where
  // echoes are expected.
  if (phase == PointerEvent::Phase::Down) useTouchControls(engine, true);
  point(phase, id, px);
}

void InputRouting::mouseButton(Engine& engine, bool down, KeyCode key, Vec2 px, bool captured, const Point& point) {
  Input& in = engine.input();
  // Released before the echo check, so a dropped event cannot leave the key held.
  if (!down && key != KeyCode::None) in.setKey(key, false);  // however it was pressed
  if (echoesTouch(px)) return;
  if (down) mouseInUse(engine);
  if (captured) {
    if (down && key != KeyCode::None) in.setKey(key, true);
    return;
  }
  if (key == KeyCode::Mouse0) point(down ? PointerEvent::Phase::Down : PointerEvent::Phase::Up, kMousePointer, px);
}

void InputRouting::mouseMotion(Engine& engine, Vec2 px, bool moved, bool captured, const Point& point) {
  if (echoesTouch(px)) return;
  if (moved) mouseInUse(engine);
  if (!captured) point(PointerEvent::Phase::Move, kMousePointer, px);
}

}  // namespace sp::host
