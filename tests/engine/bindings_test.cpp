// The player's keys for each action: the defaults, what the store says, and a damaged
// value that falls back to the default with a warning.
#include "engine/bindings.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace sp {
namespace {

bool warned(const Log& log, std::string_view text) {
  for (const auto& e : log.entries())
    if (e.level == LogLevel::Warning && e.text.find(text) != std::string::npos) return true;
  return false;
}

TEST(Bindings, TheStoreDecidesEachKeyAndADamagedValueIsTheDefault) {
  struct Case {
    std::int32_t stored;
    KeyCode expected;
    bool warning;
  };
  const Case cases[] = {
      {static_cast<std::int32_t>(KeyCode::F), KeyCode::F, false},
      {static_cast<std::int32_t>(KeyCode::Mouse1), KeyCode::Mouse1, false},
      {0, KeyCode::Mouse0, true},       // None is no key
      {-5, KeyCode::Mouse0, true},      // below every key
      {200, KeyCode::Mouse0, true},     // between keys
      {100000, KeyCode::Mouse0, true},  // past every key
  };
  for (const Case& c : cases) {
    auto prefs = Prefs::inMemory();
    prefs->setInt("Bind.Fire", c.stored);
    Log log;
    Bindings b;
    b.load(*prefs, log);
    EXPECT_EQ(b.key(Action::Fire), c.expected) << c.stored;
    EXPECT_EQ(warned(log, "Bind.Fire"), c.warning) << c.stored;
    EXPECT_EQ(b.key(Action::Jump), KeyCode::Space);  // a missing key is the default, quietly
  }
}

TEST(Bindings, AnEngineStartsWithTheStoredKeysAndAResetBringsBackTheDefaults) {
  auto prefs = Prefs::inMemory();
  Bindings chosen;
  chosen.set(Action::Pause, KeyCode::F1);
  chosen.set(Action::Slot2, KeyCode::Z);
  chosen.save(*prefs);
  EngineOptions options;
  options.prefs = std::move(prefs);
  Engine engine(std::move(options));
  EXPECT_EQ(engine.bindings().key(Action::Pause), KeyCode::F1);
  EXPECT_EQ(engine.bindings().key(Action::Slot2), KeyCode::Z);
  engine.bindings().reset();
  for (const auto& a : allActions()) EXPECT_EQ(engine.bindings().key(a.action), a.defaultKey) << a.name;
}

TEST(Bindings, ATouchPadPressesWhatItsActionIsBoundToNow) {
  Bindings b;
  b.set(Action::Fire, KeyCode::F);
  EXPECT_EQ(b.rebound(KeyCode::Mouse0), KeyCode::F);
  EXPECT_EQ(b.rebound(KeyCode::Space), KeyCode::Space);  // still Jump's
  EXPECT_EQ(b.rebound(KeyCode::F12), KeyCode::F12);      // no action's default
}

}  // namespace
}  // namespace sp
