#pragma once
// Small helpers for the front end's test scenes: widgets on objects of their own, and
// a scene switched in and started the way the game does it.
#include <chrono>
#include <optional>
#include <string>

#include "ads/ad_manager.h"
#include "ads/sdk/ads_platform.h"
#include "engine/engine.h"
#include "engine/ui/rect.h"
#include "engine/ui/widgets.h"

namespace sp::test {

inline constexpr double kStep = 0.1;  // exact in ticks, so deadlines land on frames

template <class W>
W& widget(Object& parent, std::string name) {
  Object& o = parent.createChild(std::move(name));
  o.add<RectTransform>();
  return o.add<W>();
}

template <class W>
W& widget(Scene& scene, std::string name) {
  Object& o = scene.createObject(std::move(name));
  o.add<RectTransform>();
  return o.add<W>();
}

inline Object& panel(Scene& scene, std::string name, bool active) {
  Object& o = scene.createObject(std::move(name));
  o.add<RectTransform>();
  o.setActive(active);
  return o;
}

// Loads `name` and runs frames until its start steps have run (the load switches in at
// the end of the first frame, the starts run in the second).
inline void enter(Engine& engine, const std::string& name, double step = kStep) {
  engine.scenes().load(name);
  engine.frame(step);
  engine.frame(step);
}

inline bool active(const Ref<Object>& o) {
  return o && o->activeInHierarchy();
}
template <class C>
bool active(const Ref<C>& c) {
  return c && c->object().activeInHierarchy();
}

// The ad manager of a run on its ads platform, with the SDK's test units (always
// filled), its banners and interstitials loaded. It survives the scene loads after it.
inline void startAds(Engine& engine, sdk::AdsPlatform& ads) {
  engine.activeScene().createObject("AdManager").add<AdManager>().enableTestMode = true;
  engine.run(ads.banners().options().initDelaySeconds + kStep, kStep);
  // The SDK completes on its own thread: wait for that hand-over, not for a clock.
  EXPECT_TRUE(ads.banners().awaitInitCallbacks(std::chrono::seconds(10)));
  engine.run(ads.banners().options().loadLatencySeconds + 2 * kStep, kStep);
}

inline std::optional<sdk::BannerState> banner(sdk::AdsPlatform& ads, sdk::AdSize size) {
  for (const auto& b : ads.banners().banners())
    if (b.size == size) return b;
  return std::nullopt;
}

}  // namespace sp::test
