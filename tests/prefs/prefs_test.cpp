// What the game sees of the store: typed values, persistence, keys, the default path.
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/log.h"
#include "tests/prefs/temp_dir.h"

namespace sp {
namespace {

namespace fs = std::filesystem;

using testing_prefs::TempDir;

// Looks at errors alone, so warnings and information in the log do not fail these tests.
bool hasErrors(const Log& log) {
  return std::any_of(log.entries().begin(), log.entries().end(),
                     [](const LogEntry& e) { return e.level == LogLevel::Error; });
}

// isFloat tells which of the two values counts; asInt and asFloat set the other to zero.
struct Write {
  bool isFloat;
  std::int32_t i;
  float f;
};
Write asInt(std::int32_t v) {
  return {false, v, 0.0f};
}
Write asFloat(float v) {
  return {true, 0, v};
}

void apply(Prefs& prefs, std::string_view key, const Write& w) {
  if (w.isFloat)
    prefs.setFloat(key, w.f);
  else
    prefs.setInt(key, w.i);
}

// Each case writes "k" in order, then reads it back from a memory store, a file store,
// and the same file opened again.
TEST(PrefsTypedValues, ReadBackAsWrittenInEveryStore) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* name;
    std::vector<Write> writes;
    bool wantFloat;
    // What getInt must return. For a key that holds a float this is 0, and getFloat likewise gives
    // 0 for an int: reading as the other type does not convert.
    std::int32_t wantInt;
    float wantFloatValue;
  };
  const Case cases[] = {
      {"int", {asInt(7)}, false, 7, 0.0f},
      {"float", {asFloat(2.5f)}, true, 0, 2.5f},
      {"int zero is still a key", {asInt(0)}, false, 0, 0.0f},
      {"integral float stays float", {asFloat(3.0f)}, true, 0, 3.0f},
      {"int limits", {asInt(kMin), asInt(kMax)}, false, kMax, 0.0f},
      {"overwrite int", {asInt(1), asInt(-2)}, false, -2, 0.0f},
      {"overwrite float", {asFloat(1.5f), asFloat(-0.25f)}, true, 0, -0.25f},
      {"int becomes float", {asInt(7), asFloat(2.5f)}, true, 0, 2.5f},
      {"float becomes int", {asFloat(2.5f), asInt(-3)}, false, -3, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    Log log;
    auto memory = Prefs::inMemory();
    auto onFile = Prefs::openFile(file, log);
    for (const Write& w : c.writes) {
      apply(*memory, "k", w);
      apply(*onFile, "k", w);
    }
    // Closes the store, so that what is read below can only have come from the file.
    onFile.reset();
    auto reopened = Prefs::openFile(file, log);
    EXPECT_FALSE(hasErrors(log));

    for (const Prefs* prefs : {memory.get(), reopened.get()}) {
      EXPECT_TRUE(prefs->hasKey("k"));
      EXPECT_EQ(prefs->getInt("k"), c.wantInt);
      // Exact comparison is right here, because the floats in the table are binary fractions such
      // as 2.5 and -0.25.
      EXPECT_EQ(prefs->getFloat("k"), c.wantFloatValue);
      const auto entries = prefs->entries();
      // One entry even after the type changed: the later write replaces the earlier one instead of
      // standing beside it.
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].key, "k");
      EXPECT_EQ(entries[0].isFloat, c.wantFloat);
      if (c.wantFloat)
        EXPECT_EQ(entries[0].floatValue, c.wantFloatValue);
      else
        EXPECT_EQ(entries[0].intValue, c.wantInt);
    }
  }
}

TEST(PrefsTypedValues, MissingKeysReadZero) {
  TempDir dir;
  Log log;
  auto memory = Prefs::inMemory();
  auto onFile = Prefs::openFile(dir.path() / "prefs.db", log);
  for (Prefs* prefs : {memory.get(), onFile.get()}) {
    prefs->setInt("present", 5);
    EXPECT_FALSE(prefs->hasKey("missing"));
    EXPECT_FALSE(prefs->hasKey("presen"));  // no prefix matches
    EXPECT_EQ(prefs->getInt("missing"), 0);
    EXPECT_EQ(prefs->getFloat("missing"), 0.0f);
    // -0.0f compares equal to 0.0f, so the check above would let a negative zero through.
    EXPECT_FALSE(std::signbit(prefs->getFloat("missing")));
  }
}

