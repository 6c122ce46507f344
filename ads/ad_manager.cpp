/*
 * Passes the game's show and hide calls through an initialisation check, and for shows a network
 * check too, to two banner views and two interstitials. Settings are read in onAttach, awake
 * claims the engine's single slot, and start swaps in test units and starts both SDKs when the
 * network is there. The banner SDK's completion callback posts the four ad requests to the main
 * thread, and a closed interstitial requests its own replacement. The ad handles stay null until
 * those requests run, so callers test them before use.
 */
#include "ads/ad_manager.h"

#include "ads/sdk/ads_platform.h"
#include "engine/engine.h"

namespace sp {

AdManager::AdManager(std::filesystem::path settingsFile) : settingsFile_(std::move(settingsFile)) {}

void AdManager::onAttach() {
  AdSettings settings = loadAdSettings(settingsFile_, log());
  adUnit = std::move(settings.adUnit);
  publisherStoreName = std::move(settings.publisherStoreName);
  enableTestMode = settings.enableTestMode;
}

AdManager* AdManager::instance(Engine& engine) {
  return engine.singletons().get<AdManager>();
}

void AdManager::awake() {
  engine().app().setSleepTimeout(SleepTimeout::NeverSleep);
  // The first manager keeps the slot. A later one destroys itself and returns before registering,
  // so instance() goes on giving the first, whose ads are already requested.
  if (instance(engine()) && !isInstance()) {
    object().destroy();
    return;
  }
  engine().singletons().set<AdManager>(*this);
  object().dontDestroyOnLoad();
  // A missing platform is only logged: bannerSdk() and videoSdk() then return null, and the
  // requests and start-up calls return without doing anything.
  if (!sdk::AdsPlatform::of(engine()))
    log().error("AdManager: no ads platform was created with this engine; no ads will show");
}

void AdManager::start() {
  if (!isInstance()) return;  // a second manager, on its way out
  // The swap waits for start because a scene builder may still change enableTestMode after
  // onAttach. It overwrites the ids read from the file, and nothing here puts them back if the
  // flag is cleared later. The video game id is left alone; its SDK gets the flag itself in
  // MarloAds.
  if (enableTestMode) {
    adUnit.TIRVA_BANNER = sdk::kTestBannerUnitId;
    adUnit.TIRVA_SUCCESSSBANNER = sdk::kTestBannerUnitId;
    adUnit.TIRVA_INTERSITIAL_LOW = sdk::kTestInterstitialUnitId;
    adUnit.TIRVA_INTERSITIAL_HIGH = sdk::kTestInterstitialUnitId;
  }
  // Offline, the flag stays false, so the first gated call made once the network is back starts
  // the SDKs through CheckInitialization.
  if (IsInternetConnection())
    InitializeAds();
  else
    isAdInitialized = false;
}

void AdManager::onDestroy() {
  bannerView.reset();
  SuccessBannerView.reset();
  lowInterstitialAd.reset();
  highInterstitialAd.reset();
}

sdk::BannerAds* AdManager::bannerSdk() const {
  sdk::AdsPlatform* platform = sdk::AdsPlatform::of(engine());
  return platform ? &platform->banners() : nullptr;
}

sdk::VideoAds* AdManager::videoSdk() const {
  sdk::AdsPlatform* platform = sdk::AdsPlatform::of(engine());
  return platform ? &platform->videos() : nullptr;
}

// --- start-up --------------------------------------------------------------------

void AdManager::InitializeAds() {
  // Set when initialisation is asked for, not when it completes. Later calls therefore pass the
  // gate and do not start the SDKs twice, but may still find null handles until the posted
  // requests have run.
  isAdInitialized = true;
  if (sdk::BannerAds* banners = bannerSdk()) {
    // Built here, on the main thread: the SDK's thread only copies the reference.
    banners->initialize([manager = Ref<AdManager>(this), &mainThread = banners->mainThread()](
                            const sdk::InitStatus& status) { HandleInitCompleteAction(manager, mainThread, status); });
  }
  MarloAds();
}

void AdManager::HandleInitCompleteAction(Ref<AdManager> manager, sdk::MainThreadDispatcher& mainThread,
                                         const sdk::InitStatus& /*initstatus*/) {
  // The weak reference is resolved inside the posted action, on the main thread, because the
  // manager may be destroyed between the SDK's callback and the frame that runs the action.
  mainThread.runOnMainThread([manager] {
    if (AdManager* m = manager.get()) {
      m->RequestBanner();
      m->RequestSuccessBanner();
      m->RequestLowInterstitial();
      m->RequestHighInterstitial();
    }
  });
}

void AdManager::MarloAds() {
  if (adUnit.MARLO_ADS_ID.empty()) {
    log().error("Video ads initialisation failed: the game identifier is null or empty");
    return;
  }
  // A null SDK and an unsupported platform end the same way, with a warning; the banner side does
  // not depend on this method succeeding.
  sdk::VideoAds* videos = videoSdk();
  if (!videos || !videos->isSupported()) {
    log().warning("Video ads cannot be initialised: the platform is not supported");
    return;
  }
  if (videos->isInitialized()) {
    log().info("Video ads are already initialised");
    return;
  }
  videos->initialize(adUnit.MARLO_ADS_ID, enableTestMode);
}

// --- requests --------------------------------------------------------------------

void AdManager::RequestBanner() {
  // The old ad leaves the SDK's table before its replacement is created, so repeated requests do
  // not pile up banners. Without a platform the handle stays null.
  if (bannerView) bannerView->destroy();
  bannerView.reset();
  sdk::BannerAds* banners = bannerSdk();
  if (!banners) return;
  bannerView = banners->createBanner(adUnit.TIRVA_BANNER, sdk::kBannerSize, sdk::AdPosition::TopCentre);
  bannerView->loadAd(sdk::AdRequest::defaultRequest());
  // A new view starts out visible and would appear as soon as its load finished; hiding it here
  // keeps it loaded in the background until ShowSmallBanner.
  bannerView->hide();
}

void AdManager::RequestSuccessBanner() {
  if (SuccessBannerView) SuccessBannerView->destroy();
  SuccessBannerView.reset();
  sdk::BannerAds* banners = bannerSdk();
  if (!banners) return;
  // One view serves both the success and the loading banner; the show methods move it between the
  // top left and top right corners.
  SuccessBannerView =
      banners->createBanner(adUnit.TIRVA_SUCCESSSBANNER, sdk::kMediumRectangleSize, sdk::AdPosition::TopLeft);
  SuccessBannerView->loadAd(sdk::AdRequest::defaultRequest());
  SuccessBannerView->hide();
}

void AdManager::RequestLowInterstitial() {
  if (lowInterstitialAd) lowInterstitialAd->destroy();
  lowInterstitialAd.reset();
  sdk::BannerAds* banners = bannerSdk();
  if (!banners) return;
  lowInterstitialAd = banners->createInterstitial(adUnit.TIRVA_INTERSITIAL_LOW);
  // The handler holds a weak reference, so a close delivered after the manager is gone does
  // nothing. It is attached again on each request because every new ad starts with an empty
  // handler list.
  lowInterstitialAd->addClosedHandler([manager = Ref<AdManager>(this)](sdk::AdId sender, const sdk::AdEventArgs& args) {
    if (AdManager* m = manager.get()) m->HandleOnAdClosedLow(sender, args);
  });
  lowInterstitialAd->loadAd(sdk::AdRequest::defaultRequest());
}

void AdManager::RequestHighInterstitial() {
  if (highInterstitialAd) highInterstitialAd->destroy();
  highInterstitialAd.reset();
  sdk::BannerAds* banners = bannerSdk();
  if (!banners) return;
  highInterstitialAd = banners->createInterstitial(adUnit.TIRVA_INTERSITIAL_HIGH);
  highInterstitialAd->addClosedHandler(
      [manager = Ref<AdManager>(this)](sdk::AdId sender, const sdk::AdEventArgs& args) {
        if (AdManager* m = manager.get()) m->HandleOnAdClosedHigh(sender, args);
      });
  highInterstitialAd->loadAd(sdk::AdRequest::defaultRequest());
}

// An interstitial can be shown once per load, so its closing is the moment to fetch the next. The
// request destroys the ad whose handler is running, which works because BannerAds::update calls a
// copy of the handler list.
void AdManager::HandleOnAdClosedLow(sdk::AdId /*sender*/, const sdk::AdEventArgs& /*args*/) {
  log().info("HandleAdOpened event received");
  RequestLowInterstitial();
}

void AdManager::HandleOnAdClosedHigh(sdk::AdId /*sender*/, const sdk::AdEventArgs& /*args*/) {
  log().info("HandleAdOpened event received");
  RequestHighInterstitial();
}

// --- the gates of every show and hide ---------------------------------------------

bool AdManager::IsInternetConnection() {
  // Asked afresh on each call; isInternet keeps the latest answer.
  isInternet = engine().app().reachability() != Reachability::NotReachable;
  return isInternet;
}

bool AdManager::CheckInitialization() {
  if (isAdInitialized) return true;
  InitializeAds();  // the request that found it off is dropped, not queued
  return false;
}

// --- shows and hides ---------------------------------------------------------------

void AdManager::ShowSmallBanner() {
  if (!IsInternetConnection() || !CheckInitialization()) return;
  if (bannerView) bannerView->show();
}

// No network check here, unlike the shows: a banner already on screen can be hidden after the
// connection drops.
void AdManager::HideSmallBanner() {
  if (!CheckInitialization()) return;
  if (bannerView) bannerView->hide();
}

void AdManager::ShowSuccessBanner() {
  if (!IsInternetConnection() || !CheckInitialization()) return;
  // The small banner gives way to the rectangle; HideSuccessBanner brings it back.
  if (bannerView) bannerView->hide();
  if (SuccessBannerView) {
    SuccessBannerView->setPosition(sdk::AdPosition::TopLeft);
    SuccessBannerView->show();
  }
}

void AdManager::ShowLoadingBanner() {
  if (!IsInternetConnection() || !CheckInitialization()) return;
  if (bannerView) bannerView->hide();
  if (SuccessBannerView) {
    // Moved before it is shown, so the view does not appear in the success banner's corner first.
    SuccessBannerView->setPosition(sdk::AdPosition::TopRight);
    SuccessBannerView->show();
  }
}

void AdManager::HideSuccessBanner() {
  if (!CheckInitialization()) return;
  if (SuccessBannerView) {
    SuccessBannerView->hide();
    SuccessBannerView->setPosition(sdk::AdPosition::TopLeft);  // a later success banner needs no move
  }
  // Shown whether or not it was visible before the rectangle came up, as no earlier state is
  // remembered.
  if (bannerView) bannerView->show();
}

// Both views are only hidden: they stay in the SDK's table with their loaded ads, and a later show
// needs no new request.
void AdManager::DestroyBanner() {
  if (!IsInternetConnection() || !CheckInitialization()) return;
  if (bannerView) bannerView->hide();
  if (SuccessBannerView) SuccessBannerView->hide();
}

bool AdManager::showLoadedInterstitial() {
  if (highInterstitialAd && highInterstitialAd->isLoaded()) {
    highInterstitialAd->show();
    return true;
  }
  if (lowInterstitialAd && lowInterstitialAd->isLoaded()) {
    lowInterstitialAd->show();
    return true;
  }
  return false;
}

void AdManager::ShowInterstitial() {
  if (!IsInternetConnection() || !CheckInitialization()) return;
  showLoadedInterstitial();
}

void AdManager::Add1() {
  log().info("ad");
  if (!IsInternetConnection() || !CheckInitialization()) return;
  // The video is a last resort. With the high interstitial not loaded and the low one loaded, the
  // low one shows and the video SDK is not asked.
  if (showLoadedInterstitial()) return;
  if (sdk::VideoAds* videos = videoSdk(); videos && videos->isReady()) videos->show();
}

// --- store links -------------------------------------------------------------------

void AdManager::RateUs() {
  engine().app().openUrl("market://details?id=" + adUnit.GAME_BUNDLE);
}

void AdManager::MoreGames() {
  // The name is joined in unescaped, which relies on isStoreName having limited it to characters a
  // link can carry.
  engine().app().openUrl("market://search?q=pub:" + publisherStoreName);
}

}  // namespace sp
