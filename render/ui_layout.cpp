/*
 * Flattens the live canvases into one list in drawing order and answers pointer questions from
 * that same list, read backwards. collectUi sorts the canvases and walks each tree, carrying clip
 * and alpha down; hitTest then finds the topmost target and climbs to the control that owns it.
 * The slider and toggle functions compute their parts from a rectangle alone, which lets drawing
 * and dragging share the numbers.
 */
#include "render/ui_layout.h"

#include <algorithm>

#include "engine/engine.h"

namespace sp {

namespace {

// Rectangles that do not meet give a size of zero, not a negative one: spans 0..10 and 20..30 give
// x0 = 20, x1 = 10 and a width of 0.
Rect intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool live(const Object& o) {
  return o.activeInHierarchy() && !o.destroyPending();
}

struct Inherited {
  bool clipped = false;
  Rect clip;
  float alpha = 1.0f;
};

// What the objects above `o` pass down to it: clipping and group alpha.
Inherited above(const Object& o) {
  // `o` itself is left out: walk applies its group alpha and list clip, and counting them here too
  // would multiply its alpha twice.
  std::vector<const Object*> chain;
  for (const Object* p = o.parent(); p; p = p->parent()) chain.push_back(p);
  Inherited s;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Object& p = **it;
    if (const auto* g = p.get<CanvasGroup>()) s.alpha *= g->alpha;
    if (p.get<ScrollList>()) {
      const Rect r = screenRectOf(p);
      s.clip = s.clipped ? intersect(s.clip, r) : r;
      s.clipped = true;
    }
  }
  return s;
}

// `s` is a copy, so what one object adds reaches its descendants but not its siblings. An object
// that is not live ends the walk for its whole subtree.
void walk(Object& o, Inherited s, int canvas, std::vector<UiItem>& out) {
  if (!live(o)) return;
  if (const auto* g = o.get<CanvasGroup>()) s.alpha *= g->alpha;
  UiItem item;
  item.object = &o;
  item.rect = screenRectOf(o);
  item.clipped = s.clipped;
  item.clip = s.clip;
  item.alpha = s.alpha;
  item.canvas = canvas;
  out.push_back(item);
  if (o.get<ScrollList>()) {
    // Narrowed after the item is stored: a list's own item keeps the clip from above, and its
    // rectangle limits just what is inside it.
    s.clip = s.clipped ? intersect(s.clip, item.rect) : item.rect;
    s.clipped = true;
  }
  for (std::size_t i = 0; i < o.children().size(); ++i) {
    Object& child = *o.children()[i];
    // A nested canvas gets its own entry in collectUi; walking it here as well would list its
    // objects twice.
    if (!child.get<Canvas>()) walk(child, s, canvas, out);
  }
}

Component* controlOf(const Object& o) {
  if (auto* b = o.get<Button>()) return b;
  if (auto* t = o.get<Toggle>()) return t;
  if (auto* s = o.get<Slider>()) return s;
  return nullptr;
}

}  // namespace

std::vector<UiItem> collectUi(Engine& engine) {
  struct Entry {
    int order;
    Object* object;
  };
  std::vector<Entry> canvases;
  engine.forEachLoadedObject([&](Object& o) {
    const auto* c = o.get<Canvas>();
    if (!c || !c->enabled() || !live(o)) return;
    // A disabled canvas higher up also hides the canvases nested in it, although each is walked
    // separately.
    for (const Object* p = o.parent(); p; p = p->parent())
      if (const auto* pc = p->get<Canvas>(); pc && !pc->enabled()) return;
    canvases.push_back({c->sortingOrder, &o});
  });
  std::stable_sort(canvases.begin(), canvases.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  std::vector<UiItem> items;
  for (std::size_t i = 0; i < canvases.size(); ++i)
    walk(*canvases[i].object, above(*canvases[i].object), static_cast<int>(i), items);
  return items;
}

bool usableControl(const Component& control) {
  if (const auto* b = dynamic_cast<const Button*>(&control)) return b->usable();
  if (const auto* t = dynamic_cast<const Toggle*>(&control)) return controlUsable(*t, t->interactable);
  if (const auto* s = dynamic_cast<const Slider*>(&control)) return controlUsable(*s, s->interactable);
  return false;
}

// Parents and lower canvases come first in the list, so going from the back meets the topmost item
// first. Items that are no target are passed over.
Component* hitTest(const std::vector<UiItem>& items, Vec2 p) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const UiItem& item = *it;
    if (!item.rect.contains(p) || (item.clipped && !item.clip.contains(p))) continue;
    const Object& o = *item.object;
    const auto* image = o.get<Image>();
    const bool target = controlOf(o) || (image && image->enabled() && image->raycastTarget);
    if (!target) continue;
    // The control it belongs to, up to its canvas.
    for (const Object* a = &o; a; a = a->parent()) {
      // An unusable control still absorbs the press: the result is nullptr, not whatever lies
      // beneath it.
      if (Component* c = controlOf(*a)) return usableControl(*c) ? c : nullptr;
      if (a->get<Canvas>()) break;
    }
    return nullptr;
  }
  return nullptr;
}

Component* hitTest(Engine& engine, Vec2 canvasPoint) {
  return hitTest(collectUi(engine), canvasPoint);
}

// The track is inset by the handle's radius so the handle stays inside at both ends. For a 200 by
// 40 rectangle at the origin and fraction 0.5 the radius is 20, the track runs from x = 20 to 180
// with height 12, and the handle sits at (100, 20).
SliderGeometry sliderGeometry(const Rect& r, float fraction) {
  SliderGeometry g;
  g.handleRadius = std::max(0.0f, std::min(r.h / 2, r.w / 4));
  const float x0 = r.x + g.handleRadius, x1 = r.x + r.w - g.handleRadius;
  const float trackH = std::max(std::min(r.h * 0.3f, r.h), std::min(4.0f, r.h));
  const float cy = r.y + r.h / 2;
  const float hx = x0 + std::clamp(fraction, 0.0f, 1.0f) * (x1 - x0);
  g.track = {x0, cy - trackH / 2, x1 - x0, trackH};
  g.fill = {x0, cy - trackH / 2, hx - x0, trackH};
  g.handle = {hx, cy};
  return g;
}

float sliderFraction(const Slider& s) {
  const float range = s.maxValue - s.minValue;
  return range == 0.0f ? 0.0f : std::clamp((s.value() - s.minValue) / range, 0.0f, 1.0f);
}

// The fraction passed is irrelevant, since just the track is read. With the 200 by 40 slider
// above, x = 140 gives t = 120 / 160 = 0.75.
float sliderValueAt(const Slider& s, Vec2 p) {
  const SliderGeometry g = sliderGeometry(screenRectOf(s.object()), 0);
  const float t = g.track.w > 0 ? std::clamp((p.x - g.track.x) / g.track.w, 0.0f, 1.0f) : 0.0f;
  return s.minValue + t * (s.maxValue - s.minValue);
}

// A 100 by 40 rectangle gives a box of side 32, 4 in from the left and centred vertically.
Rect toggleBox(const Rect& r) {
  const float side = std::min(r.w, r.h) * 0.8f;
  return {r.x + std::min(r.w, r.h) * 0.1f, r.y + (r.h - side) / 2, side, side};
}

// Disabled is tested first, so an unusable control shows no hover or press.
ControlLook controlLook(const Component& control, const Component* hovered, bool pointerHeld) {
  if (!usableControl(control)) return ControlLook::Disabled;
  if (hovered != &control) return ControlLook::Normal;
  return pointerHeld ? ControlLook::Pressed : ControlLook::Hover;
}

}  // namespace sp
