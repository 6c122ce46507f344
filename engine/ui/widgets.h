#pragma once
// User-interface widgets: text, image (picture, colour, fill), button, toggle, slider,
// canvas (enabled flag and drawing order), canvas group (interactable flag), a looping
// highlight animation, an animation controller's boolean parameters and a scrolling
// list. Each sits on an object with a RectTransform.
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui/rect.h"

namespace sp {

enum class TextAlign { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;
  Color color = kWhite;
  float fontSize = 28.0f;
  TextAlign align = TextAlign::Center;
};

enum class FillMethod { None, Horizontal, Radial };

class Image : public Component {
 public:
  std::string picture;  // empty: a plain rectangle of `color`
  Color color = kWhite;
  FillMethod fill = FillMethod::None;
  float fillAmount = 1.0f;  // 0..1, used when `fill` is not None
  float angle = 0.0f;       // degrees clockwise about its centre, as drawn (the pointer ignores it)
  bool raycastTarget = true;
};

// Whether a control can be used now: its own flag, its object active, every canvas
// group above it interactable and its canvas enabled.
bool controlUsable(const Component& control, bool interactable);

class Button : public Component {
 public:
  bool interactable = true;
  Event<> onClick;
  // A press by the pointer or a script: runs the handlers when the button is usable
  // and the game is not suspended.
  bool press();
  bool usable() const { return controlUsable(*this, interactable); }
};

class Toggle : public Component {
 public:
  bool interactable = true;
  Event<bool> onValueChanged;
  bool isOn() const { return isOn_; }
  // Like a player's change: notifies when the value changes.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on) { isOn_ = on; }
  bool press();  // flips it when usable and the game is not suspended

 private:
  bool isOn_ = false;
};

class Slider : public Component {
 public:
  bool interactable = true;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  Event<float> onValueChanged;
  float value() const { return value_; }
  void setValue(float v);  // clamped; notifies when the value changes
  void setValueWithoutNotify(float v);
  bool drag(float v);  // a player's change, when usable and the game is not suspended

 private:
  float value_ = 0.0f;
};

class Canvas : public Component {
 public:
  int sortingOrder = 0;
};

class CanvasGroup : public Component {
 public:
  bool interactable = true;
  float alpha = 1.0f;
};

// A looping highlight (a level button's pulse): on while enabled.
class HighlightAnimation : public Component {};

// An animation controller's boolean parameters.
class Animator : public Component {
 public:
  void setBool(const std::string& name, bool value) { bools_[name] = value; }
  bool getBool(const std::string& name) const;
  const std::map<std::string, bool>& bools() const { return bools_; }

 private:
  std::map<std::string, bool> bools_;
};

// A 3D model drawn inside this widget's rectangle (a weapon in the shop): the Visuals of
// `model` and its children, seen from `yawDegrees`/`pitchDegrees` about the model's
// origin at `distance` metres, lit like the world. The model object is usually inactive
// so that it is drawn only here.
class ModelView : public Component {
 public:
  Ref<Object> model;
  float yawDegrees = 30.0f;
  float pitchDegrees = 10.0f;
  float distance = 1.5f;
  float fieldOfView = 30.0f;
};

// A scrolling container: its content object is moved by the scroll position, and the
// buttons in it stay pressable wherever they scroll to.
class ScrollList : public Component {
 public:
  bool horizontal = true;
  float contentLength = 0;  // canvas units along the scroll axis
  Event<Vec2> onValueChanged;
  Vec2 normalizedPosition() const { return position_; }
  void setNormalizedPosition(Vec2 p);
  // Offset of the content for the current position (what a renderer shifts by).
  float contentOffset() const;

 private:
  Vec2 position_{0, 0};
};

}  // namespace sp
