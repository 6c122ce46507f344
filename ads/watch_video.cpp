/*
 * Carries one reward offer from the button press to the payout. The press records the kind of
 * reward and asks the SDK for the video; the result comes back later through the listener and
 * either changes the saved counters or brings up the not-available popup. Between the two, the
 * remembered placement is what ties a result to this offer.
 */
#include "ads/watch_video.h"

#include <cstdint>
#include <string>

#include "ads/sdk/ads_platform.h"
#include "core/economy.h"
#include "core/saved_state.h"
#include "engine/engine.h"

namespace sp {

namespace {

void setShown(const Ref<Image>& popup, bool shown) {
  if (Image* image = popup.get()) image->object().setActive(shown);
}

}  // namespace

sdk::VideoAds* WatchVideo::videos() const {
  sdk::AdsPlatform* platform = sdk::AdsPlatform::of(engine());
  return platform ? &platform->videos() : nullptr;
}

void WatchVideo::start() {
  if (sdk::VideoAds* v = videos()) registration_ = v->addListener(*this);
}

void WatchVideo::onDestroy() {
  registration_.reset();
}

void WatchVideo::watchvideo(bool grenade) {
  isGrenade = grenade;
  ShowRewardedVideo();
}

void WatchVideo::ShowRewardedVideo() {
  sdk::VideoAds* v = videos();
  if (v && v->isReady(myPlacementId)) {
    // Recorded before the call to show, because onVideoFinished compares against it. When the
    // video is not ready nothing is recorded and the popup appears at once.
    askedFor_ = myPlacementId;
    v->show(myPlacementId);  // the outcome comes later, as a finished notification
  } else {
    ifvideonotwatched();
  }
}

void WatchVideo::ifvideowatched() {
  if (isGrenade) {
    prefs().setInt(keys::PlayerGrenades, addSaturated(prefs().getInt(keys::PlayerGrenades), 2));
    watchedVideoMessage = grenadesMessage;
  } else {
    watchedVideoMessage = coinsMessage;
    const std::int32_t coins = addSaturated(prefs().getInt(keys::PlayerCoins), 200);
    prefs().setInt(keys::PlayerCoins, coins);
    // The counter on screen gets the same value as was just saved, and the payment stands even
    // when there is no counter.
    if (Text* counter = CoinsText.get()) counter->text = std::to_string(coins);
  }
  if (Text* text = watchedVideoText.get()) text->text = watchedVideoMessage;
  setShown(WatchedVideoPopup, true);
  setShown(WatchVideoPopup, false);
}

void WatchVideo::ifvideonotwatched() {
  setShown(WatchVideoPopup, false);
  setShown(NotAvailPopup, true);
}

void WatchVideo::onVideoReady(const std::string& /*placementId*/) {}

void WatchVideo::onVideoStarted(const std::string& /*placementId*/) {}

void WatchVideo::onVideoError(sdk::VideoError /*error*/, const std::string& /*message*/) {}

void WatchVideo::onVideoFinished(const std::string& placementId, sdk::VideoResult result) {
  // Another offer's video, or the ad manager's, is none of this offer's business.
  if (askedFor_ != placementId) return;
  // Cleared before the reward is paid, so a repeated notification finds an empty optional, which
  // equals no string, and pays nothing.
  askedFor_.reset();
  switch (result) {
    case sdk::VideoResult::Finished: ifvideowatched(); break;
    case sdk::VideoResult::Skipped:
    case sdk::VideoResult::Failed: ifvideonotwatched(); break;
  }
}

}  // namespace sp
