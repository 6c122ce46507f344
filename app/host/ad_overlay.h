#pragma once
// The stand-in SDKs' ads shown where a real one would be, in window pixels, scaled
// as the canvas is: the visible banners at the top of the screen, an open
// interstitial over everything with its close button, a playing rewarded video with
// finish and skip buttons. GL-free: the painter draws it, the pointer hits it.
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ui/rect.h"

namespace sp::sdk {
class AdsPlatform;
}

namespace sp::host {

enum class AdAction { None, Swallow, CloseInterstitial, FinishVideo, SkipVideo };

// The words the overlay shows, in the player's language (the game's texts, section "ads").
struct AdTexts {
  std::string label;         // over a full-screen ad
  std::string banner;        // before a banner's size
  std::string interstitial;  // a full-screen ad's title
  std::string video;         // a rewarded video's title
  std::string placement;     // before the video's placement
  std::string finish, skip;  // the video's buttons
};

struct AdOverlay {
  struct Box {
    Rect rect;
    std::string title, detail;
    bool fullScreen = false;
  };
  struct Button {
    Rect rect;
    std::string label;
    AdAction action = AdAction::None;
  };
  std::vector<Box> boxes;  // in drawing order
  std::vector<Button> buttons;
  std::string label;  // over the full-screen ads
  float scale = 1;    // window pixels per canvas unit
  bool fullScreen() const;
  bool empty() const { return boxes.empty(); }
};

AdOverlay layoutAds(sdk::AdsPlatform& ads, int widthPx, int heightPx, const AdTexts& texts = {});

// What a press at a window pixel does: a button's action, Swallow over an ad (a press
// never reaches the game through one; a full-screen ad takes every press), else None.
AdAction hitAds(const AdOverlay& overlay, Vec2 windowPx);

// Carries the action out on the SDKs; false when there was nothing to do.
bool perform(sdk::AdsPlatform& ads, AdAction action);
// The button's name ("close", "finish", "skip"), as recordings and the page's tests know it.
const char* adActionName(AdAction action);

}  // namespace sp::host
