/*
 * Turns the settings text into an AdSettings, or into the built-in defaults plus a list of
 * problems. loadAdSettings reads the file and passes its text to parseAdSettings, which checks
 * each key against the table in stringKeys() and collects every problem it finds before deciding.
 * The outcome is all or nothing: one bad key discards the whole file, so ids from the file and
 * from the defaults are never mixed. The caller always gets usable values, and the log tells which
 * kind.
 */
#include "ads/ad_unit.h"

#include <algorithm>
#include <cctype>

#include "core/data_dir.h"
#include "core/data_files.h"
#include "engine/log.h"

namespace sp {

namespace {

namespace fs = std::filesystem;

bool isDigit(char c) {
  // The cast matters: std::isdigit is undefined for negative values, which a plain char can hold
  // for bytes from 0x80 up.
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool isAlpha(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool allDigits(std::string_view s, std::size_t count) {
  // The size is compared first, so an empty or overlong string fails without being scanned.
  return s.size() == count && std::all_of(s.begin(), s.end(), isDigit);
}

// "tirva-app-" + 16 digits + separator + 10 digits.
bool isNetworkId(std::string_view s, char separator) {
  constexpr std::string_view kPrefix = "tirva-app-";
  // substr clamps to the length of s, so a text shorter than the prefix compares unequal instead
  // of reading past its end.
  if (s.substr(0, kPrefix.size()) != kPrefix) return false;
  s.remove_prefix(kPrefix.size());
  const auto cut = s.find(separator);
  // The cut is at the first separator, so a second one lands in the tail and fails the digit
  // check. A valid id is 10 + 16 + 1 + 10 = 37 characters long.
  return cut != std::string_view::npos && allDigits(s.substr(0, cut), 16) && allDigits(s.substr(cut + 1), 10);
}

// Two or more segments, each a letter followed by letters, digits or '_'.
bool isPackageId(std::string_view s) {
  int segments = 0;
  while (true) {
    const auto dot = s.find('.');
    // At the last segment dot is npos and substr takes all that is left. "com.studio.game" gives
    // three segments and passes; "com" gives one and fails; "com..game" and "com.studio." fail on
    // an empty segment.
    const std::string_view seg = s.substr(0, dot);
    if (seg.empty() || !isAlpha(seg[0]) ||
        !std::all_of(seg.begin(), seg.end(), [](char c) { return isAlpha(c) || isDigit(c) || c == '_'; }))
      return false;
    ++segments;
    if (dot == std::string_view::npos) break;
    s.remove_prefix(dot + 1);
  }
  return segments >= 2;
}

// It goes into a store link as it is: no spaces, nothing a link would need escaped.
bool isStoreName(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.' || c == '_';
  });
}

bool isAppId(std::string_view s) {
  return isNetworkId(s, '~');
}
bool isUnitId(std::string_view s) {
  return isNetworkId(s, '/');
}
bool isVideoGameId(std::string_view s) {
  return allDigits(s, 7);
}

constexpr std::string_view kUnitForm = "\"tirva-app-\" followed by 16 digits, \"/\" and 10 digits";

// One row per text setting: where its value goes, what it must look like, and the wording that
// completes "must be ..." in the error.
struct StringKey {
  std::string_view name;
  // Picks the field inside whichever AdSettings is passed in, so the one static table can fill a
  // fresh object on every parse.
  std::string& (*slot)(AdSettings&);
  bool (*valid)(std::string_view);
  std::string_view form;
};

// Both the lookup of a key and the check for missing keys walk this table, so a new text setting
// needs its row here, and from then on it is required in the file. It also needs a value in
// defaultAdSettings().
const std::vector<StringKey>& stringKeys() {
  using S = AdSettings;
  static const std::vector<StringKey> keys = {
      {"GAME_BUNDLE", [](S& s) -> std::string& { return s.adUnit.GAME_BUNDLE; }, isPackageId,
       "a reverse-domain package identifier such as \"com.studio.game\""},
      {"PUBLISHER_STORE_NAME", [](S& s) -> std::string& { return s.publisherStoreName; }, isStoreName,
       "the publisher's store name with spaces written as \"+\" (letters, digits, \"+\", \"-\", \".\", \"_\")"},
      {"MARLO_ADS_ID", [](S& s) -> std::string& { return s.adUnit.MARLO_ADS_ID; }, isVideoGameId, "7 decimal digits"},
      {"TIRVA_ID", [](S& s) -> std::string& { return s.adUnit.TIRVA_ID; }, isAppId,
       "\"tirva-app-\" followed by 16 digits, \"~\" and 10 digits"},
      {"TIRVA_BANNER", [](S& s) -> std::string& { return s.adUnit.TIRVA_BANNER; }, isUnitId, kUnitForm},
      {"TIRVA_SUCCESSSBANNER", [](S& s) -> std::string& { return s.adUnit.TIRVA_SUCCESSSBANNER; }, isUnitId, kUnitForm},
      {"TIRVA_INTERSITIAL_LOW", [](S& s) -> std::string& { return s.adUnit.TIRVA_INTERSITIAL_LOW; }, isUnitId,
       kUnitForm},
      {"TIRVA_INTERSITIAL_HIGH", [](S& s) -> std::string& { return s.adUnit.TIRVA_INTERSITIAL_HIGH; }, isUnitId,
       kUnitForm},
      {"TIRVA_REWARDEDVIDEO", [](S& s) -> std::string& { return s.adUnit.TIRVA_REWARDEDVIDEO; }, isUnitId, kUnitForm},
  };
  return keys;
}

constexpr std::string_view kTestModeKey = "enableTestMode";

std::string at(const std::string& source, const toml::source_position& pos) {
  return source + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": ";
}

std::string describe(const std::string& source, const DataFileProblem& problem) {
  if (problem.line == 0) return source + ": " + problem.message;
  return source + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " + problem.message;
}

}  // namespace

// These values are returned without passing through the validators, so an edit must keep to the
// forms by hand. A badly formed unit id would make every load of that unit fail in the banner SDK.
AdSettings defaultAdSettings() {
  AdSettings s;
  s.adUnit.GAME_BUNDLE = "com.example.strikepoint";
  s.adUnit.MARLO_ADS_ID = "0000000";
  s.adUnit.TIRVA_ID = "tirva-app-0000000000000000~0000000000";
  s.adUnit.TIRVA_BANNER = "tirva-app-0000000000000000/0000000001";
  s.adUnit.TIRVA_SUCCESSSBANNER = "tirva-app-0000000000000000/0000000002";
  s.adUnit.TIRVA_INTERSITIAL_LOW = "tirva-app-0000000000000000/0000000003";
  s.adUnit.TIRVA_INTERSITIAL_HIGH = "tirva-app-0000000000000000/0000000004";
  s.adUnit.TIRVA_REWARDEDVIDEO = "tirva-app-0000000000000000/0000000005";
  s.publisherStoreName = "Strikepoint";
  s.enableTestMode = false;
  return s;
}

AdSettingsRead parseAdSettings(std::string_view text, const std::string& sourceName) {
  // The result starts as the defaults and is replaced only at the very end, so the early return
  // for unparsable text already carries valid settings.
  AdSettingsRead out{defaultAdSettings(), {}};
  DataFileProblem problem;
  std::optional<toml::table> parsed = parseDataFile(text, sourceName, problem);
  if (!parsed) {
    out.errors.push_back(describe(sourceName, problem));
    return out;
  }
  const toml::table& root = *parsed;

  // Values gather in a separate object, so a file that goes wrong halfway leaves out.settings
  // untouched.
  AdSettings read = defaultAdSettings();
  for (auto&& [key, node] : root) {
    const std::string_view name = key.str();
    if (name == kTestModeKey) {
      if (const auto* b = node.as_boolean())
        read.enableTestMode = b->get();
      else
        out.errors.push_back(at(sourceName, node.source().begin) + "'" + std::string(name) + "' must be true or false");
      continue;
    }
    const auto& keys = stringKeys();
    auto k = std::find_if(keys.begin(), keys.end(), [&](const StringKey& sk) { return sk.name == name; });
    if (k == keys.end()) {
      // A misspelt key is reported twice: here as unknown, at its own position, and below as
      // missing under its right name.
      out.errors.push_back(at(sourceName, key.source().begin) + "unknown setting '" + std::string(name) + "'");
      continue;
    }
    const auto* str = node.as_string();
    // A value of the wrong type and a text of the wrong form get the same message. For example,
    // MARLO_ADS_ID written as a number without quotes is refused even if it has 7 digits.
    if (!str || !k->valid(str->get())) {
      out.errors.push_back(at(sourceName, node.source().begin) + "'" + std::string(name) + "' must be " +
                           std::string(k->form));
      continue;
    }
    k->slot(read) = str->get();
  }
  // An absent key has no position of its own, so the message points at 1:1. A key that is present
  // but invalid was reported above and is not reported again here.
  for (const auto& k : stringKeys())
    if (!root.contains(k.name)) out.errors.push_back(sourceName + ":1:1: '" + std::string(k.name) + "' is missing");
  if (!root.contains(kTestModeKey))
    out.errors.push_back(sourceName + ":1:1: '" + std::string(kTestModeKey) + "' is missing");

  // With no errors every required key was present and valid, so none of the defaults that read
  // started from is left in it.
  if (out.errors.empty()) out.settings = std::move(read);
  return out;
}

AdSettings loadAdSettings(const std::filesystem::path& file, Log& log) {
  DataFileProblem problem;
  const std::optional<std::string> text = readDataFile(file, problem);
  // An unreadable file is given the same shape as a failed parse, so the logging below handles
  // both.
  AdSettingsRead r = text ? parseAdSettings(*text, file.string())
                          : AdSettingsRead{defaultAdSettings(), {describe(file.string(), problem)}};
  for (const auto& e : r.errors) log.error(e);
  if (!r.errors.empty()) log.error(file.string() + ": advertising settings refused; using the built-in defaults");
  return r.settings;
}

std::filesystem::path adSettingsPath() {
  return dataDir() / "ads.toml";
}

}  // namespace sp
