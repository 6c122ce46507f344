#include "ads/sdk/ads_platform.h"

#include "engine/engine.h"

namespace sp::sdk {

void AdsPlatformDriver::update() {
  if (platform_) platform_->update(time().unscaledDeltaTime());
}

void AdsPlatformDriver::onDestroy() {
  if (platform_) platform_->engineClosing();
  platform_ = nullptr;
}

AdsPlatform::AdsPlatform(Engine& engine, AdsPlatformOptions options)
    : banners_(engine.executor(), std::move(options.banners)), videos_(std::move(options.videos)) {
  Object& host = engine.scenes().persistent().createObject(kDriverName);
  host.add<AdsPlatformDriver>().platform_ = this;
  driver_ = &host;
}

AdsPlatform::~AdsPlatform() {
  banners_.shutdown();
  if (Object* host = driver_.get()) {
    if (auto* driver = host->get<AdsPlatformDriver>()) driver->platform_ = nullptr;
    host->destroy();
  }
}

void AdsPlatform::engineClosing() {
  banners_.shutdown();
  driver_.reset();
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
