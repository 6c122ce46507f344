#pragma once
// A fresh engine with its ads platform, and a settings file of known values.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "ads/ad_manager.h"
#include "ads/sdk/ads_platform.h"
#include "engine/engine.h"

namespace sp::testing_ads {

inline constexpr double kStep = 1.0 / 60.0;

inline constexpr const char* kSettingsText = R"(GAME_BUNDLE = "com.test.strikepoint"
PUBLISHER_STORE_NAME = "Test+Studio"
MARLO_ADS_ID = "1234567"
TIRVA_ID = "tirva-app-1111111111111111~1111111111"
TIRVA_BANNER = "tirva-app-1111111111111111/0000000001"
TIRVA_SUCCESSSBANNER = "tirva-app-1111111111111111/0000000002"
TIRVA_INTERSITIAL_LOW = "tirva-app-1111111111111111/0000000003"
TIRVA_INTERSITIAL_HIGH = "tirva-app-1111111111111111/0000000004"
TIRVA_REWARDEDVIDEO = "tirva-app-1111111111111111/0000000005"
enableTestMode = false
)";
inline constexpr const char* kBannerUnit = "tirva-app-1111111111111111/0000000001";
inline constexpr const char* kSuccessUnit = "tirva-app-1111111111111111/0000000002";
inline constexpr const char* kLowUnit = "tirva-app-1111111111111111/0000000003";
inline constexpr const char* kHighUnit = "tirva-app-1111111111111111/0000000004";

// A file under the test's temporary folder, named after the running test.
inline std::filesystem::path writeTempFile(const std::string& name, const std::string& text) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string tag = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : tag)
    if (c == '/') c = '_';
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("sp_ads_" + tag);
  std::filesystem::create_directories(dir);
  auto file = dir / name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

inline std::filesystem::path settingsFile(const std::string& text = kSettingsText) {
  return writeTempFile("ads.toml", text);
}

struct AdsWorld {
  explicit AdsWorld(sdk::AdsPlatformOptions options = {}, Reachability reach = Reachability::ViaLocalArea)
      : engine(withReachability(reach)), ads(engine, std::move(options)) {}

  static EngineOptions withReachability(Reachability reach) {
    EngineOptions o;
    o.app = std::make_unique<App>(1);
    o.app->setReachability(reach);
    return o;
  }

  // Loads a scene holding a manager and runs its first frame (the manager starts).
  AdManager* startManager(bool testMode = false) {
    const auto file = settingsFile();
    engine.scenes().setBuildList({{"MainMenu", [file, testMode](Scene& s) {
                                     s.createObject("AdManager").add<AdManager>(file).enableTestMode = testMode;
                                   }}});
    engine.scenes().load("MainMenu");
    engine.frame(kStep);  // switches in: the manager wakes
    engine.frame(kStep);  // the manager starts
    return AdManager::instance(engine);
  }

  // Lets the banner SDK complete its initialisation and the manager's completion
  // action run on the main thread.
  void completeInit() {
    engine.run(ads.banners().options().initDelaySeconds + kStep);
    ASSERT_TRUE(ads.banners().awaitInitCallbacks(std::chrono::seconds(10)));
    engine.frame(kStep);
  }
  void finishLoads() { engine.run(ads.banners().options().loadLatencySeconds + kStep); }

  Engine engine;  // first in, last out: the platform goes before the engine
  sdk::AdsPlatform ads;
};

}  // namespace sp::testing_ads
