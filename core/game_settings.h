#pragma once
// The player's settings of look, view, graphics and touch controls, read from the store.
// A stored value out of its range, NaN or stored as the other type falls back to the
// default: the fall-back is logged and written back, so it is reported once.
#include <string_view>

#include "core/saved_state.h"

namespace sp {

class Log;
class Prefs;

enum class GraphicsQuality { Low = 0, Medium = 1, High = 2 };

struct FloatSetting {
  std::string_view key;
  float min, max, fallback;
};

namespace settings {
inline constexpr FloatSetting kLookSensitivity{keys::LookSensitivity, 0.1f, 4.0f, 1.0f};
inline constexpr FloatSetting kFieldOfView{keys::FieldOfView, 50.0f, 100.0f, 60.0f};
inline constexpr FloatSetting kTouchSize{keys::TouchControlsSize, 0.6f, 1.5f, 1.0f};
inline constexpr FloatSetting kTouchAlpha{keys::TouchControlsAlpha, 0.2f, 1.0f, 1.0f};
}  // namespace settings

struct GameSettings {
  float lookSensitivity = settings::kLookSensitivity.fallback;
  bool invertY = false;
  float fieldOfView = settings::kFieldOfView.fallback;
  GraphicsQuality quality = GraphicsQuality::High;
  float touchSize = settings::kTouchSize.fallback;
  float touchAlpha = settings::kTouchAlpha.fallback;
};

// Every setting, each stored value checked; a missing key is the default, silently.
GameSettings readSettings(Prefs& store, Log& log);
// The same, leaving the store and the log alone (for a report of the state).
GameSettings peekSettings(const Prefs& store);
// One float setting, checked the same way.
float readSetting(Prefs& store, Log& log, const FloatSetting& setting);

// What a slider from 0 to 1 stands for in a setting's range, and back.
float fromSlider(const FloatSetting& setting, float slider);
float toSlider(const FloatSetting& setting, float value);

}  // namespace sp
