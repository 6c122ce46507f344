// The banner SDK's initialisation crosses threads: its completion arrives on the
// SDK's thread, the ad manager's follow-up runs on the main thread. Run under the
// thread sanitizer (ctest -L threads).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "ads/ad_manager.h"
#include "tests/ads/ads_world.h"

namespace sp {
namespace {

using testing_ads::AdsWorld;
using testing_ads::kStep;
using namespace std::chrono_literals;

TEST(AdsInitThread, CompletionArrivesOnTheSdkThreadAfterThePumpedDelay) {
  AdsWorld w;
  std::promise<std::thread::id> arrived;
  auto arrival = arrived.get_future();
  std::atomic<bool> ranOnMain{false};
  const auto mainThread = std::this_thread::get_id();
  w.ads.banners().initialize([&](const sdk::InitStatus& status) {
    EXPECT_TRUE(status.complete);
    arrived.set_value(std::this_thread::get_id());
    w.ads.banners().mainThread().runOnMainThread([&] { ranOnMain = std::this_thread::get_id() == mainThread; });
  });
  w.engine.run(0.5 - kStep);  // the delay is counted in pumped time, not wall time
  EXPECT_NE(arrival.wait_for(0s), std::future_status::ready);
  w.engine.run(2 * kStep);
  ASSERT_EQ(arrival.wait_for(10s), std::future_status::ready);
  EXPECT_NE(arrival.get(), mainThread);
  ASSERT_TRUE(w.ads.banners().awaitInitCallbacks(10s));
  w.engine.frame(kStep);
  EXPECT_TRUE(ranOnMain);
}

TEST(AdsInitThread, CompletedOnDemandWhateverTheDelay) {
  for (bool beforeTheRequest : {false, true}) {
    SCOPED_TRACE(beforeTheRequest ? "before the request" : "after the request");
    sdk::AdsPlatformOptions options;
    options.banners.initCompletes = false;
    AdsWorld w(options);
    std::promise<void> arrived;
    auto arrival = arrived.get_future();
    if (beforeTheRequest) w.ads.banners().completeInitializationNow();
    w.ads.banners().initialize([&](const sdk::InitStatus&) { arrived.set_value(); });
    if (!beforeTheRequest) {
      w.engine.run(5.0);
      EXPECT_NE(arrival.wait_for(0s), std::future_status::ready);  // it never would by itself
      w.ads.banners().completeInitializationNow();
    }
    EXPECT_EQ(arrival.wait_for(10s), std::future_status::ready);
  }
}

TEST(AdsInitThread, TheSdkThreadSleepsUntilACompletionIsDue) {
  AdsWorld w;
  sdk::BannerAds& banners = w.ads.banners();
  std::atomic<int> calls{0};
  banners.initialize([&](const sdk::InitStatus&) { ++calls; });
  w.engine.runFrames(10000);
  EXPECT_EQ(calls, 1);
  banners.initialize([&](const sdk::InitStatus&) { ++calls; });  // due at once
  ASSERT_TRUE(banners.awaitInitCallbacks(10s));
  w.engine.runFrames(10000);
  EXPECT_EQ(calls, 2);
  // One wake a delivery; the slack is for the spurious wake-ups a thread may have.
  EXPECT_LE(banners.workerWakes(), 6U);
}

TEST(AdsInitThread, ManagerRequestsTheAdsOnTheMainThreadWhileFramesGoOn) {
  // Fresh engines in a row, the main loop busy while the SDK's thread answers.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    sdk::AdsPlatformOptions options;
    options.banners.initDelaySeconds = 0;
    AdsWorld w(options);
    AdManager* m = w.startManager();
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 5; ++i) {
      m->ShowSmallBanner();
      m->ShowInterstitial();
      w.engine.frame(kStep);
    }
    ASSERT_TRUE(w.ads.banners().awaitInitCallbacks(10s));
    w.engine.frame(kStep);
    ASSERT_NE(m->bannerView, nullptr);
    ASSERT_NE(m->highInterstitialAd, nullptr);
    EXPECT_EQ(w.ads.banners().banners().size(), 2U);
    EXPECT_EQ(w.ads.banners().interstitials().size(), 2U);
  }
}

TEST(AdsInitThread, ManagerGoneBeforeTheFollowUpRuns) {
  AdsWorld w;
  AdManager* m = w.startManager();
  ASSERT_NE(m, nullptr);
  m->object().destroy();
  w.engine.frame(kStep);
  ASSERT_FALSE(AdManager::instance(w.engine));
  w.completeInit();
  w.engine.runFrames(2);
  EXPECT_TRUE(w.ads.banners().banners().empty());
  EXPECT_TRUE(w.ads.banners().interstitials().empty());
}

TEST(AdsInitThread, TeardownWithTheCompletionPending) {
  for (bool engineFirst : {false, true}) {
    SCOPED_TRACE(engineFirst ? "engine first" : "platform first");
    std::atomic<int> calls{0};
    auto engine = std::make_unique<Engine>();
    auto ads = std::make_unique<sdk::AdsPlatform>(*engine);
    ads->banners().initialize([&](const sdk::InitStatus&) { ++calls; });
    engine->runFrames(3);  // not yet due
    if (engineFirst) engine.reset();
    ads.reset();
    engine.reset();
    EXPECT_EQ(calls, 0);
  }
}

}  // namespace
}  // namespace sp
