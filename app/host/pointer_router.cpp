/*
 * Follows each pointer from press to release and turns it into button presses, slider values,
 * scrolling, held keys and movement. handle() decides on Down what a press belongs to and keeps it
 * in presses_; Move and Up then act on that capture. Buttons, sliders, scrolling and look are
 * served as the events arrive, while keys and sticks wait for update(). Released presses also stay
 * until update() removes them, so it has to follow each batch of events.
 */
#include "app/host/pointer_router.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/ui/rect.h"

namespace sp::host {

namespace {

bool under(const UiItem& item, Vec2 at) {
  // A row scrolled out of its list still has a rect; the clip keeps it from being hit there.
  return item.rect.contains(at) && (!item.clipped || item.clip.contains(at));
}

// What hitTest counts as catching a press: a control, or a picture that is a raycast target.
bool catchesPresses(const Object& o) {
  if (o.get<Button>() || o.get<Toggle>() || o.get<Slider>() || o.get<TouchControl>()) return true;
  const auto* image = o.get<Image>();
  return image && image->enabled() && image->raycastTarget;
}

template <class T>
T* aboveInCanvas(const Object& o) {
  // The object that holds the canvas is still searched before the walk stops.
  for (const Object* a = &o; a; a = a->parent()) {
    if (auto* t = a->get<T>()) return t;
    if (a->get<Canvas>()) break;
  }
  return nullptr;
}

float visibleLength(const ScrollList& list) {
  const Rect r = screenRectOf(list.object());
  return list.horizontal ? r.w : r.h;
}

}  // namespace

TouchControl* touchControlAt(const std::vector<UiItem>& items, Vec2 at) {
  // Goes from the last item, the topmost, backwards. The first one that catches presses settles
  // it: a button over a stick hides the stick.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!under(*it, at) || !catchesPresses(*it->object)) continue;
    TouchControl* t = aboveInCanvas<TouchControl>(*it->object);
    return t && t->enabled() ? t : nullptr;
  }
  return nullptr;
}

ScrollList* scrollListAt(const std::vector<UiItem>& items, Vec2 at) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!under(*it, at)) continue;
    // Asked before the item is tested as a cover, so a drag that starts on a button inside a list
    // finds that list. Items that neither belong to a list nor catch presses are looked through.
    if (ScrollList* list = aboveInCanvas<ScrollList>(*it->object)) return list;
    if (catchesPresses(*it->object)) return nullptr;
  }
  return nullptr;
}

Vec2 stickValue(const Rect& stick, Vec2 at) {
  const Vec2 half{stick.w / 2, stick.h / 2};
  if (half.x <= 0 || half.y <= 0) return {0, 0};
  // On a stick 100 wide and high at {0, 0}, a finger at {75, 25} gives {0.5, -0.5}, and {0.5, 0.5}
  // after the flip.
  Vec2 v = (at - Vec2{stick.x, stick.y} - half) / half;
  v.y = -v.y;  // up the screen is forward
  const float len = glm::length(v);
  return len > 1 ? v / len : v;
}

PointerRouter::Press* PointerRouter::find(std::int64_t id) {
  // Released presses linger until update(), so they are skipped: a second tap with the same id in
  // one frame gets a press of its own.
  for (Press& p : presses_)
    if (p.id == id && !p.released) return &p;
  return nullptr;
}

void PointerRouter::scrollBy(ScrollList& list, Vec2 delta) {
  // Content of 1000 in a list showing 400 leaves 600 to scroll, so dragging 60 to the left adds
  // 0.1 to the position. Content that fits has nothing to scroll, and a range of 0 must not reach
  // the division.
  const float range = list.contentLength - visibleLength(list);
  if (range <= 0) return;
  Vec2 pos = list.normalizedPosition();
  // Content follows the finger: dragging it left shows what lies to the right.
  if (list.horizontal)
    pos.x -= delta.x / range;
  else
    pos.y += delta.y / range;
  list.setNormalizedPosition(pos);
  if (acted) acted(list, list.normalizedPosition());
}

void PointerRouter::slide(Slider& slider, float value) {
  if (acted) acted(slider, {value, 0});
  slider.drag(value);
}

