/*
 * Composes interface objects from a few primitives: each widget is a child with a RectTransform
 * plus the components that give it a look and behaviour. Bigger pieces stack on smaller ones,
 * popup on dialog and dialog on panel, image and frame, so a change to a lower one reaches those
 * above it. Child rectangles count from the parent's top left corner, with y growing downwards.
 */
#include "game/ui_builder.h"

#include <iterator>

namespace sp::ui {

namespace {
Object& widget(Object& parent, const std::string& name, Rect rect) {
  Object& o = parent.createChild(name);
  o.add<RectTransform>().rect = rect;
  return o;
}
}  // namespace

Object& canvas(Scene& scene, const std::string& name, int sortingOrder) {
  Object& o = scene.createObject(name);
  auto& rt = o.add<RectTransform>();
  rt.rect = {0, 0, 0, 0};
  rt.stretch = true;
  o.add<Canvas>().sortingOrder = sortingOrder;
  o.add<CanvasGroup>();
  return o;
}

Object& canvas(Object& parent, const std::string& name, int sortingOrder) {
  Object& o = group(parent, name);
  o.add<Canvas>().sortingOrder = sortingOrder;
  o.add<CanvasGroup>();
  return o;
}

Object& group(Object& parent, const std::string& name) {
  Object& o = parent.createChild(name);
  auto& rt = o.add<RectTransform>();
  rt.rect = {0, 0, 0, 0};
  rt.stretch = true;
  return o;
}

Object& panel(Object& parent, const std::string& name, Rect rect, Color color, const std::string& picture) {
  Object& o = widget(parent, name, rect);
  auto& img = o.add<Image>();
  img.color = color;
  img.picture = picture;
  return o;
}

// Takes the size from the rectangle as it is now, so a widget resized later keeps a frame of the
// old size. A widget without a RectTransform gets none.
void frame(Object& widget, Color color, float thickness, const std::string& name) {
  const auto* rt = widget.get<RectTransform>();
  if (!rt) return;
  const float w = rt->rect.w, h = rt->rect.h, t = thickness;
  Object& f = widget.createChild(name);
  f.add<RectTransform>().rect = {0, 0, w, h};
  // Left and right fit between top and bottom, so a translucent colour isn't drawn twice in the
  // corners. For 100 x 60 and t = 2, the left side is {0, 2, 2, 56}.
  const Rect sides[] = {{0, 0, w, t}, {0, h - t, w, t}, {0, t, t, h - 2 * t}, {w - t, t, t, h - 2 * t}};
  const char* names[] = {"Top", "Bottom", "Left", "Right"};
  for (std::size_t i = 0; i < std::size(sides); ++i) image(f, names[i], sides[i], color).raycastTarget = false;
}

Object& dialog(Object& parent, const std::string& name, Rect rect, Color color) {
  // The caller's alpha is dropped, which keeps the dialog opaque whatever colour it is given.
  Object& d = panel(parent, name, rect, Color{color.r, color.g, color.b, 1.0f});
  // The shadow lies outside the panel, so it needs drawing neither before nor under it.
  constexpr float kDrop = 10;
  // The strips meet without overlapping, as the translucent shadow would be darker there: for 400
  // x 300 the bottom one spans x 10 to 400 and the right one x 400 to 410.
  image(d, "ShadowRight", {rect.w, kDrop, kDrop, rect.h}, kShadow).raycastTarget = false;
  image(d, "ShadowBottom", {kDrop, rect.h, rect.w - kDrop, kDrop}, kShadow).raycastTarget = false;
  frame(d, kBorder, 2, "Border");
  return d;
}

Object& popup(Object& parent, const std::string& name, Rect rect, const std::string& title, const std::string& body,
              const std::string& close) {
  Object& p = dialog(parent, name, rect);
  ui::text(p, "Title", {20, 20, rect.w - 40, 50}, title, 34, kAccent);
  // Ends at rect.h - 100, 20 above the button, so a popup must be taller than 190 to have any room
  // for its body.
  ui::text(p, "Body", {20, 90, rect.w - 40, rect.h - 190}, body, 26);
  // Closing only hides the popup, so it can be shown again with setActive(true).
  ui::button(p, "Close", {(rect.w - 200) / 2, rect.h - 80, 200, 56}, close, p, [](Object& o) { o.setActive(false); });
  p.setActive(false);
  return p;
}

Image& image(Object& parent, const std::string& name, Rect rect, Color color, const std::string& picture) {
  return *panel(parent, name, rect, color, picture).get<Image>();
}

Text& text(Object& parent, const std::string& name, Rect rect, const std::string& value, float size, Color color,
           TextAlign align) {
  Object& o = widget(parent, name, rect);
  auto& t = o.add<Text>();
  t.text = value;
  t.fontSize = size;
  t.color = color;
  t.align = align;
  return t;
}

Button& button(Object& parent, const std::string& name, Rect rect, const std::string& caption,
               std::function<void()> onClick, Color color) {
  Object& o = widget(parent, name, rect);
  o.add<Image>().color = color;
  auto& b = o.add<Button>();
  // The overloads that take an owner pass nullptr here and then add their own listener.
  if (onClick) b.onClick.addListener(b, std::move(onClick));
  // Half the button's height, at most 30: a height of 56 gives 28, one of 80 gives 30. caption()
  // finds this child by its name, so the two must change together.
  text(o, "Text", {0, 0, rect.w, rect.h}, caption, std::min(30.0f, rect.h * 0.5f));
  return b;
}

Toggle& toggle(Object& parent, const std::string& name, Rect rect, const std::string& label,
               std::function<void(bool)> onChange) {
  Object& o = widget(parent, name, rect);
  o.add<Image>().color = kPanelLight;
  auto& t = o.add<Toggle>();
  if (onChange) t.onValueChanged.addListener(t, std::move(onChange));
  // Leaves a square as wide as the toggle is high, plus a gap of 10: for 300 x 40 the label starts
  // at 50 and is 250 wide.
  text(o, "Label", {rect.h + 10, 0, rect.w - rect.h - 10, rect.h}, label, 26, kText, TextAlign::Left);
  return t;
}

Slider& slider(Object& parent, const std::string& name, Rect rect, std::function<void(float)> onChange) {
  Object& o = widget(parent, name, rect);
  o.add<Image>().color = kPanelLight;
  auto& s = o.add<Slider>();
  if (onChange) s.onValueChanged.addListener(s, std::move(onChange));
  return s;
}

Object& pin(Object& widget, const Anchors& anchors) {
  if (auto* rt = widget.get<RectTransform>()) {
    rt->anchors = anchors;
    rt->safeArea = true;
  }
  return widget;
}

Object& fill(Object& widget) {
  if (auto* rt = widget.get<RectTransform>()) {
    rt->anchors = anchors::kStretch;
    // Undoes an earlier pin, which keeps widgets inside the safe area.
    rt->safeArea = false;
  }
  return widget;
}

Text* caption(Object& button) {
  Object* label = button.find("Text");
  return label ? label->get<Text>() : nullptr;
}

}  // namespace sp::ui
