#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/object.h"

namespace sp {

Rect RectTransform::screenRect() const {
  return screenRectOf(object());
}

Rect screenRectOf(const Object& object) {
  Rect parentRect{0, 0, kCanvasWidth, kCanvasHeight};
  if (object.parent()) parentRect = screenRectOf(*object.parent());
  const auto* rt = object.get<RectTransform>();
  if (!rt) return parentRect;
  Rect r = rt->stretch ? Rect{parentRect.x + rt->rect.x, parentRect.y + rt->rect.y, parentRect.w - 2 * rt->rect.x,
                              parentRect.h - 2 * rt->rect.y}
                       : Rect{parentRect.x + rt->rect.x, parentRect.y + rt->rect.y, rt->rect.w, rt->rect.h};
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
  }
  return r;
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
