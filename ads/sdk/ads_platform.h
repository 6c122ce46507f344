#pragma once
// The two ads SDKs of one game run. A real SDK is a process-wide instance; ours are
// owned by an AdsPlatform that the game creates right after its Engine (and a test
// creates fresh), so no state leaks from one engine to the next:
//
//   sp::Engine engine;
//   sp::sdk::AdsPlatform ads(engine);   // destroyed before the engine
//
// The platform pumps both SDKs by each frame's real (unscaled) step, so ads keep
// their pace while the game is paused, and suspends the app while an interstitial or
// a rewarded video covers the screen: the game stands still under it, as on a phone.
// It puts a driver object, "AdsPlatform", into the engine's surviving scene, through
// which components reach the platform of their own engine: AdsPlatform::of(engine());
// it is empty when none was created or once it is gone. Either may be destroyed
// first: the engine's teardown stops the SDK's thread before the executor it posts to
// goes away.
#include "ads/sdk/banner_ads.h"
#include "ads/sdk/video_ads.h"
#include "engine/app.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace sp {
class Engine;
class Object;
}  // namespace sp

namespace sp::sdk {

struct AdsPlatformOptions {
  BannerAdsOptions banners;
  VideoAdsOptions videos;
};

class AdsPlatform;

class AdsPlatformDriver final : public Component {
 public:
  AdsPlatform* platform() const { return platform_; }

 protected:
  void onDestroy() override;

 private:
  friend class AdsPlatform;
  AdsPlatform* platform_ = nullptr;  // cleared by the platform before it goes
};

class AdsPlatform {
 public:
  static constexpr const char* kDriverName = "AdsPlatform";

  explicit AdsPlatform(Engine& engine, AdsPlatformOptions options = {});
  ~AdsPlatform();
  AdsPlatform(const AdsPlatform&) = delete;
  AdsPlatform& operator=(const AdsPlatform&) = delete;

  BannerAds& banners() { return banners_; }
  VideoAds& videos() { return videos_; }

  // What the engine calls once a frame, suspended or not.
  void update(double realSeconds);

  static AdsPlatform* of(Engine& engine);

 private:
  friend class AdsPlatformDriver;
  void engineClosing();
  void cover(App::Suspension& hold, bool covered);

  Engine* engine_;  // empty once the engine closes
  BannerAds banners_;
  VideoAds videos_;
  Ref<Object> driver_;
  std::uint64_t pump_ = 0;
  App::Suspension interstitialHold_, videoHold_;
};

}  // namespace sp::sdk
