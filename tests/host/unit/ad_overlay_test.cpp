// The ads overlay from the stand-in SDKs' state: placeholders where the ads are, sized
// as the canvas is scaled, and the buttons that close them.
#include "app/host/ad_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/sdk/ads_platform.h"
#include "engine/engine.h"

namespace sp::host {
namespace {

class AdOverlayTest : public ::testing::Test {
 protected:
  // The caller must hold on to the result. The scaling test depends on this: a banner dropped at
  // the end of one loop pass is gone from the next layout, which expects a single box.
  std::unique_ptr<sdk::BannerView> banner(sdk::AdSize size, sdk::AdPosition at) {
    auto b = ads.banners().createBanner(std::string(sdk::kTestBannerUnitId), size, at);
    b->loadAd(sdk::AdRequest::defaultRequest());
    // Loading finishes only as time passes in update; without this step the banner would stay
    // unloaded and take no place in the layout.
    ads.update(2.0);
    return b;
  }
  std::unique_ptr<sdk::Interstitial> interstitial() {
    auto i = ads.banners().createInterstitial(std::string(sdk::kTestInterstitialUnitId));
    i->loadAd(sdk::AdRequest::defaultRequest());
    ads.update(2.0);
    i->show();
    return i;
  }
  void video() {
    ads.videos().initialize("1234567", true);
    ads.videos().makeReady("rewardedVideo");
    ads.videos().show("rewardedVideo");
  }

