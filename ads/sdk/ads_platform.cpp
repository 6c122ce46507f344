/*
 * Ties the two ads SDKs to one engine: a frame pump drives them, and full-screen ads suspend the
 * app. A driver component in the persistent scene leads from an engine back to its platform and
 * reports the engine's teardown. The platform and the driver point at each other, so whichever
 * goes first clears the other's pointer.
 */
#include "ads/sdk/ads_platform.h"

#include "engine/engine.h"

namespace sp::sdk {

void AdsPlatformDriver::onDestroy() {
  if (platform_) platform_->engineClosing();
  platform_ = nullptr;
}

AdsPlatform::AdsPlatform(Engine& engine, AdsPlatformOptions options)
    : engine_(&engine), banners_(engine.executor(), std::move(options.banners)), videos_(std::move(options.videos)) {
  Object& host = engine.scenes().persistent().createObject(kDriverName);
  host.add<AdsPlatformDriver>().platform_ = this;
  driver_ = &host;
  // The pump and the two hooks capture this, so they must be removed before the platform goes.
  pump_ = engine.addPlatformPump([this](double realSeconds) { update(realSeconds); });
  banners_.onFullScreen([this](bool open) { cover(interstitialHold_, open); });
  videos_.onFullScreen([this](bool playing) { cover(videoHold_, playing); });
}

AdsPlatform::~AdsPlatform() {
  // The hooks go first, so nothing that happens during the teardown can call cover() on a
  // half-destroyed platform.
  banners_.onFullScreen(nullptr);
  videos_.onFullScreen(nullptr);
  banners_.shutdown();
  // engine_ is null if engineClosing() has already run, and the pump was removed then.
  if (engine_) engine_->removePlatformPump(pump_);
  if (Object* host = driver_.get()) {
    // Cleared before the host is destroyed; otherwise the driver's onDestroy would call back into
    // this platform.
    if (auto* driver = host->get<AdsPlatformDriver>()) driver->platform_ = nullptr;
    host->destroy();
  }
}

void AdsPlatform::engineClosing() {
  // The SDK's thread has to stop while the engine's executor still exists, because its callbacks
  // post there.
  banners_.shutdown();
  if (engine_) engine_->removePlatformPump(pump_);
  engine_ = nullptr;
  interstitialHold_.release();
  videoHold_.release();
  driver_.reset();
}

void AdsPlatform::cover(App::Suspension& hold, bool covered) {
  // Taking a hold only when none is held keeps a repeated report from suspending twice. Each SDK
  // has its own hold, so a video's end does not resume the app under an open interstitial.
  if (!covered)
    hold.release();
  else if (!hold.held() && engine_)
    hold = engine_->app().suspend();
}

void AdsPlatform::update(double realSeconds) {
  banners_.update(realSeconds);
  videos_.update(realSeconds);
}

AdsPlatform* AdsPlatform::of(Engine& engine) {
  Object* host = engine.scenes().persistent().findByPath(kDriverName);
  if (!host) return nullptr;
  auto* driver = host->get<AdsPlatformDriver>();
  return driver ? driver->platform() : nullptr;
}

}  // namespace sp::sdk
