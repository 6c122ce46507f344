#pragma once
// The watch-a-video-for-a-reward offer. An offer button calls watchvideo(kind); a
// video watched to its end pays 200 coins or 2 grenades, anything else shows the
// not-available popup. The component listens to the rewarded-video SDK from its
// scene start until it is destroyed: the registration goes with the component, so
// a notification that arrives after its scene has closed reaches nobody. Every
// listener hears every video, so an offer answers only the video it asked for.
#include <optional>
#include <string>

#include "ads/sdk/video_ads.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui/widgets.h"

namespace sp {

class WatchVideo : public Component, private sdk::VideoListener {
 public:
  Ref<Text> CoinsText;
  Ref<Image> NotAvailPopup;
  Ref<Image> WatchVideoPopup;
  Ref<Image> WatchedVideoPopup;
  bool isGrenade = false;
  Ref<Text> watchedVideoText;
  std::string watchedVideoMessage;
  // What the reward popup says (data/texts.toml, "video"); English by default.
  std::string grenadesMessage = "You Got 2 Explosives";
  std::string coinsMessage = "You Got 200 Coins!";
  std::string myPlacementId = "rewardedVideo";

  void watchvideo(bool grenade);
  void ShowRewardedVideo();
  void ifvideowatched();
  void ifvideonotwatched();

 protected:
  void start() override;
  void onDestroy() override;

 private:
  void onVideoReady(const std::string& placementId) override;
  void onVideoStarted(const std::string& placementId) override;
  void onVideoError(sdk::VideoError error, const std::string& message) override;
  void onVideoFinished(const std::string& placementId, sdk::VideoResult result) override;

  sdk::VideoAds* videos() const;

  sdk::ListenerRegistration registration_;
  std::optional<std::string> askedFor_;  // the placement this offer is showing
};

}  // namespace sp