TEST(PrefsFile, FloatsSurviveReopeningBitForBit) {
  // Values that a detour through text or rounding could change: both zeros, subnormal numbers, the
  // ends of the range, fractions without an exact binary form, and the infinities.
  const float values[] = {0.1f,
                          1e-38f,
                          -0.0f,
                          0.0f,
                          std::numeric_limits<float>::denorm_min(),
                          FLT_MIN,
                          FLT_MAX,
                          -FLT_MAX,
                          1.0f / 3.0f,
                          16777215.0f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  Log log;
  {
    auto prefs = Prefs::openFile(file, log);
    for (std::size_t i = 0; i < std::size(values); ++i) prefs->setFloat("f" + std::to_string(i), values[i]);
    // NaN is kept apart from the table, since SQLite stores a NaN as NULL when it is given as a
    // number, and its exact bits are not checked.
    prefs->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  }
  auto prefs = Prefs::openFile(file, log);
  EXPECT_FALSE(hasErrors(log));
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(values[i]);
    // Compares bits and not values, so that -0.0f and 0.0f count as different.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(prefs->getFloat("f" + std::to_string(i))),
              std::bit_cast<std::uint32_t>(values[i]));
  }
  EXPECT_TRUE(std::isnan(prefs->getFloat("nan")));
}

TEST(PrefsFile, KeysAreKeptVerbatim) {
  // Pairs and characters that careless handling would merge or cut: two keys that differ in case
  // alone, SQL syntax, a placeholder, and a zero byte. The length 10 counts that byte (3 + 1 + 6);
  // without it the string would end at "nul".
  const std::vector<std::string> keys = {
      "",
      "volume",
      "Volume",
      "Ünïcödé 日本語 🎯",
      "'; DROP TABLE prefs; --",
      "quote\"and'apostrophe",
      "?1",
      std::string("nul\0inside", 10),
      std::string(5000, 'x'),
  };
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  Log log;
  {
    auto prefs = Prefs::openFile(file, log);
    // Values start at 100 so that none is 0, which is what a missing key reads as.
    for (std::size_t i = 0; i < keys.size(); ++i) prefs->setInt(keys[i], static_cast<std::int32_t>(i) + 100);
  }
  auto prefs = Prefs::openFile(file, log);
  EXPECT_FALSE(hasErrors(log));
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(prefs->getInt(keys[i]), static_cast<std::int32_t>(i) + 100);
  // Would be true if the key with the zero byte had been cut short there.
  EXPECT_FALSE(prefs->hasKey("nul"));
  EXPECT_EQ(prefs->entries().size(), keys.size());
}

TEST(PrefsEntries, AreSortedByKeyInEveryStore) {
  TempDir dir;
  Log log;
  auto memory = Prefs::inMemory();
  auto onFile = Prefs::openFile(dir.path() / "prefs.db", log);
  for (Prefs* prefs : {memory.get(), onFile.get()}) {
    // Written out of order and with both types mixed, so the order below cannot come from the
    // order of writing or from grouping by type.
    prefs->setInt("b", 2);
    prefs->setFloat("é", 0.5f);
    prefs->setInt("ab", 1);
    prefs->setFloat("B", -1.5f);
    prefs->setInt("a", 0);
    const auto entries = prefs->entries();
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const auto& e : entries) keys.push_back(e.key);
    // Byte order, which for UTF-8 is code point order.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "b", "é"}));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(entries[0].isFloat);
    EXPECT_EQ(entries[0].floatValue, -1.5f);
    EXPECT_FALSE(entries[3].isFloat);
    EXPECT_EQ(entries[3].intValue, 2);
  }
}

