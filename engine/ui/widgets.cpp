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
  Rect rect;
  Vec2 laidOutFor;  // the size its children's rects were written for
};

Rect intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// One axis of an anchored widget: where its sides go when the parent has grown by `grow`.
void anchorAxis(float parentStart, float offset, float length, float grow, float minAnchor, float maxAnchor,
                float& start, float& extent) {
  start = parentStart + offset + minAnchor * grow;
  extent = std::max(0.0f, length + (maxAnchor - minAnchor) * grow);
}

Placed place(const Object& object) {
  const ScreenLayout& screen = object.engine().screen();
  Placed parent{screen.bounds(), {kReferenceWidth, kReferenceHeight}};
  if (object.parent()) parent = place(*object.parent());
  const auto* rt = object.get<RectTransform>();
  if (!rt) return parent;
  const Rect p = rt->safeArea ? intersect(parent.rect, screen.safeArea) : parent.rect;
  const Rect& own = rt->rect;
  Placed out;
  if (rt->stretch) {
    out.rect = {p.x + own.x, p.y + own.y, std::max(0.0f, p.w - 2 * own.x), std::max(0.0f, p.h - 2 * own.y)};
    out.laidOutFor = {std::max(0.0f, parent.laidOutFor.x - 2 * own.x), std::max(0.0f, parent.laidOutFor.y - 2 * own.y)};
  } else {
    const Anchors& a = rt->anchors;
    anchorAxis(p.x, own.x, own.w, p.w - parent.laidOutFor.x, a.min.x, a.max.x, out.rect.x, out.rect.w);
    anchorAxis(p.y, own.y, own.h, p.h - parent.laidOutFor.y, a.min.y, a.max.y, out.rect.y, out.rect.h);
    out.laidOutFor = {own.w, own.h};
  }
  Rect& r = out.rect;
  if (const auto* list = object.parent() ? object.parent()->get<ScrollList>() : nullptr) {
    (list->horizontal ? r.x : r.y) -= list->contentOffset();
  }
  const Vec3 s = object.transform().localScale;
  if (s.x != 1.0f || s.y != 1.0f) {
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    r.w *= s.x;
    r.h *= s.y;
    r.x = cx - r.w / 2;
    r.y = cy - r.h / 2;
    out.laidOutFor *= Vec2{s.x, s.y};
  }
  return out;
}

}  // namespace

Rect screenRectOf(const Object& object) {
  return place(object).rect;
}

bool controlUsable(const Component& control, bool interactable) {
  if (!interactable || !control.object().activeInHierarchy()) return false;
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
  value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Slider::setValue(float v) {
  const float before = value_;
  setValueWithoutNotify(v);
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
  return range * (horizontal ? position_.x : 1.0f - position_.y);
}

}  // namespace sp
