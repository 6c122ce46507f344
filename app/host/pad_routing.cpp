/*
 * Turns a gamepad's button and axis events into keys, movement, look and focus changes. button()
 * acts at once, while axis() just stores a value that update() reads once a frame. The `play` flag
 * decides whether the game or the menus get the input. In the menus, nextFocus() picks the control
 * to go to from the interface as laid out at that moment. Buttons and triggers remember the key
 * they pressed, so the same key is released even if the mode or the bindings changed meanwhile.
 */
#include "app/host/pad_routing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "render/ui_layout.h"

namespace sp::host {

namespace {

std::size_t at(PadButton b) {
  // An out-of-range value, Count included, maps to entry 0, so an array index stays in range.
  const auto i = static_cast<std::size_t>(b);
  return i < static_cast<std::size_t>(PadButton::Count) ? i : 0;
}
std::size_t at(PadAxis a) {
  const auto i = static_cast<std::size_t>(a);
  return i < static_cast<std::size_t>(PadAxis::Count) ? i : 0;
}

Vec2 deadZoned(Vec2 v) {
  // Measured on the length, so the dead zone is round. What passes is not rescaled: a push of 0.3
  // gives 0.3. A corner of {1, 1} is cut to about {0.71, 0.71}, so diagonals are no faster.
  const float len = glm::length(v);
  if (len < PadRouting::kDeadZone) return {0, 0};
  return len > 1 ? v / len : v;
}

// The action a button stands for in play; Count for none.
Action playAction(PadButton b) {
  switch (b) {
    case PadButton::A: return Action::Jump;
    case PadButton::X: return Action::Reload;
    case PadButton::Y:
    case PadButton::RightShoulder: return Action::NextWeapon;
    case PadButton::LeftShoulder: return Action::Grenade;
    case PadButton::Start: return Action::Pause;
    default: return Action::Count;
  }
}

Vec2 centre(const Rect& r) {
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

}  // namespace

Component* nextFocus(Engine& engine, Component* from, Vec2 direction) {
  const std::vector<UiItem> items = collectUi(engine);
  struct Candidate {
    Component* control;
    Vec2 at;
  };
  // Filled completely before `here` and `first` point into it, as a later push_back could move the
  // elements.
  std::vector<Candidate> candidates;
  for (const UiItem& item : items) {
    Component* c = item.object->get<Button>();
    if (!c) c = item.object->get<Toggle>();
    if (!c || !usableControl(*c) || item.alpha <= 0.0f) continue;
    const Vec2 p = centre(item.rect);
    if (hitTest(items, p) != c) continue;  // under a panel: not reachable by the pointer either
    candidates.push_back({c, p});
  }
  const Candidate* here = nullptr;
  for (const Candidate& c : candidates)
    if (c.control == from) here = &c;
  // `from` is null, or can no longer be used or reached. Centres within 1 unit in height count as
  // one row, where the one further left wins.
  if (!here) {
    const Candidate* first = nullptr;
    for (const Candidate& c : candidates)
      if (!first || c.at.y < first->at.y - 1 || (std::abs(c.at.y - first->at.y) <= 1 && c.at.x < first->at.x))
        first = &c;
    return first ? first->control : nullptr;
  }
  const float len = glm::length(direction);
  if (!(len > 0)) return from;
  const Vec2 d = direction / len;
  Component* best = from;
  float bestScore = std::numeric_limits<float>::max();
  for (const Candidate& c : candidates) {
    if (c.control == from) continue;
    const Vec2 delta = c.at - here->at;
    const float along = glm::dot(delta, d);
    // Controls behind the start or level with it are passed over.
    if (along <= 1) continue;
    const float across = std::abs(delta.x * d.y - delta.y * d.x);
    // Sideways distance counts double: going right, a control at {100, 0} scores 100 and beats one
    // at {60, 30}, which scores 120.
    const float score = along + 2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = c.control;
    }
  }
  return best;
}

void PadRouting::key(Engine& engine, KeyCode k, bool down) {
  if (k != KeyCode::None) engine.input().setKey(k, down);
}

void PadRouting::button(Engine& engine, bool play, PadButton b, bool down) {
  bool& held = buttons_[at(b)];
  // Repeated reports of the same state end here, which also lets releaseAll() release every button
  // without asking which are down.
  if (held == down) return;
  held = down;
  const Bindings& bind = engine.bindings();
  // A press and its release go to the same key, whatever happened in between.
  KeyCode& k = pressed_[at(b)];
  if (!down) {
    key(engine, k, false);
    k = KeyCode::None;
    return;
  }
  if (play) {
    const Action a = playAction(b);
    if (a != Action::Count) k = bind.key(a);
  } else {
    switch (b) {
      case PadButton::A: {
        // k stays None in this case, so letting go of A sends no key.
        UiFocus& focus = engine.focus();
        Component* c = focus.get();
        if (!c || !focus.shown() || !usableControl(*c)) {  // a press shows the focus first
          // Without a direction, nextFocus() gives back the current control if it can still be
          // reached, otherwise the top-left one.
          focus.set(nextFocus(engine, c, {0, 0}));
          focus.show(true);
          break;
        }
        if (acted) acted(*c, {0, 0});  // before the press, which may take the widget away
        if (auto* button = dynamic_cast<Button*>(c))
          button->press();
        else if (auto* toggle = dynamic_cast<Toggle*>(c))
          toggle->press();
        break;
      }
      case PadButton::B:
      case PadButton::Back: k = KeyCode::Escape; break;
      case PadButton::Start: k = bind.key(Action::Pause); break;
      default: break;
    }
  }
  key(engine, k, true);
}

void PadRouting::axis(PadAxis a, float value) {
  axes_[at(a)] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

void PadRouting::navigate(Engine& engine, Vec2 direction) {
  UiFocus& focus = engine.focus();
  // A hidden focus is no starting point: the first push shows the top-left control.
  Component* from = focus.shown() ? focus.get() : nullptr;
  focus.set(nextFocus(engine, from, from ? direction : Vec2{0, 0}));
  focus.show(true);
}

void PadRouting::update(Engine& engine, bool play, double dt) {
  Input& in = engine.input();
  const Vec2 left = deadZoned({axes_[at(PadAxis::LeftX)], axes_[at(PadAxis::LeftY)]});
  const Vec2 right = deadZoned({axes_[at(PadAxis::RightX)], axes_[at(PadAxis::RightY)]});
  // Two thresholds keep a trigger near the edge from flickering: it presses at 0.5, still holds at
  // 0.4 and lets go below 0.3. Leaving play releases it at any value, so this must run before the
  // split on `play`.
  const auto trigger = [&](PadAxis a, Action action, KeyCode& holds) {
    const float v = axes_[at(a)];
    if (play && holds == KeyCode::None && v >= kTriggerOn) {
      holds = engine.bindings().key(action);
      key(engine, holds, true);
    } else if (holds != KeyCode::None && (!play || v < kTriggerOn * 0.6f)) {
      key(engine, holds, false);
      holds = KeyCode::None;
    }
  };
  trigger(PadAxis::RightTrigger, Action::Fire, fireKey_);
  trigger(PadAxis::LeftTrigger, Action::Grenade, grenadeKey_);
  if (play) {
    // A direction still held when a menu opens then counts as new and moves the focus at once.
    heldDirection_ = {0, 0};
    if (left != Vec2{0, 0}) {
      // in.move is written while the stick is out and zeroed once when it returns, so a resting
      // pad leaves the movement from other inputs alone.
      in.move = {left.x, -left.y};
      moved_ = true;
    } else if (moved_) {
      in.move = {0, 0};
      moved_ = false;
    }
    // A full push for 1/60 s adds 3 degrees.
    in.look += Vec2{right.x, -right.y} * (kLookDegreesPerSecond * static_cast<float>(dt));
    return;
  }
  if (moved_) {
    in.move = {0, 0};
    moved_ = false;
  }
  // The menus: the d-pad, or the stick pushed well over, moves the focus, again and
  // again while held.
  Vec2 dir{0, 0};
  if (buttons_[at(PadButton::DpadUp)]) dir.y -= 1;
  if (buttons_[at(PadButton::DpadDown)]) dir.y += 1;
  if (buttons_[at(PadButton::DpadLeft)]) dir.x -= 1;
  if (buttons_[at(PadButton::DpadRight)]) dir.x += 1;
  // The stick gives one axis at a time: {0.6, 0.4} has a length of 0.72 and becomes {1, 0}. An
  // exact diagonal goes up or down.
  if (dir == Vec2{0, 0} && glm::length(left) > 0.5f)
    dir = std::abs(left.x) > std::abs(left.y) ? Vec2{left.x > 0 ? 1.0f : -1.0f, 0} : Vec2{0, left.y > 0 ? 1.0f : -1.0f};
  if (dir == Vec2{0, 0}) {
    heldDirection_ = dir;
    return;
  }
  if (dir != heldDirection_) {
    heldDirection_ = dir;
    heldFor_ = 0;
    // A held direction moves the focus at 0, 0.4, 0.55 and 0.7 s, and so on.
    nextRepeat_ = kRepeatDelay;
    navigate(engine, dir);
    return;
  }
  heldFor_ += dt;
  if (heldFor_ >= nextRepeat_) {
    // Added to the due time and not to heldFor_, so that uneven frames do not stretch the rhythm.
    nextRepeat_ += kRepeatEvery;
    navigate(engine, dir);
  }
}

// The buttons go first: with the d-pad up and the axes at zero, update() finds no direction and
// moves no focus. It then drops the trigger keys and the stick's movement.
void PadRouting::releaseAll(Engine& engine) {
  for (std::size_t i = 0; i < buttons_.size(); ++i) button(engine, false, static_cast<PadButton>(i), false);
  axes_.fill(0);
  update(engine, false, 0);
}

// Sends no releases, unlike releaseAll(). heldFor_ and nextRepeat_ can stay, as the next new
// direction sets both.
void PadRouting::forget() {
  buttons_.fill(false);
  pressed_.fill(KeyCode::None);
  axes_.fill(0);
  fireKey_ = grenadeKey_ = KeyCode::None;
  moved_ = false;
  heldDirection_ = {0, 0};
}

}  // namespace sp::host
