// The ad manager against the stand-in SDKs, frame by frame.
#include "ads/ad_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ads/ads_world.h"

namespace sp {
namespace {

using testing_ads::AdsWorld;
using testing_ads::kStep;
using Op = void (AdManager::*)();
using sdk::AdPosition;

// The name labels a failing iteration and also lets a test single out certain operations.
struct NamedOp {
  const char* name;
  Op op;
};
// The operations a game may call at any moment. Some tests run them in this order on one manager,
// others give each its own world.
const std::vector<NamedOp> kShowsAndHides = {
    {"ShowSmallBanner", &AdManager::ShowSmallBanner},     {"HideSmallBanner", &AdManager::HideSmallBanner},
    {"ShowSuccessBanner", &AdManager::ShowSuccessBanner}, {"ShowLoadingBanner", &AdManager::ShowLoadingBanner},
    {"HideSuccessBanner", &AdManager::HideSuccessBanner}, {"DestroyBanner", &AdManager::DestroyBanner},
    {"ShowInterstitial", &AdManager::ShowInterstitial},   {"Add1", &AdManager::Add1},
};

// Asks the SDK rather than the manager, so it would also catch a visible banner the manager no
// longer points to.
bool anyBannerVisible(sdk::BannerAds& sdk) {
  for (const auto& b : sdk.banners())
    if (b.visible) return true;
  return false;
}

TEST(AdManager, WakeKeepsTheScreenOnAndSurvivesSceneLoads) {
  AdsWorld w;
  AdManager* m = w.startManager();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(w.engine.app().sleepTimeout(), SleepTimeout::NeverSleep);
  // Living in the persistent scene is what keeps the manager through later loads.
  EXPECT_EQ(&m->object().scene(), &w.engine.scenes().persistent());
  EXPECT_FALSE(w.engine.log().contains("", LogLevel::Error));
  EXPECT_EQ(m->adUnit.TIRVA_BANNER, testing_ads::kBannerUnit);  // read from the file
}

// Starts without a connection, restores it and follows the first call that notices: that call
// starts both SDKs but shows nothing itself, and a second call after the loads is needed to see
// the banner.
TEST(AdManager, OfflineStartThenOnline) {
  AdsWorld w({}, Reachability::NotReachable);
  AdManager* m = w.startManager();
  ASSERT_NE(m, nullptr);
  // Offline, the start must leave both SDKs untouched, not just the manager's own flags.
  EXPECT_FALSE(m->isInternet);
  EXPECT_FALSE(m->isAdInitialized);
  EXPECT_FALSE(w.ads.banners().initializeRequested());
  EXPECT_FALSE(w.ads.videos().isInitialized());

  w.engine.app().setReachability(Reachability::ViaCarrierData);
  m->ShowSmallBanner();  // only starts the initialisation
  EXPECT_TRUE(m->isInternet);
  EXPECT_TRUE(m->isAdInitialized);
  EXPECT_TRUE(w.ads.banners().initializeRequested());
  EXPECT_TRUE(w.ads.videos().isInitialized());
  // The banner SDK has been asked but has not answered, so there is no view yet.
  EXPECT_EQ(m->bannerView, nullptr);

  w.completeInit();
  w.finishLoads();
  ASSERT_NE(m->bannerView, nullptr);
  // Loaded but hidden: the earlier ShowSmallBanner was dropped, not remembered for later.
  EXPECT_FALSE(m->bannerView->isVisible());
  m->ShowSmallBanner();
  EXPECT_TRUE(m->bannerView->isVisible());
  EXPECT_TRUE(m->bannerView->isLoaded());
}

// Pins down an asymmetry: while offline, the two hide operations still start the initialisation
// and the other six do not. Each gets a fresh world, because one that starts it would change the
// outcome for the next.
TEST(AdManager, OfflineOnlyTheHidesStartTheInitialisation) {
  for (const auto& [name, op] : kShowsAndHides) {
    SCOPED_TRACE(name);
    AdsWorld w({}, Reachability::NotReachable);
    AdManager* m = w.startManager();
    ASSERT_NE(m, nullptr);
    (m->*op)();
    const bool isHide = std::string(name) == "HideSmallBanner" || std::string(name) == "HideSuccessBanner";
    EXPECT_EQ(m->isAdInitialized, isHide);
    EXPECT_EQ(w.ads.banners().initializeRequested(), isHide);
    // Add1 logs its line even when it can do nothing else, so the line must come before the
    // connection check.
    EXPECT_EQ(w.engine.log().count("ad"), std::string(name) == "Add1" ? 1U : 0U);  // before anything else
  }
}

// Covers the gap between asking the banner SDK to initialise and its answer. The manager already
// calls itself initialised then, so that flag alone does not mean the views exist.
TEST(AdManager, OperationsBetweenRequestAndCompletionChangeNothing) {
  AdsWorld w;
  AdManager* m = w.startManager();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->isAdInitialized);
  for (const auto& [name, op] : kShowsAndHides) (m->*op)();
  // A few frames show that nothing follows later without the answer, either.
  w.engine.runFrames(3);
  EXPECT_EQ(m->bannerView, nullptr);
  EXPECT_EQ(m->SuccessBannerView, nullptr);
  EXPECT_EQ(m->lowInterstitialAd, nullptr);
  EXPECT_EQ(m->highInterstitialAd, nullptr);
  EXPECT_TRUE(w.ads.banners().banners().empty());
  EXPECT_FALSE(w.ads.videos().playing());

