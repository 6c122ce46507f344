// The rewarded video against the stand-in video SDK.
#include "ads/watch_video.h"

#include <gtest/gtest.h>

#include <string>

#include "core/saved_state.h"
#include "tests/ads/ads_world.h"

namespace sp {
namespace {

using testing_ads::kStep;
using sdk::VideoResult;

struct VideoScene {
  explicit VideoScene(bool withCounter = true, bool sdkStarted = true) : w(options()) {
    if (sdkStarted) w.ads.videos().initialize("1234567", false);
    Scene& s = w.engine.activeScene();
    Object& panel = s.createObject("WatchVideo");
    video = &panel.add<WatchVideo>();
    auto popup = [&](const char* name, bool shown) {
      Object& o = s.createObject(name);
      Image& image = o.add<Image>();
      o.setActive(shown);
      return Ref<Image>(image);
    };
    video->WatchVideoPopup = popup("WatchVideoPopup", true);
    video->NotAvailPopup = popup("NotAvailPopup", false);
    video->WatchedVideoPopup = popup("WatchedVideoPopup", false);
    video->watchedVideoText = &s.createObject("watchedVideoText").add<Text>();
    if (withCounter) video->CoinsText = &s.createObject("CoinsText").add<Text>();
    w.engine.frame(kStep);  // the component starts and registers
  }
  static sdk::AdsPlatformOptions options() {
    sdk::AdsPlatformOptions o;
    o.videos.readyAfterSeconds = -1;  // the tests say when a placement is ready
    return o;
  }
  Prefs& prefs() { return w.engine.prefs(); }
  static bool shown(const Ref<Image>& popup) { return popup && popup->object().activeSelf(); }
  void ready() { w.ads.videos().makeReady("rewardedVideo"); }

