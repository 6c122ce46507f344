#pragma once
// The user interface in drawing order, shared by the renderer and the pointer so that
// what a press reaches is what is drawn on top. GL-free.
//
// Order: every canvas that is drawn (its object active, its Canvas component and every
// Canvas above it enabled), sorted by sortingOrder, ties in scene order; inside a canvas
// its objects depth first, parents before children. A Canvas nested in another is a
// canvas of its own.
#include <vector>

#include "engine/ui/rect.h"
#include "engine/ui/widgets.h"

namespace sp {

class Engine;
class Object;

struct UiItem {
  Object* object = nullptr;
  Rect rect;             // canvas units
  bool clipped = false;  // under a ScrollList: only `clip` of it shows
  Rect clip;
  float alpha = 1.0f;  // every CanvasGroup above and on it, multiplied
  int canvas = 0;      // index of its canvas in drawing order
};

std::vector<UiItem> collectUi(Engine& engine);

// The topmost usable Button, Toggle or Slider under a canvas point, or nullptr. The
// topmost pointer target there decides: a control's rectangle, or an Image that is a
// raycast target (a panel over a menu keeps presses from the buttons under it). A
// target inside a control (its label, its icon) counts as the control.
Component* hitTest(Engine& engine, Vec2 canvasPoint);
Component* hitTest(const std::vector<UiItem>& items, Vec2 canvasPoint);

bool usableControl(const Component& control);

// The parts of a slider and a toggle, in the units of the rectangle given, so that
// drawing and dragging agree.
struct SliderGeometry {
  Rect track;
  Rect fill;
  Vec2 handle;
  float handleRadius;
};
SliderGeometry sliderGeometry(const Rect& r, float fraction);
float sliderFraction(const Slider& slider);
// The slider's value for a pointer at `canvasPoint` (clamped to its range).
float sliderValueAt(const Slider& slider, Vec2 canvasPoint);
Rect toggleBox(const Rect& r);

enum class ControlLook { Normal, Hover, Pressed, Disabled };
// How a control shows given the control the pointer is over and whether it is held.
ControlLook controlLook(const Component& control, const Component* hovered, bool pointerHeld);

}  // namespace sp
