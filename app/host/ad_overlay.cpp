/*
 * Turns the state of the ad SDKs into rectangles and buttons, finds what a point hits among them,
 * and carries the chosen action back to the SDKs. The overlay is a snapshot, so it must be laid
 * out again after an action to show the change.
 */
#include "app/host/ad_overlay.h"

#include <algorithm>

#include "ads/sdk/ads_platform.h"
#include "engine/ui/screen.h"

namespace sp::host {

bool AdOverlay::fullScreen() const {
  return std::any_of(boxes.begin(), boxes.end(), [](const Box& b) { return b.fullScreen; });
}

AdOverlay layoutAds(sdk::AdsPlatform& ads, int widthPx, int heightPx, const AdTexts& texts) {
  AdOverlay o;
  o.label = texts.label;
  const auto W = static_cast<float>(widthPx), H = static_cast<float>(heightPx);
  const float s = ScreenLayout::forWindow(widthPx, heightPx).scale;
  o.scale = s;
  for (const sdk::BannerState& b : ads.banners().banners()) {
    if (!b.visible || !b.loaded) continue;  // an empty view shows nothing
    // Sizes grow with the canvas: at scale 1.5 a 320 by 50 banner takes 480 by 75 pixels, and
    // centred in a 1920 pixel window it starts at x = 720.
    const float w = static_cast<float>(b.size.width) * s, h = static_cast<float>(b.size.height) * s;
    const float x = b.position == sdk::AdPosition::TopLeft    ? 0.0f
                    : b.position == sdk::AdPosition::TopRight ? W - w
                                                              : (W - w) / 2;
    o.boxes.push_back({{x, 0, w, h},
                       texts.banner + " " + std::to_string(b.size.width) + " \xC3\x97 " + std::to_string(b.size.height),
                       b.unitId,
                       false});
  }
  const float pad = 16 * s, side = 56 * s;
  // Read before the interstitial is laid out, because a playing video decides whether that one
  // gets its close button.
  const auto placement = ads.videos().playing();
  if (const auto open = ads.banners().openInterstitial()) {
    o.boxes.push_back({{0, 0, W, H}, texts.interstitial, open->unitId, true});
    // Under a video its close button is covered too.
    if (!placement) o.buttons.push_back({{W - pad - side, pad, side, side}, "\xC3\x97", AdAction::CloseInterstitial});
  }
  // Added after the interstitial, so the video is drawn over it.
  if (placement) {
    o.boxes.push_back({{0, 0, W, H}, texts.video, texts.placement + " " + *placement, true});
    // The two buttons stand either side of the middle: at scale 1 in a 1280 pixel window, finish
    // spans 380 to 620 and skip 660 to 900.
    const float bw = 240 * s, bh = 72 * s, gap = 40 * s, y = H - bh - 60 * s;
    o.buttons.push_back({{W / 2 - gap / 2 - bw, y, bw, bh}, texts.finish, AdAction::FinishVideo});
    o.buttons.push_back({{W / 2 + gap / 2, y, bw, bh}, texts.skip, AdAction::SkipVideo});
  }
  return o;
}

AdAction hitAds(const AdOverlay& overlay, Vec2 p) {
  // Buttons sit on the topmost full-screen ad: they come first.
  for (auto it = overlay.buttons.rbegin(); it != overlay.buttons.rend(); ++it)
    if (it->rect.contains(p)) return it->action;
  // The order of the boxes does not matter here, since each hit gives the same answer.
  for (const auto& b : overlay.boxes)
    if (b.fullScreen || b.rect.contains(p)) return AdAction::Swallow;
  return AdAction::None;
}

bool perform(sdk::AdsPlatform& ads, AdAction action) {
  switch (action) {
    case AdAction::CloseInterstitial: return ads.banners().closeInterstitial();
    case AdAction::FinishVideo: return ads.videos().finishShown(sdk::VideoResult::Finished);
    case AdAction::SkipVideo: return ads.videos().finishShown(sdk::VideoResult::Skipped);
    case AdAction::None:
    case AdAction::Swallow: return false;
  }
  return false;
}

// The two actions that no button carries share the name "other".
const char* adActionName(AdAction action) {
  switch (action) {
    case AdAction::CloseInterstitial: return "close";
    case AdAction::FinishVideo: return "finish";
    case AdAction::SkipVideo: return "skip";
    case AdAction::None:
    case AdAction::Swallow: break;
  }
  return "other";
}

}  // namespace sp::host
