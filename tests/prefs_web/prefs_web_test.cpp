/*
 * Runs a preferences store over an in-memory list of text entries and checks what survives a
 * reopen, damaged entries, refused writes, unreadable storage and a newer layout. The tests go
 * through one fixture whose storage and log outlive the store, so opening again acts as a restart:
 * the new store has only the entries to go by. They steer the storage directly, planting entries
 * or setting its refuse flags, then judge by the values read back, the log and the notices taken.
 */
#include "engine/prefs/prefs_web.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/log.h"

namespace sp {
namespace {

// The store is declared last so that it is destroyed first, while the log it was opened with still
// exists.
struct Opened {
  std::shared_ptr<MemoryStorage> storage = std::make_shared<MemoryStorage>();
  Log log;
  std::unique_ptr<Prefs> prefs;
  // The new store is built before the assignment destroys the old one, so a value written out only
  // on destruction would be missing after a reopen.
  void open() { prefs = openKeyValuePrefs(storage, log); }
  bool logged(std::string_view part) const {
    for (const auto& e : log.entries())
      if (e.text.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST(KeyValuePrefs, ValuesComeBackTypedAndExactAfterAReopen) {
  Opened o;
  o.open();
  const float floats[] = {0.1f,
                          -0.0f,
                          3.0f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity()};
  for (std::size_t i = 0; i < std::size(floats); ++i) o.prefs->setFloat("f" + std::to_string(i), floats[i]);
  o.prefs->setInt("coins", std::numeric_limits<std::int32_t>::min());
  o.prefs->setInt("level", 7);
  o.open();
  EXPECT_EQ(o.prefs->getInt("coins"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(o.prefs->getInt("level"), 7);
  // Bits are compared because -0.0f == 0.0f holds, and a lost sign would pass an ordinary
  // comparison.
  for (std::size_t i = 0; i < std::size(floats); ++i)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(o.prefs->getFloat("f" + std::to_string(i))),
              std::bit_cast<std::uint32_t>(floats[i]))
        << i;
  // The other type, and keys never written, read 0.
  EXPECT_EQ(o.prefs->getFloat("level"), 0.0f);
  EXPECT_EQ(o.prefs->getInt("f0"), 0);
  EXPECT_EQ(o.prefs->getInt("missing"), 0);
  EXPECT_FALSE(o.prefs->hasKey("missing"));
  EXPECT_TRUE(o.log.entries().empty());
}

TEST(KeyValuePrefs, DamagedEntriesAreSkippedLoggedAndLeftWhileTheGoodOnesLoad) {
  struct Case {
    const char* text;
  };
  // Some of these begin well: "i:12x" would pass as 12 if parsing stopped at the first bad
  // character, and 99999999999 is past the 32-bit maximum of 2147483647.
  const Case damaged[] = {{""}, {"i:"}, {"i:12x"}, {"i:99999999999"}, {"f:zz"}, {"f:123456789"}, {"s:hello"}, {"7"}};
  Opened o;
  for (std::size_t i = 0; i < std::size(damaged); ++i)
    o.storage->entries.emplace_back("strikepoint/bad" + std::to_string(i), damaged[i].text);
  o.storage->entries.emplace_back("strikepoint/coins", "i:250");
  o.storage->entries.emplace_back("another-site-key", "i:1");
  o.open();
  EXPECT_EQ(o.prefs->getInt("coins"), 250);
  for (std::size_t i = 0; i < std::size(damaged); ++i) EXPECT_FALSE(o.prefs->hasKey("bad" + std::to_string(i))) << i;
  EXPECT_FALSE(o.prefs->hasKey("another-site-key"));
  EXPECT_TRUE(o.logged("skipped the saved entry 'bad0'"));
  // The count is the size of the damaged list; the other site's key is ignored, not counted. A
  // case added above changes this number.
  EXPECT_TRUE(o.logged("skipped 8 saved entries in all"));
  // Nothing of the player's is thrown away: the damaged texts stay as they were.
  EXPECT_EQ(o.storage->entries[2].second, "i:12x");
  EXPECT_TRUE(o.prefs->takeNotices().empty());
}

TEST(KeyValuePrefs, RefusedWritesAreKeptAndCaughtUpWithTheNextWriteThatWorks) {
  Opened o;
  o.open();
  o.storage->refuseWrites = true;
  o.prefs->setInt("coins", 100);
  o.prefs->setInt("coins", 120);
  o.prefs->setFloat("volume", 0.5f);
  EXPECT_EQ(o.prefs->getInt("coins"), 120);  // the game reads what it wrote
  // Three writes were refused, yet one notice and one error line come of it.
  EXPECT_EQ(o.prefs->takeNotices(), std::vector<PrefsNotice>{PrefsNotice::CannotSave});
  EXPECT_EQ(std::count_if(o.log.entries().begin(), o.log.entries().end(),
                          [](const LogEntry& e) { return e.level == LogLevel::Error; }),
            1);
  o.storage->refuseWrites = false;
  // This one accepted write must also carry the two keys refused earlier, coins with its latest
  // value, 120, not 100.
  o.prefs->setInt("level", 3);
  o.open();
  EXPECT_EQ(o.prefs->getInt("coins"), 120);
  EXPECT_EQ(o.prefs->getFloat("volume"), 0.5f);
  EXPECT_EQ(o.prefs->getInt("level"), 3);
}

TEST(KeyValuePrefs, UnreadableStorageRunsInMemoryAndSaysSo) {
  Opened o;
  o.storage->refuseReads = true;
  o.open();
  o.prefs->setInt("coins", 5);
  EXPECT_EQ(o.prefs->getInt("coins"), 5);
  // Writes were not refused here, yet nothing arrives: a store that could not read its entries
  // must not write over them.
  EXPECT_TRUE(o.storage->entries.empty());
  EXPECT_EQ(o.prefs->takeNotices(), std::vector<PrefsNotice>{PrefsNotice::CannotSave});
  EXPECT_TRUE(o.logged("cannot be read"));
}

TEST(KeyValuePrefs, ANewerLayoutIsReadAndNeverWritten) {
  Opened o;
  o.storage->entries = {{"strikepoint:format", "2"}, {"strikepoint/coins", "i:40"}};
  o.open();
  EXPECT_EQ(o.prefs->getInt("coins"), 40);
  o.prefs->setInt("coins", 41);
  EXPECT_EQ(o.prefs->getInt("coins"), 41);
  // Index 1 is the coins entry planted above; the 41 lives in memory only.
  EXPECT_EQ(o.storage->entries[1].second, "i:40");
  EXPECT_EQ(o.prefs->takeNotices(), std::vector<PrefsNotice>{PrefsNotice::Newer});
}

}  // namespace
}  // namespace sp
