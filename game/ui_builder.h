#pragma once
// Small functions that lay out widgets: every widget gets its rectangle (where it sits
// on the 1280 x 720 reference screen, relative to its parent) and a look a renderer can
// draw; pin and fill say how it follows a screen of another shape.
#include <concepts>
#include <functional>
#include <string>
#include <utility>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui/rect.h"
#include "engine/ui/widgets.h"

namespace sp::ui {

// The game's palette.
inline constexpr Color kPanel = Color::rgba8(18, 24, 33, 230);
inline constexpr Color kPanelLight = Color::rgba8(36, 46, 60, 240);
inline constexpr Color kAccent = Color::rgba8(240, 170, 30);
inline constexpr Color kAccentDark = Color::rgba8(150, 95, 10);
inline constexpr Color kGood = Color::rgba8(70, 170, 90);
inline constexpr Color kBad = Color::rgba8(190, 60, 50);
inline constexpr Color kText = kWhite;
inline constexpr Color kDim = Color::rgba8(150, 160, 175);
// Menus' panels are opaque: nothing behind a dialog shows through it.
inline constexpr Color kSolid = Color::rgba8(22, 29, 39);
inline constexpr Color kSolidLight = Color::rgba8(38, 48, 63);
inline constexpr Color kBorder = Color::rgba8(96, 116, 142);
inline constexpr Color kShadow = Color::rgba8(0, 0, 0, 110);

Object& canvas(Scene& scene, const std::string& name, int sortingOrder);
Object& canvas(Object& parent, const std::string& name, int sortingOrder);
// A full-canvas (stretched) container with no look of its own.
Object& group(Object& parent, const std::string& name);
Object& panel(Object& parent, const std::string& name, Rect rect, Color color = kPanel,
              const std::string& picture = {});
// A dialog: an opaque panel with a thin border and a drop shadow below and to the right,
// all parts of it, so that they show and hide (and scale) with it.
Object& dialog(Object& parent, const std::string& name, Rect rect, Color color = kSolidLight);
// A frame of `thickness` round the inside of `widget`'s rectangle.
void frame(Object& widget, Color color, float thickness, const std::string& name = "Frame");
// A closable message: a dialog with a title, a body text and a close button; hidden.
Object& popup(Object& parent, const std::string& name, Rect rect, const std::string& title, const std::string& body,
              const std::string& close);
Image& image(Object& parent, const std::string& name, Rect rect, Color color, const std::string& picture = {});
Text& text(Object& parent, const std::string& name, Rect rect, const std::string& value, float size = 28,
           Color color = kText, TextAlign align = TextAlign::Center);
// A button with a caption child named "Text"; `onClick` runs when it is pressed, for as
// long as the button exists.
Button& button(Object& parent, const std::string& name, Rect rect, const std::string& caption,
               std::function<void()> onClick, Color color = kAccent);
Toggle& toggle(Object& parent, const std::string& name, Rect rect, const std::string& label,
               std::function<void(bool)> onChange);
Slider& slider(Object& parent, const std::string& name, Rect rect, std::function<void(float)> onChange);

// The same with the handler tied to `owner` (see Event::addListener).
template <std::derived_from<Trackable> Owner, class F>
Button& button(Object& parent, const std::string& name, Rect rect, const std::string& caption, Owner& owner, F onClick,
               Color color = kAccent) {
  Button& b = button(parent, name, rect, caption, nullptr, color);
  b.onClick.addListener(owner, std::move(onClick));
  return b;
}
template <std::derived_from<Trackable> Owner, class F>
Toggle& toggle(Object& parent, const std::string& name, Rect rect, const std::string& label, Owner& owner, F onChange) {
  Toggle& t = toggle(parent, name, rect, label, nullptr);
  t.onValueChanged.addListener(owner, std::move(onChange));
  return t;
}
template <std::derived_from<Trackable> Owner, class F>
Slider& slider(Object& parent, const std::string& name, Rect rect, Owner& owner, F onChange) {
  Slider& s = slider(parent, name, rect, nullptr);
  s.onValueChanged.addListener(owner, std::move(onChange));
  return s;
}

// Keeps a widget where its rect puts it on the reference screen and moves it with
// `anchors` on a screen of another shape, inside the safe area.
Object& pin(Object& widget, const Anchors& anchors);
template <std::derived_from<Component> W>
W& pin(W& widget, const Anchors& anchors) {
  pin(widget.object(), anchors);
  return widget;
}
// Stretches a widget over its parent, out to the screen's very edges (backgrounds and
// dimming: no bands, under a notch too).
Object& fill(Object& widget);

// The caption text of a button made by `button`.
Text* caption(Object& button);

}  // namespace sp::ui