// Another connection sees each value as soon as the setter returns: nothing waits for
// a later flush. The file also carries the marker a later version migrates from.
TEST(PrefsFile, EachWriteIsCommittedBeforeItReturns) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  Log log;
  auto prefs = Prefs::openFile(file, log);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // Declared after prefs and therefore closed before it, on a failed ASSERT as well.
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(raw, sqlite3_close);
  auto query = [&](const char* sql) -> std::optional<std::string> {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(other.get(), sql, -1, &stmt, nullptr) != SQLITE_OK) return std::nullopt;
    std::optional<std::string> out;
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied into
    // the string first.
    if (sqlite3_step(stmt) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // Also ends this connection's read, so the next query sees what has been committed since.
    sqlite3_finalize(stmt);
    return out;
  };

  EXPECT_EQ(query("PRAGMA user_version"), "1");
  EXPECT_EQ(query("PRAGMA journal_mode"), "wal");
  for (int i = 1; i <= 3; ++i) {
    prefs->setInt("score", i);
    EXPECT_EQ(query("SELECT value FROM prefs WHERE key = 'score'"), std::to_string(i));
  }
  prefs->setFloat("score", 0.5f);
  // The float is stored as a number, and SQLite turns it into this text for the query. It also
  // shows that the int under the same key was replaced.
  EXPECT_EQ(query("SELECT value FROM prefs WHERE key = 'score'"), "0.5");
  EXPECT_FALSE(hasErrors(log));
}

TEST(PrefsFile, CreatesMissingFolders) {
  TempDir dir;
  const fs::path file = dir.path() / "a" / "b" / "prefs.db";
  Log log;
  // The temporary store is closed at the end of the statement, so the read below opens the file
  // anew.
  Prefs::openFile(file, log)->setInt("x", 1);
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(Prefs::openFile(file, log)->getInt("x"), 1);
  EXPECT_FALSE(hasErrors(log));
}

// Remembers environment variables and puts them back on leaving the scope, so a test that changes
// them does not affect those that run after it in the same process.
class EnvGuard {
 public:
  explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
    for (const auto& n : names_) {
      const char* v = std::getenv(n.c_str());
      // Copies the text, because a later setenv may invalidate the pointer from getenv. A variable
      // that was not set stays nullopt and is not confused with an empty one.
      saved_.push_back(v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~EnvGuard() {
    // A variable that was not set before is removed again, by passing nullptr to set.
    for (std::size_t i = 0; i < names_.size(); ++i) set(names_[i].c_str(), saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  // A second guard made by copying would restore the same variables again, at a later time.
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  static void set(const char* name, const char* value) {
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }

 private:
  std::vector<std::string> names_;
  // Runs parallel to names_: the value at each index belongs to the name at the same index.
  std::vector<std::optional<std::string>> saved_;
};

TEST(PrefsDefaultPath, FollowsTheEnvironment) {
  struct Case {
    const char* store;  // nullptr: unset
    const char* xdg;
    const char* home;
    const char* want;
  };
  // SP_STORE is used as the whole path and comes first, then XDG_DATA_HOME, then HOME. An empty
  // variable counts as unset, which the third and fifth cases check.
  const Case cases[] = {
      {"/s/my.db", "/xdg", "/home/p", "/s/my.db"},
      {nullptr, "/xdg", "/home/p", "/xdg/strikepoint/prefs.db"},
      {"", "/xdg", "/home/p", "/xdg/strikepoint/prefs.db"},
      {nullptr, nullptr, "/home/p", "/home/p/.local/share/strikepoint/prefs.db"},
      {"", "", "/home/p", "/home/p/.local/share/strikepoint/prefs.db"},
  };
  // Must list each variable the loop sets, since the guard restores no others.
  EnvGuard guard({"SP_STORE", "XDG_DATA_HOME", "HOME"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EnvGuard::set("SP_STORE", c.store);
    EnvGuard::set("XDG_DATA_HOME", c.xdg);
    EnvGuard::set("HOME", c.home);
    EXPECT_EQ(Prefs::defaultPath(), fs::path(c.want));
  }
}

}  // namespace
}  // namespace sp
