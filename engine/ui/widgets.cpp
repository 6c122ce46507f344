#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/object.h"

namespace sp {

Rect RectTransform::screenRect() const {
  return screenRectOf(object());
}

namespace {

struct Placed {
  Rect layout;      // where it sits before any scale, its own or its parents'
  Vec2 laidOutFor;  // the size its children's rects were written for
  // What the scales on the way down make of a layout point: canvas = origin + p * scale.
  Vec2 origin{0, 0};
  Vec2 scale{1, 1};

  Rect drawn() const {
    return {origin.x + layout.x * scale.x, origin.y + layout.y * scale.y, layout.w * scale.x, layout.h * scale.y};
  }
  // A rectangle on the canvas in layout coordinates (the safe area); as it is when a
  // scale of 0 leaves nothing to map back.
  Rect toLayout(const Rect& r) const {
    if (scale.x <= 0 || scale.y <= 0) return r;
    return {(r.x - origin.x) / scale.x, (r.y - origin.y) / scale.y, r.w / scale.x, r.h / scale.y};
  }
};

Rect intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that do not overlap give zero size, not a negative one.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// One axis of an anchored widget: where its sides go when the parent has grown by `grow`.
void anchorAxis(float parentStart, float offset, float length, float grow, float minAnchor, float maxAnchor,
                float& start, float& extent) {
  // When the parent grows by 200, a widget 100 wide with anchors 0 and 1 becomes 300 wide; with
  // both at 1 it stays 100 wide and moves 200 along.
  start = parentStart + offset + minAnchor * grow;
  extent = std::max(0.0f, length + (maxAnchor - minAnchor) * grow);
}

// A widget is laid out in its parent's unscaled frame; its scale, and every scale above
// it, then shrink or grow it and all it holds about its centre, as one picture.
Placed place(const Object& object) {
  const ScreenLayout& screen = object.engine().screen();
  Placed parent{screen.bounds(), {kReferenceWidth, kReferenceHeight}};
  if (object.parent()) parent = place(*object.parent());
  const auto* rt = object.get<RectTransform>();
  if (!rt) return parent;
  const Rect p = rt->safeArea ? intersect(parent.layout, parent.toLayout(screen.safeArea)) : parent.layout;
  const Rect& own = rt->rect;
  Placed out;
  out.origin = parent.origin;
  out.scale = parent.scale;
  if (rt->stretch) {
    out.layout = {p.x + own.x, p.y + own.y, std::max(0.0f, p.w - 2 * own.x), std::max(0.0f, p.h - 2 * own.y)};
    out.laidOutFor = {std::max(0.0f, parent.laidOutFor.x - 2 * own.x), std::max(0.0f, parent.laidOutFor.y - 2 * own.y)};
  } else {
    const Anchors& a = rt->anchors;
    anchorAxis(p.x, own.x, own.w, p.w - parent.laidOutFor.x, a.min.x, a.max.x, out.layout.x, out.layout.w);
    anchorAxis(p.y, own.y, own.h, p.h - parent.laidOutFor.y, a.min.y, a.max.y, out.layout.y, out.layout.h);
    out.laidOutFor = {own.w, own.h};
  }
  Rect& r = out.layout;
  if (const auto* list = object.parent() ? object.parent()->get<ScrollList>() : nullptr) {
    (list->horizontal ? r.x : r.y) -= list->contentOffset();
  }
  const Vec3 s = object.transform().localScale;
  if (s.x != 1.0f || s.y != 1.0f) {
    // canvas = origin + scale * (c + s * (q - c)) for a point q of this widget's frame.
    const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    const Vec2 own2{s.x, s.y};
    out.origin = parent.origin + parent.scale * (c - own2 * c);
    out.scale = parent.scale * own2;
  }
  return out;
}

}  // namespace

Rect screenRectOf(const Object& object) {
  return place(object).drawn();
}

Vec2 screenScaleOf(const Object& object) {
  return place(object).scale;
}

bool controlUsable(const Component& control, bool interactable) {
  if (!interactable || !control.object().activeInHierarchy()) return false;
  // The walk starts at the control's own object, so a group or canvas beside it counts too.
  for (const Object* o = &control.object(); o; o = o->parent()) {
    if (const auto* g = o->get<CanvasGroup>(); g && !g->interactable) return false;
    if (const auto* c = o->get<Canvas>(); c && !c->enabled()) return false;
  }
  return true;
}

namespace {
// A player's press or drag: nothing reaches the game while it is suspended.
bool playerCanUse(const Component& control, bool interactable) {
  return !control.engine().app().suspended() && controlUsable(control, interactable);
}
}  // namespace

bool Button::press() {
  if (!playerCanUse(*this, interactable)) return false;
  engine().audio().playInterface(engine().audio().click);
  onClick.invoke();
  return true;
}

void Toggle::setIsOn(bool on) {
  if (isOn_ == on) return;
  isOn_ = on;
  onValueChanged.invoke(on);
}

bool Toggle::press() {
  if (!playerCanUse(*this, interactable)) return false;
  engine().audio().playInterface(engine().audio().click);
  setIsOn(!isOn_);
  return true;
}

void Slider::setValueWithoutNotify(float v) {
  if (!std::isfinite(v)) return;
  // std::clamp needs its lower bound first, and minValue may be the larger of the two.
  value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Slider::setValue(float v) {
  const float before = value_;
  setValueWithoutNotify(v);
  // Compared after clamping: with a maximum of 1, setting 5 on a slider already at 1 notifies
  // nobody.
  if (value_ != before) onValueChanged.invoke(value_);
}

bool Slider::drag(float v) {
  if (!playerCanUse(*this, interactable)) return false;
  setValue(v);
  return true;
}

bool Animator::getBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void ScrollList::setNormalizedPosition(Vec2 p) {
  p = glm::clamp(p, Vec2(0), Vec2(1));
  if (p == position_) return;
  position_ = p;
  onValueChanged.invoke(p);
}

float ScrollList::contentOffset() const {
  const Rect view = screenRectOf(object());
  const float visible = horizontal ? view.w : view.h;
  const float range = std::max(0.0f, contentLength - visible);
  // The vertical axis is flipped, so y = 1 is the top. Content of 1000 in a view of 400 has a
  // range of 600, and y = 0.25 shifts it by 450.
  return range * (horizontal ? position_.x : 1.0f - position_.y);
}

}  // namespace sp