void PointerRouter::handle(Engine& engine, const PointerEvent& e, bool inPlay) {
  using Phase = PointerEvent::Phase;
  if (e.phase == Phase::Down) {
    if (find(e.id)) handle(engine, {Phase::Up, e.id, e.at}, inPlay);  // a lost release
    const std::vector<UiItem> items = collectUi(engine);
    Press p{e.id, e.at, e.at, nullptr, nullptr, nullptr};
    if (TouchControl* t = touchControlAt(items, e.at)) {
      p.touch = t;
    } else {
      p.control = hitTest(items, e.at);
      // A slider gets no list, or dragging it would scroll the list as well.
      if (!dynamic_cast<Slider*>(p.control.get())) p.list = scrollListAt(items, e.at);
      if (auto* s = dynamic_cast<Slider*>(p.control.get())) slide(*s, sliderValueAt(*s, e.at));
    }
    presses_.push_back(p);
    return;
  }
  Press* p = find(e.id);
  if (!p) return;
  // Saved before it is overwritten: look and scrolling need the step since the last event.
  const Vec2 last = p->at;
  p->at = e.at;
  if (TouchControl* t = p->touch.get(); t && inPlay && t->kind == TouchControl::Kind::LookPad) {
    const Vec2 d = e.at - last;
    // Added per event, so several moves within a frame all count.
    engine.input().look += Vec2{d.x, -d.y} * t->lookSensitivity;
  }
  if (auto* s = dynamic_cast<Slider*>(p->control.get())) slide(*s, sliderValueAt(*s, e.at));
  if (ScrollList* list = p->list.get()) {
    if (!p->scrolling) {
      const Vec2 moved = e.at - p->start;
      if (std::fabs(list->horizontal ? moved.x : moved.y) > kScrollSlop) {
        p->scrolling = true;
        p->control = nullptr;  // a drag is not a press of what it started on
        // Scrolls by the whole way from the start, so that the content catches up with the finger:
        // a press that has moved 13 units scrolls 13, not 1.
        scrollBy(*list, moved);
      }
    } else {
      scrollBy(*list, e.at - last);
    }
  }
  if (e.phase != Phase::Up) return;
  Component* c = p->control.get();
  // Tested again at the release point: sliding off a button, or something covering it meanwhile,
  // cancels the press.
  if (c && !dynamic_cast<Slider*>(c) && hitTest(engine, e.at) == c) {
    if (acted) acted(*c, {0, 0});  // before the press, which may take the widget away
    if (auto* b = dynamic_cast<Button*>(c))
      b->press();
    else if (auto* t = dynamic_cast<Toggle*>(c))
      t->press();
  }
  p->released = true;
}

// Needs no press. It ends in scrollBy() as a drag does, so a list whose content fits stays put and
// a change is reported through `acted`.
void PointerRouter::wheel(Engine& engine, Vec2 at, Vec2 notches) {
  ScrollList* list = scrollListAt(collectUi(engine), at);
  if (!list) return;
  // The wheel turns a horizontal list too: down moves on, as a page would.
  const Vec2 d = list->horizontal ? Vec2{(notches.y - notches.x) * kWheelStep, 0} : Vec2{0, -notches.y * kWheelStep};
  scrollBy(*list, d);
}

void PointerRouter::update(Engine& engine, bool inPlay) {
  Input& in = engine.input();
  std::vector<KeyCode> keys;
  Vec2 move{0, 0};
  bool stick = false;
  const Press* look = nullptr;
  for (const Press& p : presses_) {
    if (const TouchControl* t = p.touch.get(); t && inPlay && t->object().activeInHierarchy()) {
      if (t->kind == TouchControl::Kind::Key && t->key != KeyCode::None)
        keys.push_back(engine.bindings().rebound(t->key));
      if (t->kind == TouchControl::Kind::MoveStick && !p.released) {  // a stick lets go at once
        move += stickValue(screenRectOf(t->object()), p.at);
        stick = true;
      }
    }
    if (p.control && !look) look = &p;
  }
  // A key under two fingers stays down until both let go. When play ends, `keys` is empty and
  // every touch key goes up.
  for (KeyCode k : touchKeys_)
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) in.setKey(k, false);
  for (KeyCode k : keys) in.setKey(k, true);
  touchKeys_ = std::move(keys);
  // The first update after a stick is let go writes zero; from then on in.move is left to other
  // inputs. Two held sticks add up, capped at length 1.
  if (stick || stickWasHeld_) {
    const float len = glm::length(move);
    in.move = len > 1 ? move / len : move;
  }
  stickWasHeld_ = stick;
  // A control held by the mouse or a finger shows pressed; the finger is where the
  // pointer is. No key: a press of the interface is never a shot.
  if (look && look->id != kMousePointer) in.pointerPosition = look->at;
  in.pointerHeld = look != nullptr;
  // Comes last, so that a press released since the last frame has counted once.
  std::erase_if(presses_, [](const Press& p) { return p.released; });
}

void PointerRouter::releaseAll(Engine& engine) {
  // Marks the presses instead of handling an Up for each, so no button is pressed by this. With
  // inPlay false, update() then releases the touch keys and the stick.
  for (Press& p : presses_) p.released = true;
  update(engine, false);
  presses_.clear();
}

void PointerRouter::forget() {
  presses_.clear();
  // If these stayed, the next update() would send releases for keys pressed in the previous
  // engine.
  touchKeys_.clear();
  stickWasHeld_ = false;
}

}  // namespace sp::host
