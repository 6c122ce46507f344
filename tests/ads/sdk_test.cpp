// The stand-in SDKs on their own: what the game relies on, and what a real SDK does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/sdk/ads_platform.h"
#include "engine/engine.h"

namespace sp::sdk {
namespace {

// Drives the banner and video SDKs, first alone and then through AdsPlatform inside an engine.
// Time passes only when update is called or the engine runs frames, so tests step right up to a
// deadline and then over it. Handles such as BannerView, Interstitial and ListenerRegistration
// refer to state in the SDK and must stay usable after it has gone. Closed events and video
// notifications reach the game during an update, not inside the call that caused them. The last
// tests check how the engine is suspended and in which order things may be destroyed.
constexpr const char* kUnit = "tirva-app-1111111111111111/0000000001";
constexpr const char* kOtherUnit = "tirva-app-1111111111111111/0000000002";

struct Banners {
  Banners()
      : sdk(executor, [] {
          BannerAdsOptions o;
          o.loadLatencySeconds = 1.0;
          return o;
        }()) {}
  // Declared before the SDK, which is constructed with it, so it is built first and destroyed
  // last.
  MainThreadExecutor executor;
  BannerAds sdk;
};

TEST(BannerAdsSdk, LoadsSucceedOrFailAfterTheLatency) {
  struct Case {
    const char* name;
    const char* unit;
    void (*control)(BannerAds&);
    // Runs before either load is requested. A one-time failure is therefore used up by the banner,
    // and the interstitial after it loads.
    bool bannerLoads, interstitialLoads;  // the banner loads first
  };
  const Case cases[] = {
      {"plain loads", kUnit, [](BannerAds&) {}, true, true},
      {"global next load fails, once", kUnit, [](BannerAds& s) { s.failNextLoad(); }, false, true},
      {"this unit's next load fails, once", kUnit, [](BannerAds& s) { s.failNextLoad(kUnit); }, false, true},
      {"another unit's failure", kUnit, [](BannerAds& s) { s.failNextLoad(kOtherUnit); }, true, true},
      {"every load fails", kUnit, [](BannerAds& s) { s.options().loadsFail = true; }, false, false},
      {"malformed unit", "tirva-app-123/456", [](BannerAds&) {}, false, false},
      {"published test units", kTestBannerUnitId.data(), [](BannerAds&) {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Banners b;
    c.control(b.sdk);
    auto banner = b.sdk.createBanner(c.unit, kBannerSize, AdPosition::TopCentre);
    auto inter = b.sdk.createInterstitial(c.unit);
    banner->loadAd(AdRequest::defaultRequest());
    inter->loadAd(AdRequest::defaultRequest());
    // The updates add up: 0.6 + 0.3999 = 0.9999 is still short of the one-second latency, and the
    // last 0.0001 reaches it.
    b.sdk.update(0.6);
    b.sdk.update(0.3999);
    EXPECT_FALSE(banner->isLoaded());
    EXPECT_FALSE(inter->isLoaded());
    b.sdk.update(0.0001);
    EXPECT_EQ(banner->isLoaded(), c.bannerLoads);
    EXPECT_EQ(inter->isLoaded(), c.interstitialLoads);
    // A failed load must end as well: the ad keeps its state but is no longer marked as loading.
    ASSERT_TRUE(banner->state());
    EXPECT_FALSE(banner->state()->loading);
  }
}

TEST(BannerAdsSdk, BannerViewStateAndDestroy) {
  Banners b;
  auto banner = b.sdk.createBanner(kUnit, kMediumRectangleSize, AdPosition::TopLeft);
  EXPECT_TRUE(banner->isVisible());  // a new banner shows unless hidden
  banner->hide();
  banner->setPosition(AdPosition::TopRight);
  // Moving a hidden banner must not bring it back.
  EXPECT_FALSE(banner->isVisible());
  EXPECT_EQ(banner->position(), AdPosition::TopRight);
  banner->show();
  ASSERT_EQ(b.sdk.banners().size(), 1U);
  EXPECT_TRUE(b.sdk.banners()[0].visible);
  EXPECT_EQ(b.sdk.banners()[0].size, kMediumRectangleSize);

  banner->destroy();
  EXPECT_TRUE(b.sdk.banners().empty());
  // After destroy the view has no state to return, which is how a caller can tell it from a hidden
  // banner.
  EXPECT_FALSE(banner->state());
  banner->show();  // a destroyed view does nothing
  banner->loadAd(AdRequest::defaultRequest());
  EXPECT_TRUE(b.sdk.banners().empty());
}

TEST(BannerAdsSdk, InterstitialShowCloseAndClosedEvent) {
  Banners b;
  auto first = b.sdk.createInterstitial(kUnit);
  auto second = b.sdk.createInterstitial(kOtherUnit);
  std::vector<AdId> closed;
  first->addClosedHandler([&](AdId sender, const AdEventArgs&) { closed.push_back(sender); });
  first->show();  // not loaded: nothing opens
  EXPECT_FALSE(b.sdk.openInterstitial());
  first->loadAd(AdRequest::defaultRequest());
  second->loadAd(AdRequest::defaultRequest());
  b.sdk.update(1.0);

  first->show();
  ASSERT_TRUE(b.sdk.openInterstitial());
  EXPECT_EQ(b.sdk.openInterstitial()->id, first->id());
  EXPECT_FALSE(first->isLoaded());  // one use
  second->show();                   // one full-screen ad at a time
  EXPECT_EQ(b.sdk.openInterstitial()->id, first->id());
  // The refused show must not use up the second ad, which can still be shown later.
  EXPECT_TRUE(second->isLoaded());

  EXPECT_TRUE(b.sdk.closeInterstitial());
  EXPECT_FALSE(b.sdk.openInterstitial());
  EXPECT_TRUE(closed.empty());  // delivered at the next update
  b.sdk.update(0.01);
  EXPECT_EQ(closed, (std::vector<AdId>{first->id()}));
  // A further update shows that the event is delivered once and not repeated.
  b.sdk.update(0.01);
  EXPECT_EQ(closed.size(), 1U);
  EXPECT_FALSE(b.sdk.closeInterstitial());
}

TEST(BannerAdsSdk, InterstitialClosesByItselfWhenToldTo) {
  Banners b;
  // Counted from the moment of showing: 4.9 seconds leave the ad open and 0.1 more closes it.
  // Unlike after closeInterstitial, the closed event arrives in the same update that closes the
  // ad.
  b.sdk.options().interstitialCloseAfterSeconds = 5.0;
  auto inter = b.sdk.createInterstitial(kUnit);
  int closed = 0;
  inter->addClosedHandler([&](AdId, const AdEventArgs&) { ++closed; });
  inter->loadAd(AdRequest::defaultRequest());
  b.sdk.update(1.0);
  inter->show();
  b.sdk.update(4.9);
  EXPECT_TRUE(b.sdk.openInterstitial());
  b.sdk.update(0.1);
  EXPECT_FALSE(b.sdk.openInterstitial());
  EXPECT_EQ(closed, 1);
}

TEST(BannerAdsSdk, NoEventOfADestroyedInterstitial) {
  // In the first case the closed event is already waiting when the ad is destroyed and must be
  // dropped. In the second the ad goes while open, which must clear the screen without raising an
  // event.
  for (bool closeFirst : {true, false}) {
    SCOPED_TRACE(closeFirst ? "closed, then destroyed" : "destroyed while open");
    Banners b;
    auto inter = b.sdk.createInterstitial(kUnit);
    int closed = 0;
    inter->addClosedHandler([&](AdId, const AdEventArgs&) { ++closed; });
    inter->loadAd(AdRequest::defaultRequest());
    b.sdk.update(1.0);
    inter->show();
    if (closeFirst) b.sdk.closeInterstitial();
    inter.reset();
    EXPECT_FALSE(b.sdk.openInterstitial());
    b.sdk.update(0.1);
    EXPECT_EQ(closed, 0);
  }
}

TEST(BannerAdsSdk, HandlerMayReplaceItsOwnInterstitial) {
  Banners b;
  std::unique_ptr<Interstitial> inter;
  int closed = 0;
  // Held in a std::function so that the closed handler can call it again. The handler thereby
  // destroys the ad it belongs to and puts a new one in the same pointer while it is still
  // running.
  std::function<void()> request = [&] {
    if (inter) inter->destroy();
    inter = b.sdk.createInterstitial(kUnit);
    // The captured keep lives inside the handler itself. Reading it after request() has destroyed
    // the ad only works if the SDK keeps the running handler alive until it returns.
    inter->addClosedHandler([&, keep = std::make_shared<int>(7)](AdId, const AdEventArgs&) {
      ++closed;
      request();
      EXPECT_EQ(*keep, 7);  // what the running handler holds outlives its ad
    });
    inter->loadAd(AdRequest::defaultRequest());
  };
  request();
  b.sdk.update(1.0);
  const AdId firstId = inter->id();
  inter->show();
  b.sdk.closeInterstitial();
  b.sdk.update(0.1);
  EXPECT_EQ(closed, 1);
  EXPECT_NE(inter->id(), firstId);
  // The replaced ad must have left the list, or each round would add one more.
  EXPECT_EQ(b.sdk.interstitials().size(), 1U);
}

TEST(BannerAdsSdk, HandlesOutliveTheSdk) {
  std::unique_ptr<BannerView> banner;
  std::unique_ptr<Interstitial> inter;
  {
    Banners b;
    banner = b.sdk.createBanner(kUnit, kBannerSize, AdPosition::TopCentre);
    inter = b.sdk.createInterstitial(kUnit);
  }
  // The SDK was destroyed at the end of the block above. Calls through the remaining handles must
  // do nothing, and queries must answer as for an ad that no longer exists.
  banner->show();
  inter->loadAd(AdRequest::defaultRequest());
  EXPECT_FALSE(banner->state());
  EXPECT_FALSE(inter->isLoaded());
}

// --- the video SDK ------------------------------------------------------------------

struct Recorder : VideoListener {
  // Notifications in the order they came, so one comparison checks content, order and count.
  std::vector<std::string> lines;
  void onVideoReady(const std::string& p) override { lines.push_back("ready " + p); }
  void onVideoStarted(const std::string& p) override { lines.push_back("started " + p); }
  void onVideoError(VideoError, const std::string& m) override { lines.push_back("error " + m); }
  void onVideoFinished(const std::string& p, VideoResult r) override {
    // Indexed by the value of VideoResult, so the names must stay in the order of that enum.
    static const char* const kNames[] = {"finished", "skipped", "failed"};
    lines.push_back(std::string(kNames[static_cast<int>(r)]) + " " + p);
  }
};
using Lines = std::vector<std::string>;

TEST(VideoAdsSdk, ReadyAfterPumpedTimeShowAndEveryOutcome) {
  for (VideoResult result : {VideoResult::Finished, VideoResult::Skipped, VideoResult::Failed}) {
    SCOPED_TRACE(static_cast<int>(result));
    // With videoSeconds at 0 the video doesn't end by itself, which leaves the outcome to
    // finishShown.
    VideoAds v({.supported = true, .placements = {"rewardedVideo"}, .readyAfterSeconds = 2.0, .videoSeconds = 0});
    Recorder r;
    auto reg = v.addListener(r);
    EXPECT_FALSE(v.isReady("rewardedVideo"));
    v.initialize("1234567", true);
    EXPECT_TRUE(v.isInitialized());
    EXPECT_TRUE(v.testMode());
    // Waiting starts at initialize: 1.9 seconds are not enough, and 0.1 more makes the full 2.0.
    v.update(1.9);
    EXPECT_FALSE(v.isReady("rewardedVideo"));
    v.update(0.1);
    EXPECT_TRUE(v.isReady("rewardedVideo"));
    v.show("rewardedVideo");
    EXPECT_FALSE(v.isReady("rewardedVideo"));
    // Lets the start be delivered before the video is ended; the update after finishShown then
    // delivers the outcome.
    v.update(0.1);
    EXPECT_TRUE(v.finishShown(result));
    EXPECT_FALSE(v.finishShown(result));  // nothing is playing any more
    v.update(0.1);
    const std::string outcome = result == VideoResult::Finished  ? "finished"
                                : result == VideoResult::Skipped ? "skipped"
                                                                 : "failed";
    EXPECT_EQ(r.lines, (Lines{"ready rewardedVideo", "started rewardedVideo", outcome + " rewardedVideo"}));
    v.update(2.0);  // ready again for the next offer
    EXPECT_TRUE(v.isReady("rewardedVideo"));
  }
}

TEST(VideoAdsSdk, RefusedShowsReportAnErrorAndAFailure) {
  struct Case {
    const char* name;
    bool initialise;
    const char* placement;
    const char* error;
  };
  const Case cases[] = {
      {"not initialised", false, "rewardedVideo", "error the video ads SDK is not initialised"},
      {"not ready", true, "rewardedVideo", "error placement 'rewardedVideo' is not ready"},
      {"unknown placement", true, "bonus", "error no placement 'bonus'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoAds v({.supported = true, .placements = {"rewardedVideo"}, .readyAfterSeconds = -1, .videoSeconds = 0});
    Recorder r;
    auto reg = v.addListener(r);
    if (c.initialise) v.initialize("1234567", false);
    // A refused show gives two notifications, the error and then a failed finish, so a game
    // waiting for an outcome still gets one. Neither arrives before the next update.
    v.show(c.placement);
    EXPECT_FALSE(v.playing());
    v.update(0.1);
    EXPECT_EQ(r.lines, (Lines{c.error, std::string("failed ") + c.placement}));
  }
}

TEST(VideoAdsSdk, UnsupportedPlatformNeverInitialises) {
  VideoAds v({.supported = false});
  v.initialize("1234567", false);
  EXPECT_FALSE(v.isSupported());
  EXPECT_FALSE(v.isInitialized());
  // Forcing a placement ready must have no effect either while the SDK is not initialised.
  v.makeReady("default");
  EXPECT_FALSE(v.isReady());
}

TEST(VideoAdsSdk, OnlyRegisteredListenersAreNotified) {
  VideoAds v({.readyAfterSeconds = -1});
  v.initialize("1234567", false);
  // One recorder for each fate: kept stays registered, removed is taken out by removeListener,
  // dropped loses its registration at the end of a scope, and victim is withdrawn by another
  // listener during delivery.
  Recorder kept, removed, dropped, victim;
  // Withdraws the victim's registration while a notification is being delivered.
  struct Remover : Recorder {
    ListenerRegistration* victim = nullptr;
    void onVideoReady(const std::string&) override { victim->reset(); }
  } remover;

  auto keptReg = v.addListener(kept);
  auto removedReg = v.addListener(removed);
  v.removeListener(removed);
  { auto droppedReg = v.addListener(dropped); }
  // Registered before the victim on purpose: the victim's turn has not yet come when its
  // registration is withdrawn, so it must be skipped.
  auto removerReg = v.addListener(remover);
  auto victimReg = v.addListener(victim);
  remover.victim = &victimReg;

  v.makeReady("default");
  v.update(0.1);
  EXPECT_EQ(kept.lines, (Lines{"ready default"}));
  EXPECT_TRUE(removed.lines.empty());
  EXPECT_TRUE(dropped.lines.empty());
  EXPECT_TRUE(victim.lines.empty());
  EXPECT_FALSE(victimReg.active());
  // The two left are kept and remover.
  EXPECT_EQ(v.listenerCount(), 2U);
}

TEST(VideoAdsSdk, RegistrationOutlivesTheSdk) {
  Recorder r;
  ListenerRegistration reg;
  {
    VideoAds v;
    reg = v.addListener(r);
    EXPECT_TRUE(reg.active());
  }
  EXPECT_FALSE(reg.active());
  // Resetting a registration whose SDK has gone must be harmless.
  reg.reset();
}

// --- the platform ---------------------------------------------------------------------

TEST(AdsPlatform, FoundThroughItsEngineAndPumpedInRealTime) {
  Engine engine;
  EXPECT_EQ(AdsPlatform::of(engine), nullptr);
  {
    AdsPlatformOptions options;
    options.videos.readyAfterSeconds = 1.0;
    AdsPlatform ads(engine, options);
    EXPECT_EQ(AdsPlatform::of(engine), &ads);
    ads.videos().initialize("1234567", false);
    engine.time().setTimeScale(0);  // paused: ads keep their pace
    // One frame more than the second needed, so that rounding in the summed steps can't leave the
    // video just short of ready.
    engine.run(1.0 + 1.0 / 60.0);
    EXPECT_TRUE(ads.videos().isReady());
    // A second engine must not find the platform of the first, so the lookup can't rest on one
    // global platform.
    Engine other;
    EXPECT_EQ(AdsPlatform::of(other), nullptr);
  }
  EXPECT_EQ(AdsPlatform::of(engine), nullptr);
  // The engine must run on without calling into the destroyed platform.
  engine.runFrames(2);
}

// A full-screen ad takes the screen from the game: it is suspended while the ad is up,
// the SDKs are pumped on, and the game goes on once the ad has gone, however it goes.
TEST(AdsPlatform, AFullScreenAdSuspendsTheGameUntilItHasGone) {
  constexpr double kStep = 0.1;
  struct Ticker : Component {
    int updates = 0;
    void update() override { ++updates; }
  };
  struct Case {
    const char* name;
    bool video;
    // Null means that the ad ends by itself after secondsUp; otherwise this ends it and secondsUp
    // is 0.
    void (*end)(AdsPlatform&, std::unique_ptr<Interstitial>&);
    double secondsUp;  // how long it stays up without being ended
  };
  const Case cases[] = {
      {"interstitial closed", false, [](AdsPlatform& a, auto&) { a.banners().closeInterstitial(); }, 0},
      {"interstitial destroyed", false, [](AdsPlatform&, auto& i) { i.reset(); }, 0},
      {"interstitial closing itself", false, nullptr, 2.0},
      {"video finished", true, [](AdsPlatform& a, auto&) { a.videos().finishShown(VideoResult::Finished); }, 0},
      {"video skipped", true, [](AdsPlatform& a, auto&) { a.videos().finishShown(VideoResult::Skipped); }, 0},
      {"video ending itself", true, nullptr, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    AdsPlatformOptions options;
    options.banners.loadLatencySeconds = 0.5;
    // Only the kind of ad under test gets a closing time; 0 leaves an ad up until it is ended.
    options.banners.interstitialCloseAfterSeconds = c.video ? 0 : c.secondsUp;
    options.videos.readyAfterSeconds = -1;
    options.videos.videoSeconds = c.video ? c.secondsUp : 0;
    AdsPlatform ads(engine, options);
    auto& ticker = engine.activeScene().createObject("Ticker").add<Ticker>();
    auto inter = ads.banners().createInterstitial(std::string(kTestInterstitialUnitId));
    inter->loadAd(AdRequest::defaultRequest());
    ads.videos().initialize("1234567", false);
    ads.videos().makeReady("rewardedVideo");
    // Five frames of 0.1 cover the load latency of 0.5, so the interstitial can be shown.
    engine.run(0.5, kStep);
    ASSERT_FALSE(engine.app().suspended());

    if (c.video)
      ads.videos().show("rewardedVideo");
    else
      inter->show();
    // The suspension takes hold within show itself, before another frame runs.
    EXPECT_TRUE(engine.app().suspended());
    const int updates = ticker.updates;
    const double gameTime = engine.time().time();
    // An ad that ends itself is run to one step before its end, such as 1.9 of 2.0 seconds. The
    // others get 5 seconds, to show that they stay up.
    engine.run(c.end ? 5.0 : c.secondsUp - kStep, kStep);
    EXPECT_TRUE(engine.app().suspended());
    EXPECT_EQ(ticker.updates, updates);
    EXPECT_EQ(engine.time().time(), gameTime);

    if (c.end) c.end(ads, inter);
    engine.run(2 * kStep, kStep);
    EXPECT_FALSE(engine.app().suspended());
    // An ad ended by hand has gone before the first of the two frames, so both update the game.
    // One that ends itself does so during the first frame, which is still lost to the game, so
    // only the second counts.
    EXPECT_EQ(ticker.updates, updates + (c.end ? 2 : 1));
  }
}

TEST(AdsPlatform, EngineMayGoFirst) {
  // Held by pointer so that it can be destroyed while the platform built on it is still alive, the
  // reverse of the usual order.
  auto engine = std::make_unique<Engine>();
  AdsPlatform ads(*engine);
  ads.banners().initialize([](const InitStatus&) {});
  engine->runFrames(2);
  engine.reset();  // stops the SDK's thread before the executor goes
  // Must be harmless with the engine and its executor gone; the request is still recorded.
  ads.banners().initialize([](const InitStatus&) {});
  EXPECT_TRUE(ads.banners().initializeRequested());
}

}  // namespace
}  // namespace sp::sdk
