// The rewarded video against the stand-in video SDK.
#include "ads/watch_video.h"

#include <gtest/gtest.h>

#include <string>

#include "core/saved_state.h"
#include "tests/ads/ads_world.h"

namespace sp {
namespace {

using sdk::VideoResult;
using testing_ads::kStep;

// Plays rewarded videos through a scripted SDK and checks what an offer then pays, writes and
// shows. A typical test builds a VideoScene, marks the placement ready, calls watchvideo on the
// offer and ends the video with a chosen result. The result reaches the offer as a notification in
// a later frame, and the checks then read the stored coins and grenades, the texts and the popups.
// An offer hears the SDK only once a frame has run after it was added, so that frame has to come
// before the video.
struct VideoScene {
  explicit VideoScene(bool withCounter = true, bool sdkStarted = true) : w(options()) {
    if (sdkStarted) w.ads.videos().initialize("1234567", false);
    video = addOffer("WatchVideo", withCounter);
    w.engine.frame(kStep);  // the component starts and registers
  }
  // An offer with its popups open as the shop opens them: the offer popup shown.
  Ref<WatchVideo> addOffer(const std::string& name, bool withCounter) {
    // The offer is wired by hand because nothing loads a shop layout here. Popups are child
    // objects switched on or off as a whole, and the offer keeps a reference to the Image on each
    // of them.
    Scene& s = w.engine.activeScene();
    Object& panel = s.createObject(name);
    WatchVideo& offer = panel.add<WatchVideo>();
    auto popup = [&](const char* popupName, bool shown) {
      Object& o = panel.createChild(popupName);
      Image& image = o.add<Image>();
      o.setActive(shown);
      return Ref<Image>(image);
    };
    offer.WatchVideoPopup = popup("WatchVideoPopup", true);
    offer.NotAvailPopup = popup("NotAvailPopup", false);
    offer.WatchedVideoPopup = popup("WatchedVideoPopup", false);
    offer.watchedVideoText = &panel.createChild("watchedVideoText").add<Text>();
    // Without a counter the reference stays unset, which is how the tests cover an offer that has
    // to pay with no text to update.
    if (withCounter) offer.CoinsText = &panel.createChild("CoinsText").add<Text>();
    return Ref<WatchVideo>(offer);
  }
  // Static because the constructor calls it to build w, before any other member exists.
  static sdk::AdsPlatformOptions options() {
    sdk::AdsPlatformOptions o;
    o.videos.readyAfterSeconds = -1;  // the tests say when a placement is ready
    return o;
  }
  Prefs& prefs() { return w.engine.prefs(); }
  // An unset or dead reference counts as not shown. Only the popup's own switch is read, not
  // whether its parents are active.
  static bool shown(const Ref<Image>& popup) { return popup && popup->object().activeSelf(); }
  void ready() { w.ads.videos().makeReady("rewardedVideo"); }
  // Ends the playing video and lets its notification arrive.
  void finish(VideoResult result) {
    // A failed ASSERT returns from this helper only: the frame below is skipped, but the calling
    // test goes on to its own checks.
    ASSERT_TRUE(w.ads.videos().finishShown(result));
    w.engine.frame(kStep);
  }

