// The advertising settings file: its forms, its errors, and the fall-back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ads/ad_unit.h"
#include "engine/log.h"
#include "tests/ads/ads_world.h"
#include "tests/support/platform.h"

namespace sp {
namespace {

// Checks that advertising settings are read, refused and replaced by defaults as the game expects.
// Most tests start from one known-good text, change a single line of it and pass the result to
// parseAdSettings, or write it to a file for loadAdSettings, which also logs. Parsing returns
// errors and settings together, and a refused text must still yield the defaults. The comparison
// with the defaults covers five fields, so a difference in another unit id goes unnoticed here.
bool isDefault(const AdSettings& s) {
  const AdSettings d = defaultAdSettings();
  return s.adUnit.GAME_BUNDLE == d.adUnit.GAME_BUNDLE && s.adUnit.MARLO_ADS_ID == d.adUnit.MARLO_ADS_ID &&
         s.adUnit.TIRVA_BANNER == d.adUnit.TIRVA_BANNER && s.publisherStoreName == d.publisherStoreName &&
         s.enableTestMode == d.enableTestMode;
}

// The known-good text with one line replaced (or removed, when `with` is empty).
std::string withLine(const std::string& key, const std::string& with) {
  std::string text = testing_ads::kSettingsText;
  // The key must be in the text, as the result of the search isn't checked. Including " = " in the
  // search keeps a key from matching where its name merely begins a longer one.
  const auto at = text.find(key + " = ");
  const auto end = text.find('\n', at);
  // The newline stays when the line is replaced, but goes with it when it is removed, so no blank
  // line is left and the lines below move up by one.
  text.replace(at, end - at + (with.empty() ? 1 : 0), with);
  return text;
}

TEST(AdSettings, ShippedFileIsValidAndGoodTextIsRead) {
  Log log;
  const AdSettings shipped = loadAdSettings(adSettingsPath(), log);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty log.
  EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
  // Loading falls back to the defaults on an error, so equal settings would mean the shipped
  // values had not been used.
  EXPECT_FALSE(isDefault(shipped));

  const AdSettingsRead r = parseAdSettings(testing_ads::kSettingsText, "ads.toml");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.settings.adUnit.GAME_BUNDLE, "com.test.strikepoint");
  EXPECT_EQ(r.settings.adUnit.TIRVA_ID, "tirva-app-1111111111111111~1111111111");
  EXPECT_EQ(r.settings.adUnit.TIRVA_INTERSITIAL_HIGH, testing_ads::kHighUnit);
  EXPECT_EQ(r.settings.publisherStoreName, "Test+Studio");
}

TEST(AdSettings, DefaultsHaveTheFormsTheFileMust) {
  const AdSettings d = defaultAdSettings();
  std::string text;
  // Values are written between quotes without escaping, so a default holding a quote or a
  // backslash would break the text.
  auto line = [&](const char* key, const std::string& value) { text += std::string(key) + " = \"" + value + "\"\n"; };
  line("GAME_BUNDLE", d.adUnit.GAME_BUNDLE);
  line("PUBLISHER_STORE_NAME", d.publisherStoreName);
  line("MARLO_ADS_ID", d.adUnit.MARLO_ADS_ID);
  line("TIRVA_ID", d.adUnit.TIRVA_ID);
  line("TIRVA_BANNER", d.adUnit.TIRVA_BANNER);
  line("TIRVA_SUCCESSSBANNER", d.adUnit.TIRVA_SUCCESSSBANNER);
  line("TIRVA_INTERSITIAL_LOW", d.adUnit.TIRVA_INTERSITIAL_LOW);
  line("TIRVA_INTERSITIAL_HIGH", d.adUnit.TIRVA_INTERSITIAL_HIGH);
  line("TIRVA_REWARDEDVIDEO", d.adUnit.TIRVA_REWARDEDVIDEO);
  text += "enableTestMode = false\n";
  // The defaults are used without being parsed, so only this round trip shows that they meet the
  // rules for the file.
  EXPECT_TRUE(parseAdSettings(text, "defaults").errors.empty());
}

TEST(AdSettings, EveryProblemIsNamedWithItsPlaceAndTheDefaultsAreUsed) {
  struct Case {
    std::string text;
    std::string error;  // the first error, exactly
  };
  const Case cases[] = {
      {withLine("MARLO_ADS_ID", "MARLO_ADS_ID = 1234567"), "ads.toml:3:16: 'MARLO_ADS_ID' must be 7 decimal digits"},
      {withLine("MARLO_ADS_ID", "MARLO_ADS_ID = \"123456\""), "ads.toml:3:16: 'MARLO_ADS_ID' must be 7 decimal digits"},
      {withLine("TIRVA_ID", "TIRVA_ID = \"tirva-app-1111111111111111/1111111111\""),
       "ads.toml:4:12: 'TIRVA_ID' must be \"tirva-app-\" followed by 16 digits, \"~\" and 10 digits"},
      {withLine("TIRVA_BANNER", "TIRVA_BANNER = \"tirva-app-111111111111111/0000000001\""),
       "ads.toml:5:16: 'TIRVA_BANNER' must be \"tirva-app-\" followed by 16 digits, \"/\" and 10 digits"},
      {withLine("GAME_BUNDLE", "GAME_BUNDLE = \"strikepoint\""),
       "ads.toml:1:15: 'GAME_BUNDLE' must be a reverse-domain package identifier such as \"com.studio.game\""},
      {withLine("PUBLISHER_STORE_NAME", "PUBLISHER_STORE_NAME = \"Test Studio\""),
       "ads.toml:2:24: 'PUBLISHER_STORE_NAME' must be the publisher's store name with spaces written as \"+\" "
       "(letters, digits, \"+\", \"-\", \".\", \"_\")"},
      {withLine("enableTestMode", "enableTestMode = \"yes\""),
       "ads.toml:10:18: 'enableTestMode' must be true or false"},
      {withLine("TIRVA_INTERSITIAL_LOW", "TIRVA_INTERSTITIAL_LOW = \"tirva-app-1111111111111111/0000000003\""),
       "ads.toml:7:1: unknown setting 'TIRVA_INTERSTITIAL_LOW'"},
      {withLine("TIRVA_REWARDEDVIDEO", ""), "ads.toml:1:1: 'TIRVA_REWARDEDVIDEO' is missing"},
      {withLine("GAME_BUNDLE", "GAME_BUNDLE = \"com.test.strikepoint"), "ads.toml:1:36: "},
      {withLine("enableTestMode", "enableTestMode = false\xc2\xa0"),
       "ads.toml:10:23: a non-ASCII character outside a string or comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const AdSettingsRead r = parseAdSettings(c.text, "ads.toml");
    ASSERT_FALSE(r.errors.empty());
    // An expected text ending in a space is only a prefix; the unclosed string is the one such
    // case.
    if (c.error.back() == ' ')
      EXPECT_EQ(r.errors.front().substr(0, c.error.size()), c.error);  // the parser's own words follow
    else
      EXPECT_EQ(r.errors.front(), c.error);
    EXPECT_TRUE(isDefault(r.settings));
  }
  // A typo is both unknown and leaves its key missing.
  EXPECT_EQ(parseAdSettings(cases[7].text, "ads.toml").errors.size(), 2U);
}

TEST(AdSettings, MissingOrBrokenFileIsLoggedAndReplacedByDefaults) {
  const auto broken = testing_ads::settingsFile(withLine("MARLO_ADS_ID", "MARLO_ADS_ID = 1234567"));
  // Nothing creates this file; it only shares the broken file's folder.
  const auto missing = broken.parent_path() / "absent.toml";
  for (const auto& file : {broken, missing}) {
    SCOPED_TRACE(file.string());
    Log log;
    EXPECT_TRUE(isDefault(loadAdSettings(file, log)));
    EXPECT_TRUE(log.contains(file.string(), LogLevel::Error));
    EXPECT_TRUE(log.contains("using the built-in defaults", LogLevel::Error));
  }
  Log log;
  loadAdSettings(broken, log);
  EXPECT_TRUE(log.contains(broken.string() + ":3:16: 'MARLO_ADS_ID' must be 7 decimal digits", LogLevel::Error));
}

TEST(AdSettings, AFileThatCannotBeReadWholeIsRefusedWithoutWaitingOnIt) {
  // Reading /dev/zero never reaches an end, and opening a FIFO for reading normally blocks until a
  // writer comes, so a loader that simply opened and read these would hang the test.
  std::vector<std::filesystem::path> unreadable = {"/dev/zero"};
  if (testing_support::kCanMakeFifos) {
    // Calling settingsFile() here serves to create the folder that the FIFO goes into.
    const auto fifo = testing_ads::settingsFile().parent_path() / "fifo.toml";
    ASSERT_TRUE(testing_support::makeFifo(fifo));
    unreadable.push_back(fifo);
  }
  for (const std::filesystem::path& file : unreadable) {
    Log log;
    EXPECT_TRUE(isDefault(loadAdSettings(file, log)));
    EXPECT_TRUE(log.contains(file.string() + ": not a regular file", LogLevel::Error)) << file;
    EXPECT_TRUE(log.contains("using the built-in defaults", LogLevel::Error));
  }
}

TEST(AdSettings, AKeyOfThousandsOfPartsIsRefusedNotParsed) {
  // Parsing it would overflow the stack.
  std::string deep = "GAME_BUNDLE = \"com.a.b\"\nx";
  for (int i = 0; i < 50000; ++i) deep += ".x";
  deep += " = 1\n";
  const AdSettingsRead r = parseAdSettings(deep, "ads.toml");
  // One error, although most required keys are absent too: the refusal replaces the usual checks.
  ASSERT_EQ(r.errors.size(), 1U);
  EXPECT_EQ(r.errors.front(), "ads.toml:2:1: more than 128 '.' on one line");
  EXPECT_TRUE(isDefault(r.settings));
}

}  // namespace
}  // namespace sp