  // The dropped requests are not replayed once the SDK has answered.
  w.completeInit();
  w.finishLoads();
  // Had the calls been queued, a banner would now show or an interstitial would be open.
  EXPECT_FALSE(anyBannerVisible(w.ads.banners()));
  EXPECT_FALSE(w.ads.banners().openInterstitial());
}

// Completion must create the small banner, the medium banner, the low and the high interstitial in
// that order, request all four at once and leave the banners hidden.
TEST(AdManager, CompletionRequestsFourAdsInOrderHiddenWithDefaultRequests) {
  AdsWorld w;
  AdManager* m = w.startManager();
  ASSERT_NE(m, nullptr);
  w.completeInit();
  // Checked before any id is read, since the lines below dereference all four.
  ASSERT_TRUE(m->bannerView && m->SuccessBannerView && m->lowInterstitialAd && m->highInterstitialAd);
  // The SDK's ids grow with each ad created, so comparing them proves the order of creation.
  EXPECT_LT(m->bannerView->id(), m->SuccessBannerView->id());
  EXPECT_LT(m->SuccessBannerView->id(), m->lowInterstitialAd->id());
  EXPECT_LT(m->lowInterstitialAd->id(), m->highInterstitialAd->id());

  const auto small = m->bannerView->state();
  const auto medium = m->SuccessBannerView->state();
  ASSERT_TRUE(small && medium);
  EXPECT_EQ(small->unitId, testing_ads::kBannerUnit);
  EXPECT_EQ(small->size, sdk::kBannerSize);
  EXPECT_EQ(small->position, AdPosition::TopCentre);
  EXPECT_EQ(medium->unitId, testing_ads::kSuccessUnit);
  EXPECT_EQ(medium->size, sdk::kMediumRectangleSize);
  EXPECT_EQ(medium->position, AdPosition::TopLeft);
  EXPECT_EQ(m->lowInterstitialAd->unitId(), testing_ads::kLowUnit);
  EXPECT_EQ(m->highInterstitialAd->unitId(), testing_ads::kHighUnit);
  // completeInit has run but finishLoads has not, which is why the banners must still be loading
  // here.
  for (const auto& b : w.ads.banners().banners()) {
    EXPECT_FALSE(b.visible);
    EXPECT_TRUE(b.loading);
    ASSERT_TRUE(b.request);
    EXPECT_TRUE(b.request->isDefault());
  }
  for (const auto& i : w.ads.banners().interstitials()) {
    ASSERT_TRUE(i.request);
    EXPECT_TRUE(i.request->isDefault());
  }
  w.finishLoads();
  EXPECT_TRUE(m->bannerView->isLoaded());
  EXPECT_TRUE(m->SuccessBannerView->isLoaded());
  EXPECT_TRUE(m->lowInterstitialAd->isLoaded());
  EXPECT_TRUE(m->highInterstitialAd->isLoaded());
  // A finished load must not reveal a banner on its own.
  EXPECT_FALSE(anyBannerVisible(w.ads.banners()));
}

// Tries combinations of loaded ads with both operations. The order is high, low, then for Add1
// alone the video; ShowInterstitial shows nothing when neither interstitial is loaded, even with a
// video ready.
TEST(AdManager, WhichInterstitialOrVideoShows) {
  // One value stands for whatever ended up on screen, so a case compares a single result.
  enum class Shown { None, High, Low, Video };
  struct Case {
    const char* name;
    bool highLoads, lowLoads, videoReady;
    Op op;
    Shown expected;
  };
  const Case cases[] = {
      {"both loaded: high first", true, true, false, &AdManager::ShowInterstitial, Shown::High},
      {"high not loaded, low loaded", false, true, false, &AdManager::ShowInterstitial, Shown::Low},
      {"neither: nothing, even with a video", false, false, true, &AdManager::ShowInterstitial, Shown::None},
      {"Add1 prefers an interstitial", true, true, true, &AdManager::Add1, Shown::High},
      {"Add1 falls back to the low one", false, true, true, &AdManager::Add1, Shown::Low},
      {"Add1 with neither: the ready video", false, false, true, &AdManager::Add1, Shown::Video},
      {"Add1 with neither and no video", false, false, false, &AdManager::Add1, Shown::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sdk::AdsPlatformOptions options;
    // Keeps videos from becoming ready with time, so the videoReady column alone decides.
    options.videos.readyAfterSeconds = -1;
    AdsWorld w(options);
    // The failures are armed before the manager starts, because the loads they hit are issued as
    // soon as the initialisation completes.
    if (!c.highLoads) w.ads.banners().failNextLoad(testing_ads::kHighUnit);
    if (!c.lowLoads) w.ads.banners().failNextLoad(testing_ads::kLowUnit);
    AdManager* m = w.startManager();
    ASSERT_NE(m, nullptr);
    w.completeInit();
    w.finishLoads();
    if (c.videoReady) w.ads.videos().makeReady(std::string(sdk::VideoAds::kDefaultPlacement));

    (m->*c.op)();
    const auto open = w.ads.banners().openInterstitial();
    const auto playing = w.ads.videos().playing();
    Shown shown = Shown::None;
    // Matched by id, as the open ad is known to the SDK by that and the manager holds the two ids.
    if (open && open->id == m->highInterstitialAd->id()) shown = Shown::High;
    if (open && open->id == m->lowInterstitialAd->id()) shown = Shown::Low;
    // Comes last, so a video that played would outweigh an open interstitial and fail the cases
    // expecting one.
    if (playing) {
      EXPECT_EQ(*playing, sdk::VideoAds::kDefaultPlacement);
      shown = Shown::Video;
    }
    EXPECT_EQ(shown, c.expected);
  }
}

// Follows one manager through two closings. The high ad's replacement loads normally, the low ad's
// is made to fail, and the ids tell a new ad from the old one.
TEST(AdManager, ClosedInterstitialIsReplacedAtOnceAndAFailedOneStaysUnloaded) {
  AdsWorld w;
  AdManager* m = w.startManager();
  ASSERT_NE(m, nullptr);
  w.completeInit();
  w.finishLoads();
  // Kept because the manager's pointer will refer to another ad after the close.
  const sdk::AdId firstHigh = m->highInterstitialAd->id();

  m->ShowInterstitial();
  ASSERT_TRUE(w.ads.banners().closeInterstitial());
  w.engine.frame(kStep);  // the closed event arrives
  EXPECT_EQ(w.engine.log().count("HandleAdOpened event received"), 1U);
  ASSERT_NE(m->highInterstitialAd, nullptr);
  EXPECT_NE(m->highInterstitialAd->id(), firstHigh);
  EXPECT_EQ(m->highInterstitialAd->unitId(), testing_ads::kHighUnit);
  // The replacement is requested in the frame that brings the closed event, and its load takes
  // longer than that one step.
  EXPECT_FALSE(m->highInterstitialAd->isLoaded());
  EXPECT_EQ(w.ads.banners().interstitials().size(), 2U);  // the old one is gone

  m->ShowInterstitial();  // the new high one is still loading
  auto open = w.ads.banners().openInterstitial();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->id, m->lowInterstitialAd->id());
  const sdk::AdId firstLow = m->lowInterstitialAd->id();
  w.ads.banners().closeInterstitial();
  // Armed after the close but before the frame: the replacement is requested when the event
  // arrives, so this failure hits it and not the ad just shown.
  w.ads.banners().failNextLoad(testing_ads::kLowUnit);  // the replacement's load fails
  w.engine.frame(kStep);
  EXPECT_NE(m->lowInterstitialAd->id(), firstLow);

  // Ten seconds are time enough for the high ad's load, and would also let a retry of the low one
  // show itself.
  w.engine.run(10.0);
  EXPECT_TRUE(m->highInterstitialAd->isLoaded());
  EXPECT_FALSE(m->lowInterstitialAd->isLoaded());  // never retried
  m->ShowInterstitial();                           // no limit on how often
  open = w.ads.banners().openInterstitial();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->id, m->highInterstitialAd->id());
}

