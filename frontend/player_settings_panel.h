#pragma once
// The settings of look, view, graphics and touch controls, beside sound, auto-shoot and
// volume in the main menu's settings panel and in a level's pause menu. Each change is
// stored at once; while the panel shows, its controls follow the store (a damaged value
// shows as its default), so the two places always agree.
#include <array>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/widgets.h"

namespace sp {

class PlayerSettingsPanel : public Component {
 public:
  Ref<Slider> sensitivitySlider;
  Ref<Toggle> invertYToggle;
  Ref<Slider> fieldOfViewSlider;
  Ref<Slider> touchSizeSlider;
  Ref<Slider> touchAlphaSlider;
  std::array<Ref<Button>, 3> qualityButtons;  // low, medium, high
  // The value beside each slider: sensitivity, field of view, touch size, touch opacity.
  std::array<Ref<Text>, 4> valueTexts;
  // The touch controls' rows (labels, values, sliders), shown only while the touch
  // controls are when `touchRowsFollowInput` (in a level: a keyboard has no use for them).
  std::vector<Ref<Object>> touchRows;
  bool touchRowsFollowInput = false;

  void SetSensitivity(float slider);
  void InvertY(bool on);
  void SetFieldOfView(float slider);
  void SetQuality(int quality);
  void SetTouchSize(float slider);
  void SetTouchAlpha(float slider);
  // Shows the stored values.
  void refresh();

 protected:
  void onEnable() override { refresh(); }
  void update() override { refresh(); }
};

}  // namespace sp
