#pragma once
// The advertising settings. They live in data/ads.toml, not in code: the identifiers
// are the studio's accounts. Each manager reads them once, when it is added to its
// object, rather than into process-wide statics, so a fresh engine starts from the
// file again; the manager lives for the whole run, so what it changes (test mode)
// lasts for the run.
//
// data/ads.toml, every key required:
//   GAME_BUNDLE            reverse-domain package id ("com.studio.game")
//   PUBLISHER_STORE_NAME   the publisher's store name, spaces written as "+"
//   MARLO_ADS_ID           7 digits
//   TIRVA_ID               "tirva-app-" + 16 digits + "~" + 10 digits
//   TIRVA_BANNER, TIRVA_SUCCESSSBANNER, TIRVA_INTERSITIAL_LOW, TIRVA_INTERSITIAL_HIGH,
//   TIRVA_REWARDEDVIDEO    "tirva-app-" + 16 digits + "/" + 10 digits
//   enableTestMode         boolean: the initial value of AdManager::enableTestMode
// A file that is missing or has any problem is reported (file:line:column: problem)
// and replaced as a whole by the built-in defaults, which have the same forms and
// name no account.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sp {

class Log;

struct AdUnit {
  std::string GAME_BUNDLE;
  std::string MARLO_ADS_ID;
  std::string TIRVA_ID;
  std::string TIRVA_BANNER;
  std::string TIRVA_SUCCESSSBANNER;
  std::string TIRVA_INTERSITIAL_LOW;
  std::string TIRVA_INTERSITIAL_HIGH;
  std::string TIRVA_REWARDEDVIDEO;
};

struct AdSettings {
  AdUnit adUnit;
  std::string publisherStoreName;
  bool enableTestMode = false;
};

AdSettings defaultAdSettings();

struct AdSettingsRead {
  AdSettings settings;              // the defaults when there are errors
  std::vector<std::string> errors;  // "file:line:column: problem"
};
// Parses and validates a settings text; `sourceName` names it in the errors.
AdSettingsRead parseAdSettings(std::string_view text, const std::string& sourceName);
// Reads a settings file; every problem goes to the log as an error.
AdSettings loadAdSettings(const std::filesystem::path& file, Log& log);

// $SP_DATA_DIR/ads.toml; else data/ads.toml in the executable's folder or the nearest
// folder above it that has one (a build tree inside the source tree); else
// data/ads.toml under the working folder.
std::filesystem::path adSettingsPath();

}  // namespace sp
