// The player's settings as read from the store: a good value is taken, a missing one is
// the default, a damaged one (out of range, NaN, the other type) is the default, logged
// once and written back.
#include "core/game_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "core/saved_state.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {
namespace {

// Runs a table of stored values through the settings readers, then checks the mapping between
// slider positions and setting values. Each table case puts at most one value in a fresh in-memory
// store, peeks at it, then reads it twice with the same log. The order matters: the peek has to
// see the damaged value before the first read repairs it, and the second read shows that the
// repair lasted. A function pointer in each case picks the one field to compare.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// At most one member is set in the table below, and both empty means the key is absent. The type
// is kept apart from the value because an int under a float key counts as damage, even when the
// number itself would be in range.
struct Stored {
  std::optional<int> asInt;
  std::optional<float> asFloat;
};

struct Case {
  const char* name;
  std::string_view key;
  Stored stored;
  // Turns the field under test into a float, so that one table can cover floats, a bool and an
  // enum.
  float (*field)(const GameSettings&);
  // Compared exactly, so a good value must come back unchanged. NaN equals nothing, itself
  // included, and so can be stored but never expected.
  float expected;
  // Decides the log count: one entry for a damaged value, none for a good or missing one.
  bool damaged;
};

float sensitivity(const GameSettings& s) {
  return s.lookSensitivity;
}
float invert(const GameSettings& s) {
  return s.invertY ? 1.0f : 0.0f;
}
float fov(const GameSettings& s) {
  return s.fieldOfView;
}
// Compares the enum by its number, the form in which the store holds it: a stored 2 is expected
// back as 2.0.
float quality(const GameSettings& s) {
  return static_cast<float>(static_cast<int>(s.quality));
}
float touchSize(const GameSettings& s) {
  return s.touchSize;
}
float touchAlpha(const GameSettings& s) {
  return s.touchAlpha;
}

class GameSettingsRead : public ::testing::TestWithParam<Case> {};

TEST_P(GameSettingsRead, TakesAGoodValueAndFallsBackFromADamagedOneWithOneLogLine) {
  const Case& c = GetParam();
  // A new store and log for each case, so neither a repaired value nor a log entry carries over to
  // the next.
  auto store = Prefs::inMemory();
  Log log;
  // With neither value set nothing is written, and the read meets a missing key, which gives the
  // default without a log entry.
  if (c.stored.asInt) store->setInt(c.key, *c.stored.asInt);
  if (c.stored.asFloat) store->setFloat(c.key, *c.stored.asFloat);

  // Done before any readSettings, which writes the default over a damaged value and would leave
  // the peek nothing bad to find.
  EXPECT_EQ(c.field(peekSettings(*store)), c.expected);
  EXPECT_TRUE(log.entries().empty()) << "a peek logs nothing";

  EXPECT_EQ(c.field(readSettings(*store, log)), c.expected);
  EXPECT_EQ(log.entries().size(), c.damaged ? 1u : 0u);
  if (c.damaged) {
    // The entry has to name the key, so that the log tells which setting was reset.
    EXPECT_NE(log.entries().front().text.find(std::string(c.key)), std::string::npos);
  }
  // The fall-back is written back: the next read is clean and gives the same.
  EXPECT_EQ(c.field(readSettings(*store, log)), c.expected);
  // The log is the same one as before, so the count covers both reads: still 1 for a damaged value
  // means that the second read added nothing.
  EXPECT_EQ(log.entries().size(), c.damaged ? 1u : 0u);
}

// In the braces the int comes first and the float second: {2, {}} stores the integer 2, {{}, 2.5f}
// the float 2.5. An integer 2 for the sensitivity gives the default 1.0, not 2.0, as types are not
// converted. Values such as 0.1 for the sensitivity or 50 and 100 for the field of view lie on the
// edge of their range and must be accepted. The names become part of the test names, so they must
// be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameSettingsRead,
    ::testing::Values(Case{"SensitivityMissing", keys::LookSensitivity, {}, sensitivity, 1.0f, false},
                      Case{"SensitivityStored", keys::LookSensitivity, {{}, 2.5f}, sensitivity, 2.5f, false},
                      Case{"SensitivityLowest", keys::LookSensitivity, {{}, 0.1f}, sensitivity, 0.1f, false},
                      Case{"SensitivityZero", keys::LookSensitivity, {{}, 0.0f}, sensitivity, 1.0f, true},
                      Case{"SensitivityTooHigh", keys::LookSensitivity, {{}, 9.0f}, sensitivity, 1.0f, true},
                      Case{"SensitivityNaN", keys::LookSensitivity, {{}, kNaN}, sensitivity, 1.0f, true},
                      Case{"SensitivityInteger", keys::LookSensitivity, {2, {}}, sensitivity, 1.0f, true},
                      Case{"InvertMissing", keys::InvertY, {}, invert, 0.0f, false},
                      Case{"InvertOn", keys::InvertY, {1, {}}, invert, 1.0f, false},
                      Case{"InvertOff", keys::InvertY, {0, {}}, invert, 0.0f, false},
                      Case{"InvertTwo", keys::InvertY, {2, {}}, invert, 0.0f, true},
                      Case{"InvertNegative", keys::InvertY, {-1, {}}, invert, 0.0f, true},
                      Case{"InvertFloat", keys::InvertY, {{}, 1.0f}, invert, 0.0f, true},
                      Case{"FovMissing", keys::FieldOfView, {}, fov, 60.0f, false},
                      Case{"FovWide", keys::FieldOfView, {{}, 100.0f}, fov, 100.0f, false},
                      Case{"FovNarrow", keys::FieldOfView, {{}, 50.0f}, fov, 50.0f, false},
                      Case{"FovTooNarrow", keys::FieldOfView, {{}, 10.0f}, fov, 60.0f, true},
                      Case{"FovInfinite", keys::FieldOfView, {{}, kInf}, fov, 60.0f, true},
                      Case{"FovNaN", keys::FieldOfView, {{}, kNaN}, fov, 60.0f, true},
                      Case{"FovInteger", keys::FieldOfView, {90, {}}, fov, 60.0f, true},
                      Case{"QualityMissing", keys::GraphicsQuality, {}, quality, 1.0f, false},
                      Case{"QualityLow", keys::GraphicsQuality, {0, {}}, quality, 0.0f, false},
                      Case{"QualityHigh", keys::GraphicsQuality, {2, {}}, quality, 2.0f, false},
                      Case{"QualityThree", keys::GraphicsQuality, {3, {}}, quality, 1.0f, true},
                      Case{"QualityNegative", keys::GraphicsQuality, {-7, {}}, quality, 1.0f, true},
                      Case{"QualityFloat", keys::GraphicsQuality, {{}, 2.0f}, quality, 1.0f, true},
                      Case{"QualityFloatNaN", keys::GraphicsQuality, {{}, kNaN}, quality, 1.0f, true},
                      Case{"TouchSizeMissing", keys::TouchControlsSize, {}, touchSize, 1.0f, false},
                      Case{"TouchSizeLarge", keys::TouchControlsSize, {{}, 1.5f}, touchSize, 1.5f, false},
                      Case{"TouchSizeTooSmall", keys::TouchControlsSize, {{}, 0.1f}, touchSize, 1.0f, true},
                      Case{"TouchSizeNegative", keys::TouchControlsSize, {{}, -1.0f}, touchSize, 1.0f, true},
                      Case{"TouchSizeInteger", keys::TouchControlsSize, {1, {}}, touchSize, 1.0f, true},
                      Case{"TouchAlphaMissing", keys::TouchControlsAlpha, {}, touchAlpha, 1.0f, false},
                      Case{"TouchAlphaFaint", keys::TouchControlsAlpha, {{}, 0.2f}, touchAlpha, 0.2f, false},
                      Case{"TouchAlphaInvisible", keys::TouchControlsAlpha, {{}, 0.0f}, touchAlpha, 1.0f, true},
                      Case{"TouchAlphaNaN", keys::TouchControlsAlpha, {{}, kNaN}, touchAlpha, 1.0f, true}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(GameSettingsSlider, CoversEachRangeEndToEndAndKeepsOutOfRangeInputsInside) {
  struct SliderCase {
    FloatSetting setting;
    float slider, value;
  };
  // Inside 0 to 1 the mapping is linear: 0.2 on the field of view gives 50 + 0.2 * (100 - 50) =
  // 60. Outside it the slider is held at the nearer end, so -3 gives the lowest sensitivity, 0.1,
  // and 5 the highest, 4.0. NaN has no nearer end and must give the lowest value.
  const SliderCase cases[] = {
      {settings::kFieldOfView, 0.0f, 50.0f},    {settings::kFieldOfView, 1.0f, 100.0f},
      {settings::kFieldOfView, 0.2f, 60.0f},    {settings::kLookSensitivity, -3.0f, 0.1f},
      {settings::kLookSensitivity, 5.0f, 4.0f}, {settings::kTouchAlpha, kNaN, 0.2f},
      {settings::kTouchSize, 0.5f, 1.05f},
  };
  for (const SliderCase& c : cases) {
    EXPECT_NEAR(fromSlider(c.setting, c.slider), c.value, 1e-4f) << c.setting.key << " " << c.slider;
    // Goes back from the value, not from the slider input, because an input outside the range
    // cannot be recovered: 5 gives 4.0, which maps back to about 1. The round trip is therefore
    // judged by the value it gives again.
    const float back = toSlider(c.setting, c.value);
    EXPECT_GE(back, 0.0f);
    EXPECT_LE(back, 1.0f);
    EXPECT_NEAR(fromSlider(c.setting, back), c.value, 1e-4f) << c.setting.key;
  }
}

}  // namespace
}  // namespace sp