  Engine engine;
  // Built from the engine, so it must be declared after it; it is then also destroyed first.
  sdk::AdsPlatform ads{engine};
};

TEST_F(AdOverlayTest, BannersSitAtTheTopScaledLikeTheCanvas) {
  // Sizes scale with the window against 1280x720. At 1920x1080 the factor is 1.5, so a 320x50
  // banner becomes 480x75 and is centred at (1920 - 480) / 2 = 720. At 640x360 it is 0.5, which
  // puts the 150 wide box at 640 - 150 = 490. At 1280x1024 the extra height adds nothing and the
  // factor stays 1.
  const struct {
    sdk::AdSize size;
    sdk::AdPosition at;
    int w, h;
    Rect want;
  } cases[] = {
      {sdk::kBannerSize, sdk::AdPosition::TopCentre, 1280, 720, {480, 0, 320, 50}},
      {sdk::kBannerSize, sdk::AdPosition::TopCentre, 1920, 1080, {720, 0, 480, 75}},
      {sdk::kMediumRectangleSize, sdk::AdPosition::TopLeft, 1280, 720, {0, 0, 300, 250}},
      {sdk::kMediumRectangleSize, sdk::AdPosition::TopRight, 640, 360, {490, 0, 150, 125}},
      {sdk::kMediumRectangleSize, sdk::AdPosition::TopRight, 1280, 1024, {980, 0, 300, 250}},  // a taller window
  };
  for (const auto& c : cases) {
    auto b = banner(c.size, c.at);
    const AdOverlay o = layoutAds(ads, c.w, c.h);
    ASSERT_EQ(o.boxes.size(), 1u);
    EXPECT_EQ(o.boxes[0].rect, c.want) << c.w << "x" << c.h;
    EXPECT_FALSE(o.fullScreen());
    EXPECT_TRUE(o.buttons.empty());
    EXPECT_EQ(o.boxes[0].detail, sdk::kTestBannerUnitId);
  }
}

TEST_F(AdOverlayTest, HiddenAndUnloadedBannersShowNothing) {
  auto hidden = banner(sdk::kBannerSize, sdk::AdPosition::TopCentre);
  hidden->hide();
  auto loading =
      ads.banners().createBanner(std::string(sdk::kTestBannerUnitId), sdk::kBannerSize, sdk::AdPosition::TopLeft);
  // No update follows, so this banner is still loading when the layout is made.
  loading->loadAd(sdk::AdRequest::defaultRequest());
  EXPECT_TRUE(layoutAds(ads, 1280, 720).empty());
  EXPECT_EQ(hitAds(layoutAds(ads, 1280, 720), {640, 20}), AdAction::None);
}

TEST_F(AdOverlayTest, APressOnABannerNeverReachesTheGame) {
  auto b = banner(sdk::kBannerSize, sdk::AdPosition::TopCentre);
  const AdOverlay o = layoutAds(ads, 1280, 720);
  // At this size the banner covers x from 480 to 800 and y from 0 to 50. The second point lies
  // below it and the third to its left, so both go through to the game.
  EXPECT_EQ(hitAds(o, {640, 25}), AdAction::Swallow);
  EXPECT_EQ(hitAds(o, {640, 60}), AdAction::None);
  EXPECT_EQ(hitAds(o, {100, 25}), AdAction::None);
}

TEST_F(AdOverlayTest, AnInterstitialCoversEverythingUntilItsCloseButton) {
  auto i = interstitial();
  ASSERT_TRUE(ads.banners().openInterstitial());
  const AdOverlay o = layoutAds(ads, 1280, 720);
  EXPECT_TRUE(o.fullScreen());
  ASSERT_EQ(o.buttons.size(), 1u);
  const Rect x = o.buttons[0].rect;
  EXPECT_GT(x.x, 1280 - 100);  // top right
  EXPECT_LT(x.y, 40);
  EXPECT_EQ(hitAds(o, {640, 360}), AdAction::Swallow);
  EXPECT_EQ(hitAds(o, {x.x + x.w / 2, x.y + x.h / 2}), AdAction::CloseInterstitial);
  EXPECT_TRUE(perform(ads, AdAction::CloseInterstitial));
  EXPECT_FALSE(ads.banners().openInterstitial());
  // With the interstitial already closed there is nothing to do, and perform says so by returning
  // false.
  EXPECT_FALSE(perform(ads, AdAction::CloseInterstitial));
  EXPECT_TRUE(layoutAds(ads, 1280, 720).empty());
}

TEST_F(AdOverlayTest, ARewardedVideoEndsByItsFinishOrSkipButton) {
  for (const AdAction action : {AdAction::FinishVideo, AdAction::SkipVideo}) {
    // The second pass starts the video afresh, which also shows that one can play again after it
    // was finished.
    video();
    ASSERT_TRUE(ads.videos().playing());
    const AdOverlay o = layoutAds(ads, 1280, 720);
    EXPECT_TRUE(o.fullScreen());
    const auto button =
        std::find_if(o.buttons.begin(), o.buttons.end(), [&](const auto& b) { return b.action == action; });
    ASSERT_NE(button, o.buttons.end());
    const Vec2 centre{button->rect.x + button->rect.w / 2, button->rect.y + button->rect.h / 2};
    EXPECT_EQ(hitAds(o, centre), action);
    EXPECT_TRUE(perform(ads, action));
    EXPECT_FALSE(ads.videos().playing());
  }
}

TEST_F(AdOverlayTest, UnderAVideoTheInterstitialsCloseButtonCannotBeReached) {
  auto i = interstitial();
  video();
  const AdOverlay o = layoutAds(ads, 1280, 720);
  for (const auto& b : o.buttons) EXPECT_NE(b.action, AdAction::CloseInterstitial);
  // The interstitial is still open underneath, but a press near the corner that holds its close
  // button is swallowed by the video.
  EXPECT_EQ(hitAds(o, {1240, 40}), AdAction::Swallow);
}

TEST_F(AdOverlayTest, ItsWordsAreTheOnesItIsGiven) {
  const AdTexts words{"Werbung", "Anzeige", "Vollbild", "Video", "Platz", "Fertig", "Weiter"};
  auto b = banner(sdk::kBannerSize, sdk::AdPosition::TopCentre);
  auto i = interstitial();
  video();
  const AdOverlay o = layoutAds(ads, 1280, 720, words);
  EXPECT_EQ(o.label, "Werbung");
  // Boxes come in the order banner, interstitial, video. The title of the first goes on with the
  // banner's width after the given word, hence the check of its start only.
  ASSERT_EQ(o.boxes.size(), 3u);
  EXPECT_TRUE(o.boxes[0].title.starts_with("Anzeige 320"));
  EXPECT_EQ(o.boxes[1].title, "Vollbild");
  EXPECT_EQ(o.boxes[2].title, "Video");
  EXPECT_TRUE(o.boxes[2].detail.starts_with("Platz "));
  std::vector<std::string> labels;
  for (const auto& button : o.buttons) labels.push_back(button.label);
  // Three ads are up, yet the buttons are the video's two alone, finish before skip.
  EXPECT_EQ(labels, (std::vector<std::string>{"Fertig", "Weiter"}));
}

}  // namespace
}  // namespace sp::host