  testing_ads::AdsWorld w;
  // A checked reference rather than a pointer, so that a test can destroy the offer and then see
  // this turn false.
  Ref<WatchVideo> video;
};

TEST(WatchVideo, WatchedToTheEndPays) {
  struct Case {
    const char* name;
    bool grenade, withCounter;
    int coinsAfter, grenadesAfter;
    const char* message;
    const char* counter;
  };
  // From 150 coins and 3 grenades, a coin video gives 150 + 200 = 350 and a grenade video 3 + 2 =
  // 5, with the other amount untouched. The counter shows coins, so after a grenade video it is
  // still empty; nullptr marks the case that has no counter to read.
  const Case cases[] = {
      {"coins", false, true, 350, 3, "You Got 200 Coins!", "350"},
      {"grenades", true, true, 150, 5, "You Got 2 Explosives", ""},
      {"coins, no counter set", false, false, 350, 3, "You Got 200 Coins!", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoScene v(c.withCounter);
    ASSERT_TRUE(v.video);
    v.prefs().setInt(keys::PlayerCoins, 150);
    v.prefs().setInt(keys::PlayerGrenades, 3);
    v.ready();
    v.video->watchvideo(c.grenade);
    ASSERT_EQ(v.w.ads.videos().playing(), "rewardedVideo");
    v.w.engine.frame(kStep);
    EXPECT_EQ(v.prefs().getInt(keys::PlayerCoins), 150);  // nothing is paid before the end
    v.finish(VideoResult::Finished);

    EXPECT_EQ(v.prefs().getInt(keys::PlayerCoins), c.coinsAfter);
    EXPECT_EQ(v.prefs().getInt(keys::PlayerGrenades), c.grenadesAfter);
    EXPECT_EQ(v.video->watchedVideoMessage, c.message);
    EXPECT_EQ(v.video->watchedVideoText->text, c.message);
    // CoinsText is unset in the case without a counter, so it must not be followed there.
    if (c.counter) {
      EXPECT_EQ(v.video->CoinsText->text, c.counter);
    }
    EXPECT_TRUE(VideoScene::shown(v.video->WatchedVideoPopup));
    EXPECT_FALSE(VideoScene::shown(v.video->WatchVideoPopup));
    EXPECT_FALSE(VideoScene::shown(v.video->NotAvailPopup));
  }
}

TEST(WatchVideo, RewardsStopAtTheTopOfTheStoreValue) {
  for (bool grenade : {false, true}) {
    SCOPED_TRACE(grenade ? "grenades" : "coins");
    VideoScene v;
    // 200 more coins would make 2147483800, which is 153 above the largest 32-bit int, and the
    // grenades already stand at that limit. Both rewards have to stop at 2147483647 instead of
    // wrapping to a negative amount.
    v.prefs().setInt(keys::PlayerCoins, 2147483600);
    v.prefs().setInt(keys::PlayerGrenades, 2147483647);
    v.ready();
    v.video->watchvideo(grenade);
    v.finish(VideoResult::Finished);
    EXPECT_EQ(v.prefs().getInt(grenade ? keys::PlayerGrenades : keys::PlayerCoins), 2147483647);
    if (!grenade) {
      EXPECT_EQ(v.video->CoinsText->text, "2147483647");
    }
  }
}

// The shop holds one offer per reward kind; all of them hear every video.
TEST(WatchVideo, OnlyTheOfferThatAskedAnswers) {
  struct Case {
    const char* name;
    bool grenadeAsks;
    VideoResult result;
    int coinsAfter, grenadesAfter;
  };
  const Case cases[] = {
      {"coin video watched", false, VideoResult::Finished, 350, 3},
      {"grenade video watched", true, VideoResult::Finished, 150, 5},
      {"coin video skipped", false, VideoResult::Skipped, 150, 3},
      {"grenade video failed", true, VideoResult::Failed, 150, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoScene v;
    Ref<WatchVideo> grenades = v.addOffer("GrenadeOffer", false);
    // The second offer was added after the constructor's frame, so it needs one of its own to
    // start and register. Otherwise it would hear nothing, and the check that it stays unchanged
    // would prove nothing.
    v.w.engine.frame(kStep);
    v.prefs().setInt(keys::PlayerCoins, 150);
    v.prefs().setInt(keys::PlayerGrenades, 3);
    v.ready();
    // The roles swap with the case, so each offer is tested both as the one that asked and as the
    // one that only listens.
    WatchVideo& asking = *(c.grenadeAsks ? grenades : v.video).get();
    WatchVideo& other = *(c.grenadeAsks ? v.video : grenades).get();
    asking.watchvideo(c.grenadeAsks);
    v.finish(c.result);

    EXPECT_EQ(v.prefs().getInt(keys::PlayerCoins), c.coinsAfter);
    EXPECT_EQ(v.prefs().getInt(keys::PlayerGrenades), c.grenadesAfter);
    const bool watched = c.result == VideoResult::Finished;
    EXPECT_EQ(VideoScene::shown(asking.WatchedVideoPopup), watched);
    EXPECT_EQ(VideoScene::shown(asking.NotAvailPopup), !watched);
    EXPECT_FALSE(VideoScene::shown(asking.WatchVideoPopup));
    // The counter belongs to the coin offer. It is written only when coins are paid, so it reads
    // 350 in the first case and stays empty in the other three.
    EXPECT_EQ(v.video->CoinsText->text, c.coinsAfter == 350 ? "350" : "");
    EXPECT_TRUE(VideoScene::shown(other.WatchVideoPopup)) << "the other offer is left as it was";
    EXPECT_FALSE(VideoScene::shown(other.WatchedVideoPopup));
    EXPECT_FALSE(VideoScene::shown(other.NotAvailPopup));
    EXPECT_EQ(other.watchedVideoMessage, "");
  }
}

TEST(WatchVideo, AVideoItDidNotAskForChangesNothing) {
  // The ad manager's fallback video, and the offer's own placement shown by someone else.
  for (const char* placement : {"default", "rewardedVideo"}) {
    SCOPED_TRACE(placement);
    VideoScene v;
    v.prefs().setInt(keys::PlayerCoins, 150);
    v.w.ads.videos().makeReady(placement);
    // Shown directly on the SDK, without watchvideo, so the offer hears a result it has no request
    // for, even when the placement name is its own.
    v.w.ads.videos().show(placement);
    v.finish(VideoResult::Finished);
    v.w.ads.videos().makeReady(placement);
    v.w.ads.videos().show(placement);
    // The second round ends as skipped, so that both answers are tried: a wrong reaction would pay
    // coins after the first or open the not-available popup after this one.
    v.finish(VideoResult::Skipped);
    EXPECT_EQ(v.prefs().getInt(keys::PlayerCoins), 150);
    EXPECT_TRUE(VideoScene::shown(v.video->WatchVideoPopup));
    EXPECT_FALSE(VideoScene::shown(v.video->WatchedVideoPopup));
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
    // The placement is marked ready even when the SDK was not started, so in that case the missing
    // start is the only thing that keeps the video from playing.
    if (then != Then::NotReady) v.ready();
    v.video->watchvideo(false);
    if (then == Then::NotReady || then == Then::SdkNotStarted) {
      EXPECT_FALSE(v.w.ads.videos().playing());
      // The popups change at once, without waiting for the SDK.
      EXPECT_FALSE(VideoScene::shown(v.video->WatchVideoPopup));
      EXPECT_TRUE(VideoScene::shown(v.video->NotAvailPopup));
    } else {
      v.w.engine.frame(kStep);
      // While the video plays the offer popup is still up; it gives way only when the result
      // arrives.
      EXPECT_TRUE(VideoScene::shown(v.video->WatchVideoPopup));
      v.w.ads.videos().finishShown(then == Then::Skipped ? VideoResult::Skipped : VideoResult::Failed);
    }
    // For the two cases that played, these frames deliver the result. For the two that did not,
    // they show that the popups set at once stay as they are.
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
  // An error is a separate notification from a result: it must neither pay nor count as a video
  // that could not be played.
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
  // Within a frame: from the next one on, the video suspends the game.
  v.w.engine.executor().post([&v] {
    // Asking and destroying in one task leaves a video playing whose offer is gone by the end of
    // the frame, before any result exists.
    v.video->watchvideo(false);
    v.video->object().destroy();
  });
  v.w.engine.frame(kStep);  // destroyed at the end of this frame
  ASSERT_FALSE(v.video);
  // The offer has to unregister as it goes, or the result given below would be delivered to a
  // destroyed component.
  EXPECT_EQ(v.w.ads.videos().listenerCount(), 0U);
  v.w.ads.videos().finishShown(VideoResult::Finished);
  v.w.engine.runFrames(2);
  EXPECT_EQ(v.prefs().getInt(keys::PlayerCoins), 150);
}

TEST(WatchVideo, SceneClosingWithAVideoPlaying) {
  testing_ads::AdsWorld w(VideoScene::options());
  w.ads.videos().initialize("1234567", false);
  // The offer has no popups or texts wired, so watchvideo also has to cope with unset references
  // here.
  w.engine.scenes().setBuildList({{"Shop", [](Scene& s) { s.createObject("WatchVideo").add<WatchVideo>(); }},
                                  {"Level", [](Scene& s) { s.createObject("Ground"); }}});
  w.engine.scenes().load("Shop");
  w.engine.runFrames(2);
  auto* offer = w.engine.findObjectOfType<WatchVideo>();
  ASSERT_NE(offer, nullptr);
  w.ads.videos().makeReady("rewardedVideo");
  // Within a frame: from the next one on, the video suspends the game.
  w.engine.executor().post([&w, offer] {
    offer->watchvideo(true);
    // The load is requested while the video is starting, so Shop and its offer go away with the
    // result still open. The plain pointer to the offer must not be used after this frame.
    w.engine.scenes().load("Level");
  });
  w.engine.frame(kStep);
  w.ads.videos().finishShown(VideoResult::Finished);
  w.engine.runFrames(2);
  // No grenades were stored beforehand, so a reward paid by mistake would read 2 here.
  EXPECT_EQ(w.engine.prefs().getInt(keys::PlayerGrenades), 0);
  EXPECT_EQ(w.ads.videos().listenerCount(), 0U);
}

}  // namespace
}  // namespace sp