// Runs sequences of banner calls and checks what shows and where the medium banner stands. Its
// position matters while it is hidden too, since a later show may rely on it.
TEST(AdManager, SuccessAndLoadingBannerPositions) {
  struct Case {
    const char* name;
    std::vector<Op> ops;
    // The state after the last operation; mediumAt is checked whether or not the banner shows.
    bool smallVisible, mediumVisible;
    AdPosition mediumAt;
  };
  // Hiding the success banner brings the small one back and returns the medium one to the top
  // left, even if ShowSmallBanner was not called before. DestroyBanner hides both but leaves the
  // medium one at the top right, where the loading banner put it.
  const Case cases[] = {
      {"level won, then the scene closes",
       {&AdManager::ShowSmallBanner, &AdManager::HideSmallBanner, &AdManager::ShowSuccessBanner,
        &AdManager::HideSuccessBanner},
       true,
       false,
       AdPosition::TopLeft},
      {"success banner",
       {&AdManager::ShowSmallBanner, &AdManager::ShowSuccessBanner},
       false,
       true,
       AdPosition::TopLeft},
      {"loading banner",
       {&AdManager::ShowSmallBanner, &AdManager::ShowLoadingBanner},
       false,
       true,
       AdPosition::TopRight},
      {"loading banner, then back",
       {&AdManager::ShowLoadingBanner, &AdManager::HideSuccessBanner},
       true,
       false,
       AdPosition::TopLeft},
      {"loading, back, success needs no move",
       {&AdManager::ShowLoadingBanner, &AdManager::HideSuccessBanner, &AdManager::ShowSuccessBanner},
       false,
       true,
       AdPosition::TopLeft},
      {"DestroyBanner hides both",
       {&AdManager::ShowSmallBanner, &AdManager::ShowLoadingBanner, &AdManager::DestroyBanner},
       false,
       false,
       AdPosition::TopRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld w;
    AdManager* m = w.startManager();
    ASSERT_NE(m, nullptr);
    w.completeInit();
    w.finishLoads();
    // No frame runs between the calls or before the checks, so each operation must take effect at
    // once.
    for (Op op : c.ops) (m->*op)();
    EXPECT_EQ(m->bannerView->isVisible(), c.smallVisible);
    EXPECT_EQ(m->SuccessBannerView->isVisible(), c.mediumVisible);
    EXPECT_EQ(m->SuccessBannerView->position(), c.mediumAt);
    EXPECT_EQ(w.ads.banners().banners().size(), 2U);  // moved and hidden, never destroyed
  }
}

// Runs the same start twice. In test mode both banners share one unit and both interstitials
// another, while live mode needs four different ones.
TEST(AdManager, TestModeUsesThePublishedTestUnitsAndStartsTheVideoSdkInTestMode) {
  for (bool testMode : {false, true}) {
    SCOPED_TRACE(testMode ? "test mode" : "live units");
    AdsWorld w;
    AdManager* m = w.startManager(testMode);
    ASSERT_NE(m, nullptr);
    w.completeInit();
    // The expected units are worked out once here, so both modes go through the same checks.
    const std::string_view banner = testMode ? sdk::kTestBannerUnitId : testing_ads::kBannerUnit;
    const std::string_view success = testMode ? sdk::kTestBannerUnitId : testing_ads::kSuccessUnit;
    const std::string_view low = testMode ? sdk::kTestInterstitialUnitId : testing_ads::kLowUnit;
    const std::string_view high = testMode ? sdk::kTestInterstitialUnitId : testing_ads::kHighUnit;
    EXPECT_EQ(m->bannerView->unitId(), banner);
    EXPECT_EQ(m->SuccessBannerView->unitId(), success);
    EXPECT_EQ(m->lowInterstitialAd->unitId(), low);
    EXPECT_EQ(m->highInterstitialAd->unitId(), high);
    EXPECT_EQ(w.ads.videos().testMode(), testMode);
    // The game identifier stays the same in both modes; the video SDK is told of the test through
    // a flag instead.
    EXPECT_EQ(w.ads.videos().gameId(), "1234567");
    w.finishLoads();
    EXPECT_TRUE(m->highInterstitialAd->isLoaded());  // the test units are well formed
  }
}

// First reads the file's value on a sleeping object, then lets a scene set it back to false and
// checks that the scene's value reaches both SDKs.
TEST(AdManager, SettingsFileGivesTheTestModeASceneMayOverride) {
  std::string text = testing_ads::kSettingsText;
  // 22 is the length of the text being replaced, so the rest of the settings stays as it was.
  text.replace(text.find("enableTestMode = false"), 22, "enableTestMode = true");
  const auto file = testing_ads::settingsFile(text);
  AdsWorld w;
  Object& o = w.engine.activeScene().createObject("Probe");
  o.setActive(false);  // added but asleep: only the settings are read
  EXPECT_TRUE(o.add<AdManager>(file).enableTestMode);

  // The scene assigns its value right after adding the component, and the checks below show that
  // the manager starts with it and not with the file's.
  w.engine.scenes().setBuildList(
      {{"MainMenu", [file](Scene& s) { s.createObject("AdManager").add<AdManager>(file).enableTestMode = false; }}});
  w.engine.scenes().load("MainMenu");
  w.engine.runFrames(2);
  ASSERT_TRUE(AdManager::instance(w.engine));
  w.completeInit();
  // Proves the override took effect: with the file's value the banner would use the test unit.
  EXPECT_EQ(AdManager::instance(w.engine)->bannerView->unitId(), testing_ads::kBannerUnit);
  EXPECT_FALSE(w.ads.videos().testMode());
}

// One malformed entry must be reported with file, line and column, and the manager must go on with
// the built-in settings.
TEST(AdManager, BrokenSettingsFileIsReportedAndTheDefaultsServe) {
  std::string text = testing_ads::kSettingsText;
  // 9 covers the seven digits and both quotes; the same digits without quotes are no longer a
  // string, which is the error wanted.
  text.replace(text.find("\"1234567\""), 9, "1234567");
  const auto file = testing_ads::settingsFile(text);
  AdsWorld w;
  w.engine.scenes().setBuildList(
      {{"MainMenu", [file](Scene& s) { s.createObject("AdManager").add<AdManager>(file); }}});
  w.engine.scenes().load("MainMenu");
  w.engine.runFrames(2);
  EXPECT_TRUE(
      w.engine.log().contains(file.string() + ":3:16: 'MARLO_ADS_ID' must be 7 decimal digits", LogLevel::Error));
  ASSERT_TRUE(AdManager::instance(w.engine));
  w.completeInit();
  // The banner entry itself was not touched, yet the default is expected: one bad entry sets aside
  // the whole file.
  EXPECT_EQ(AdManager::instance(w.engine)->bannerView->unitId(), defaultAdSettings().adUnit.TIRVA_BANNER);
  EXPECT_EQ(w.ads.videos().gameId(), defaultAdSettings().adUnit.MARLO_ADS_ID);
}

// Each way the video SDK's start can go, with the log level and the identifier the SDK holds
// afterwards.
TEST(AdManager, VideoSdkStartLogLines) {
  struct Case {
    const char* name;
    bool emptyId, supported, alreadyInitialised;
    LogLevel level;
    const char* fragment;
    const char* gameId;  // of the video SDK afterwards; "" = not initialised
  };
  // The empty identifier is an error, a missing platform a warning and a second start mere
  // information. In the already initialised case the earlier identifier must survive.
  const Case cases[] = {
      {"game identifier empty", true, true, false, LogLevel::Error, "game identifier is null or empty", ""},
      {"platform not supported", false, false, false, LogLevel::Warning, "platform is not supported", ""},
      {"already initialised", false, true, true, LogLevel::Info, "already initialised", "7654321"},
      {"started", false, true, false, LogLevel::Info, "", "1234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sdk::AdsPlatformOptions options;
    options.videos.supported = c.supported;
    AdsWorld w(options);
    // Started by hand with a different identifier, so a second start by the manager would show up
    // as a changed gameId.
    if (c.alreadyInitialised) w.ads.videos().initialize("7654321", false);
    const auto file = testing_ads::settingsFile();
    w.engine.scenes().setBuildList({{"MainMenu", [file, &c](Scene& s) {
                                       auto& m = s.createObject("AdManager").add<AdManager>(file);
                                       // Cleared after the file has been read but before the
                                       // manager starts, so the empty identifier gets past the
                                       // file's own checks.
                                       if (c.emptyId) m.adUnit.MARLO_ADS_ID.clear();
                                     }}});
    w.engine.scenes().load("MainMenu");
    w.engine.runFrames(2);
    if (*c.fragment) {
      EXPECT_TRUE(w.engine.log().contains(c.fragment, c.level));
    }
    EXPECT_EQ(w.ads.videos().gameId(), c.gameId);
    EXPECT_TRUE(w.ads.banners().initializeRequested());  // the banner SDK is not affected
  }
}

// Loads a second scene with a manager of its own and checks that the first keeps its ads, its
// banner on screen and its mode, while the newcomer disappears.
TEST(AdManager, SecondManagerInALaterSceneRemovesItself) {
  AdsWorld w;
  const auto file = testing_ads::settingsFile();
  // An empty component whose started state shows that its object was woken.
  struct Marker : Component {};
  w.engine.scenes().setBuildList(
      {{"MainMenu",
        [file](Scene& s) {
          s.createObject("AdManager").add<AdManager>(file);
          s.createObject("Menu").add<Marker>();
        }},
       {"Level", [file](Scene& s) { s.createObject("AdManager").add<AdManager>(file).enableTestMode = true; }}});
  w.engine.scenes().load("MainMenu");
  w.engine.runFrames(2);
  // A Ref, not a bare pointer, so it can be compared with the instance after the load.
  Ref<AdManager> first = AdManager::instance(w.engine);
  ASSERT_TRUE(first);
  // The scene goes on waking its other objects after the manager has moved out of it.
  Object* menu = w.engine.findByPath("Menu");
  // Menu is created after the manager, so a wake loop upset by the manager leaving the scene would
  // miss it.
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->get<Marker>()->started());
  w.completeInit();
  w.finishLoads();
  first->ShowSmallBanner();
  // Kept for comparison: equal ids after the load mean the ads were neither recreated nor
  // requested anew.
  const sdk::AdId bannerId = first->bannerView->id();
  const sdk::AdId highId = first->highInterstitialAd->id();

  w.engine.scenes().load("Level");
  // Leaves frames for the second manager to wake, notice the first and be removed.
  w.engine.runFrames(3);
  EXPECT_EQ(first, AdManager::instance(w.engine));
  EXPECT_EQ(w.engine.findObjectsOfType<AdManager>().size(), 1U);
  EXPECT_TRUE(first->isAdInitialized);
  EXPECT_EQ(first->bannerView->id(), bannerId);
  EXPECT_EQ(first->highInterstitialAd->id(), highId);
  EXPECT_TRUE(first->bannerView->isVisible());
  EXPECT_EQ(first->highInterstitialAd->unitId(), testing_ads::kHighUnit);  // no test mode from the newcomer
  EXPECT_FALSE(w.engine.log().contains("already initialised"));            // nor a second start
  // Two of each kind: the second manager created no ads before it went.
  EXPECT_EQ(w.ads.banners().banners().size(), 2U);
  EXPECT_EQ(w.ads.banners().interstitials().size(), 2U);
}

// Both links must open in order whatever the connection.
TEST(AdManager, StoreLinksOpenOnlineAndOffline) {
  for (Reachability reach : {Reachability::ViaLocalArea, Reachability::NotReachable}) {
    SCOPED_TRACE(reach == Reachability::NotReachable ? "offline" : "online");
    AdsWorld w({}, reach);
    AdManager* m = w.startManager();
    ASSERT_NE(m, nullptr);
    // Differs between the two runs, as the manager initialises at the start when online; what
    // counts is that the links do not change it.
    const bool initialised = m->isAdInitialized;
    m->RateUs();
    m->MoreGames();
    EXPECT_EQ(w.engine.app().openedUrls(), (std::vector<std::string>{"market://details?id=com.test.strikepoint",
                                                                     "market://search?q=pub:Test+Studio"}));
    EXPECT_EQ(m->isAdInitialized, initialised);  // neither is an ad operation
  }
}

// Uses a bare Engine instead of AdsWorld, so no ads platform is attached.
TEST(AdManager, WithoutAnAdsPlatformNothingBreaks) {
  Engine engine;
  const auto file = testing_ads::settingsFile();
  engine.scenes().setBuildList({{"MainMenu", [file](Scene& s) { s.createObject("AdManager").add<AdManager>(file); }}});
  engine.scenes().load("MainMenu");
  engine.runFrames(2);
  AdManager* manager = AdManager::instance(engine);
  ASSERT_TRUE(manager);
  // None of the eight operations may rely on the platform being there; the frames after them give
  // delayed work a chance to run too.
  for (const auto& [name, op] : kShowsAndHides) (manager->*op)();
  engine.runFrames(2);
  // The missing banner platform is an error, whereas the video side treats it as an unsupported
  // platform and just warns.
  EXPECT_TRUE(engine.log().contains("no ads platform", LogLevel::Error));
  EXPECT_TRUE(engine.log().contains("platform is not supported", LogLevel::Warning));
  EXPECT_EQ(manager->bannerView, nullptr);
}

}  // namespace
}  // namespace sp
