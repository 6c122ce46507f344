/*
 * Moves the player's settings between the store and the panel's controls. The setters turn slider
 * positions into the settings' own units and store them; refresh reads everything back and shows
 * it. Since refresh runs on enable and on every update, the value labels and the quality highlight
 * need no redraw from the setters.
 */
#include "frontend/player_settings_panel.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/game_settings.h"
#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/prefs/prefs.h"

namespace sp {

namespace {

// Text longer than 31 characters is cut by snprintf, which still ends it with a null.
std::string formatted(float v, const char* format) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, static_cast<double>(v));
  return buffer;
}

constexpr Color kChosen = Color::rgba8(240, 170, 30);
constexpr Color kNotChosen = Color::rgba8(60, 72, 90, 240);

}  // namespace

void PlayerSettingsPanel::SetSensitivity(float slider) {
  // The store holds the setting's own value, not the slider position; refresh uses toSlider for
  // the way back.
  prefs().setFloat(keys::LookSensitivity, fromSlider(settings::kLookSensitivity, slider));
}

void PlayerSettingsPanel::InvertY(bool on) {
  prefs().setInt(keys::InvertY, on ? 1 : 0);
}

void PlayerSettingsPanel::SetFieldOfView(float slider) {
  // Whole degrees: the slider's every step is one the player can see.
  prefs().setFloat(keys::FieldOfView, std::round(fromSlider(settings::kFieldOfView, slider)));
}

void PlayerSettingsPanel::SetQuality(int quality) {
  // An index without a quality button is ignored, and the stored quality stays as it was.
  if (quality >= 0 && quality <= 2) prefs().setInt(keys::GraphicsQuality, quality);
}

void PlayerSettingsPanel::SetTouchSize(float slider) {
  prefs().setFloat(keys::TouchControlsSize, fromSlider(settings::kTouchSize, slider));
}

void PlayerSettingsPanel::SetTouchAlpha(float slider) {
  prefs().setFloat(keys::TouchControlsAlpha, fromSlider(settings::kTouchAlpha, slider));
}

// The setters without notification matter here: this runs every frame, and notifying would send
// each displayed value back through the change handlers into the store.
void PlayerSettingsPanel::refresh() {
  const GameSettings s = readSettings(prefs(), log());
  auto show = [](const Ref<Slider>& slider, const FloatSetting& setting, float value) {
    if (Slider* sl = slider.get()) sl->setValueWithoutNotify(toSlider(setting, value));
  };
  show(sensitivitySlider, settings::kLookSensitivity, s.lookSensitivity);
  show(fieldOfViewSlider, settings::kFieldOfView, s.fieldOfView);
  show(touchSizeSlider, settings::kTouchSize, s.touchSize);
  show(touchAlphaSlider, settings::kTouchAlpha, s.touchAlpha);
  if (Toggle* t = invertYToggle.get()) t->setIsOnWithoutNotify(s.invertY);
  // The order must match valueTexts. Sizes and opacities are shown as percentages, so a touch size
  // of 1.25 reads 125%.
  const std::array<std::string, 4> values{formatted(s.lookSensitivity, "%.2f"), formatted(s.fieldOfView, "%.0f"),
                                          formatted(s.touchSize * 100, "%.0f%%"),
                                          formatted(s.touchAlpha * 100, "%.0f%%")};
  for (std::size_t i = 0; i < values.size(); ++i)
    if (Text* t = valueTexts[i].get()) t->text = values[i];
  for (std::size_t i = 0; i < qualityButtons.size(); ++i)
    if (Button* b = qualityButtons[i].get())
      if (auto* image = b->object().get<Image>())
        image->color = static_cast<int>(i) == static_cast<int>(s.quality) ? kChosen : kNotChosen;
  if (touchRowsFollowInput) {
    const bool touch = engine().input().touchControls;
    // Comparing with activeSelf first means a row is switched only when the input kind has
    // changed.
    for (const Ref<Object>& row : touchRows)
      if (Object* o = row.get(); o && o->activeSelf() != touch) o->setActive(touch);
  }
}

}  // namespace sp
