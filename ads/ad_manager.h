#pragma once
// The one ad manager of a run: created with the first scene, it survives every scene
// load and is reached by every caller through AdManager::instance of its engine (test
// it first).
// It drives the banner-and-interstitial SDK (small banner, medium rectangle used as
// the success and the loading banner, a high and a low interstitial) and starts the
// rewarded-video SDK, both reached through the engine's sdk::AdsPlatform.
//
// Settings: read from data/ads.toml (ad_unit.h) when the component is added, so the
// file's enableTestMode is the field's initial value and a scene builder that sets
// the field afterwards has the last word.
#include <filesystem>
#include <memory>
#include <string>

#include "ads/ad_unit.h"
#include "ads/sdk/banner_ads.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace sp {

namespace sdk {
class AdsPlatform;
class VideoAds;
}  // namespace sdk

class AdManager : public Component {
 public:
  explicit AdManager(std::filesystem::path settingsFile = adSettingsPath());

  bool enableTestMode = false;
  bool isAdInitialized = false;
  bool isInternet = false;
  std::unique_ptr<sdk::BannerView> bannerView;
  std::unique_ptr<sdk::BannerView> SuccessBannerView;
  std::unique_ptr<sdk::Interstitial> lowInterstitialAd;
  std::unique_ptr<sdk::Interstitial> highInterstitialAd;
  // The manager of `engine`'s run, or nullptr.
  static AdManager* instance(Engine& engine);

  // The settings read from the file.
  AdUnit adUnit;
  std::string publisherStoreName;

  void ShowSmallBanner();
  void HideSmallBanner();
  void ShowSuccessBanner();
  void ShowLoadingBanner();
  void HideSuccessBanner();
  void DestroyBanner();
  void ShowInterstitial();
  void Add1();
  void RateUs();
  void MoreGames();
  bool IsInternetConnection();

  void RequestBanner();
  void RequestSuccessBanner();
  void RequestLowInterstitial();
  void RequestHighInterstitial();
  void HandleOnAdClosedLow(sdk::AdId sender, const sdk::AdEventArgs& args);
  void HandleOnAdClosedHigh(sdk::AdId sender, const sdk::AdEventArgs& args);

  bool CheckInitialization();
  void InitializeAds();
  // Runs on the banner SDK's thread, where the manager itself must not be touched:
  // it only hands the four requests, addressed by a weak reference, to the main thread.
  static void HandleInitCompleteAction(Ref<AdManager> manager, sdk::MainThreadDispatcher& mainThread,
                                       const sdk::InitStatus& initstatus);
  void MarloAds();

 protected:
  void onAttach() override;
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  sdk::BannerAds* bannerSdk() const;
  sdk::VideoAds* videoSdk() const;
  bool isInstance() const { return instance(engine()) == this; }
  // Shows the high interstitial if it is loaded, else the low one; false if neither.
  bool showLoadedInterstitial();

  std::filesystem::path settingsFile_;
};

}  // namespace sp
