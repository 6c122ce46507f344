/*
 * Turns stored settings into values within their ranges. Reading and peeking share one routine and
 * differ only in the Repair they hand it: with a store and a log, a damaged value is reported and
 * overwritten by the default; with neither, only the result changes. The slider functions map a
 * setting's range to 0..1 and back without touching the store.
 */
#include "core/game_settings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/saved_state.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {

namespace {

// Where a damaged value goes: with a store and a log, it is reported and the default
// written back; without, it is only read as the default.
struct Repair {
  Prefs* store = nullptr;
  Log* log = nullptr;
  void fallBack(std::string_view key, const std::string& stored, const std::string& fallback) const {
    if (log) log->warning("Settings: " + std::string(key) + " " + stored + " is damaged; using " + fallback);
  }
};

// An integer setting with the values 0 .. count-1.
int readChoice(const Prefs& store, const Repair& repair, std::string_view key, int count, int fallback) {
  if (!store.hasKey(key)) return fallback;
  const int stored = store.getInt(key);
  const float asFloat = store.getFloat(key);
  // Reading the key as both types tells them apart: a non-zero float here means the value was
  // stored as one. A stored 0.0 passes as choice 0.
  if (asFloat != 0.0f || std::isnan(asFloat)) {
    repair.fallBack(key, "(a float)", std::to_string(fallback));
  } else if (stored < 0 || stored >= count) {
    repair.fallBack(key, std::to_string(stored), std::to_string(fallback));
  } else {
    return stored;
  }
  if (repair.store) repair.store->setInt(key, fallback);
  return fallback;
}

float readFloat(const Prefs& store, const Repair& repair, const FloatSetting& s) {
  if (!store.hasKey(s.key)) return s.fallback;
  const float stored = store.getFloat(s.key);
  // An integer 0 is not caught here, but it lies below the minimum of each range in settings:: and
  // so falls back below.
  if (stored == 0.0f && store.getInt(s.key) != 0) {
    repair.fallBack(s.key, "(an integer)", std::to_string(s.fallback));
  } else if (!(stored >= s.min && stored <= s.max)) {  // NaN fails both
    repair.fallBack(s.key, std::to_string(stored), std::to_string(s.fallback));
  } else {
    return stored;
  }
  if (repair.store) repair.store->setFloat(s.key, s.fallback);
  return s.fallback;
}

GameSettings read(const Prefs& store, const Repair& repair) {
  GameSettings g;
  g.lookSensitivity = readFloat(store, repair, settings::kLookSensitivity);
  g.invertY = readChoice(store, repair, keys::InvertY, 2, 0) == 1;
  g.fieldOfView = readFloat(store, repair, settings::kFieldOfView);
  g.quality = static_cast<GraphicsQuality>(readChoice(store, repair, keys::GraphicsQuality, 3, 1));
  g.touchSize = readFloat(store, repair, settings::kTouchSize);
  g.touchAlpha = readFloat(store, repair, settings::kTouchAlpha);
  return g;
}

}  // namespace

float readSetting(Prefs& store, Log& log, const FloatSetting& setting) {
  return readFloat(store, {&store, &log}, setting);
}

GameSettings readSettings(Prefs& store, Log& log) {
  return read(store, {&store, &log});
}

GameSettings peekSettings(const Prefs& store) {
  return read(store, {});
}

float fromSlider(const FloatSetting& s, float slider) {
  // NaN is tested first because std::clamp would let it through. For the field of view, 0.2 gives
  // 50 + 50 * 0.2 = 60.
  const float t = std::isnan(slider) ? 0.0f : std::clamp(slider, 0.0f, 1.0f);
  return s.min + (s.max - s.min) * t;
}

float toSlider(const FloatSetting& s, float value) {
  // NaN takes the default's position; the recursion ends after one step as long as the fallback is
  // a number.
  if (std::isnan(value)) return toSlider(s, s.fallback);
  return std::clamp((value - s.min) / (s.max - s.min), 0.0f, 1.0f);
}

}  // namespace sp