  testing_ads::AdsWorld w;
  Ref<WatchVideo> video;
};

TEST(WatchVideo, WatchedToTheEndPays) {
  struct Case {
    const char* name;
    bool grenade, withCounter;
    const char* finishedPlacement;  // the placement the SDK reports; it is not compared
    int coinsAfter, grenadesAfter;
    const char* message;
    const char* counter;
  };
  const Case cases[] = {
      {"coins", false, true, "rewardedVideo", 350, 3, "You Got 200 Coins!", "350"},
      {"grenades", true, true, "rewardedVideo", 150, 5, "You Got 2 Explosives", ""},
      {"coins, no counter set", false, false, "rewardedVideo", 350, 3, "You Got 200 Coins!", nullptr},
      {"another placement's video", true, true, "default", 150, 5, "You Got 2 Explosives", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoScene v(c.withCounter);
    ASSERT_TRUE(v.video);
    v.prefs().setInt(keys::PlayerCoins, 150);
    v.prefs().setInt(keys::PlayerGrenades, 3);
    v.ready();
    v.w.ads.videos().makeReady(c.finishedPlacement);
    if (std::string(c.finishedPlacement) == "rewardedVideo") {
      v.video->watchvideo(c.grenade);
    } else {
      v.video->isGrenade = c.grenade;
      v.w.ads.videos().show(c.finishedPlacement);
    }
    ASSERT_EQ(v.w.ads.videos().playing(), c.finishedPlacement);
    v.w.engine.frame(kStep);
    EXPECT_EQ(v.prefs().getInt(keys::PlayerCoins), 150);  // nothing is paid before the end
    ASSERT_TRUE(v.w.ads.videos().finishShown(VideoResult::Finished));
    v.w.engine.frame(kStep);

    EXPECT_EQ(v.prefs().getInt(keys::PlayerCoins), c.coinsAfter);
    EXPECT_EQ(v.prefs().getInt(keys::PlayerGrenades), c.grenadesAfter);
    EXPECT_EQ(v.video->watchedVideoMessage, c.message);
    EXPECT_EQ(v.video->watchedVideoText->text, c.message);
    if (c.counter) {
      EXPECT_EQ(v.video->CoinsText->text, c.counter);
    }
    EXPECT_TRUE(VideoScene::shown(v.video->WatchedVideoPopup));
    EXPECT_FALSE(VideoScene::shown(v.video->WatchVideoPopup));
    EXPECT_FALSE(VideoScene::shown(v.video->NotAvailPopup));
  }
}

TEST(WatchVideo, NotPlayedOrNotCompletedShowsNotAvailableAndPaysNothing) {
  enum class Then { NotReady, SdkNotStarted, Skipped, Failed };
  for (Then then : {Then::NotReady, Then::SdkNotStarted, Then::Skipped, Then::Failed}) {
    SCOPED_TRACE(static_cast<int>(then));
    // Not started: the ad manager never started the SDK (offline since launch).
    VideoScene v(true, then != Then::SdkNotStarted);
    v.prefs().setInt(keys::PlayerCoins, 150);
    if (then != Then::NotReady) v.ready();
    v.video->watchvideo(false);
    if (then == Then::NotReady || then == Then::SdkNotStarted) {
      EXPECT_FALSE(v.w.ads.videos().playing());
      // The popups change at once, without waiting for the SDK.
      EXPECT_FALSE(VideoScene::shown(v.video->WatchVideoPopup));
      EXPECT_TRUE(VideoScene::shown(v.video->NotAvailPopup));
    } else {
      v.w.engine.frame(kStep);
      EXPECT_TRUE(VideoScene::shown(v.video->WatchVideoPopup));
      v.w.ads.videos().finishShown(then == Then::Skipped ? VideoResult::Skipped : VideoResult::Failed);
    }
    v.w.engine.runFrames(2);
    EXPECT_EQ(v.prefs().getInt(keys::PlayerCoins), 150);
    EXPECT_EQ(v.video->watchedVideoMessage, "");
    EXPECT_FALSE(VideoScene::shown(v.video->WatchVideoPopup));
    EXPECT_TRUE(VideoScene::shown(v.video->NotAvailPopup));
    EXPECT_FALSE(VideoScene::shown(v.video->WatchedVideoPopup));
  }
}

TEST(WatchVideo, ErrorNotificationChangesNothing) {
  VideoScene v;
  v.w.ads.videos().raiseError(sdk::VideoError::ShowError, "the player closed the store");
  v.w.engine.runFrames(2);
  EXPECT_TRUE(VideoScene::shown(v.video->WatchVideoPopup));
  EXPECT_FALSE(VideoScene::shown(v.video->NotAvailPopup));
  EXPECT_FALSE(VideoScene::shown(v.video->WatchedVideoPopup));
  EXPECT_EQ(v.video->watchedVideoText->text, "");
}

TEST(WatchVideo, NotificationAfterTheComponentIsGoneReachesNobody) {
  VideoScene v;
  v.prefs().setInt(keys::PlayerCoins, 150);
  v.ready();
  v.video->watchvideo(false);
  v.video->object().destroy();
  v.w.engine.frame(kStep);  // destroyed at the end of this frame
  ASSERT_FALSE(v.video);
  EXPECT_EQ(v.w.ads.videos().listenerCount(), 0U);
  v.w.ads.videos().finishShown(VideoResult::Finished);
  v.w.engine.runFrames(2);
  EXPECT_EQ(v.prefs().getInt(keys::PlayerCoins), 150);
}

TEST(WatchVideo, SceneClosingWithAVideoPlaying) {
  testing_ads::AdsWorld w(VideoScene::options());
  w.ads.videos().initialize("1234567", false);
  w.engine.scenes().setBuildList({{"Shop", [](Scene& s) { s.createObject("WatchVideo").add<WatchVideo>(); }},
                                  {"Level", [](Scene& s) { s.createObject("Ground"); }}});
  w.engine.scenes().load("Shop");
  w.engine.runFrames(2);
  auto* offer = w.engine.findObjectOfType<WatchVideo>();
  ASSERT_NE(offer, nullptr);
  w.ads.videos().makeReady("rewardedVideo");
  offer->watchvideo(true);
  w.engine.scenes().load("Level");
  w.engine.frame(kStep);
  w.ads.videos().finishShown(VideoResult::Finished);
  w.engine.runFrames(2);
  EXPECT_EQ(w.engine.prefs().getInt(keys::PlayerGrenades), 0);
  EXPECT_EQ(w.ads.videos().listenerCount(), 0U);
}

}  // namespace
}  // namespace sp
