// The house banner: a random picture of the BannerInfo instance and its link.
#include "ads/banner_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/engine.h"
#include "engine/ui/widgets.h"

namespace sp {
namespace {

// Runs the house banner in small scenes and checks which picture it shows and which link it opens.
// BannerInfo holds the pictures and links, and BannerManager picks an index n, sets the Image
// beside it and opens the link when BannerLink is called. The manager acts only once frames have
// run, so each test runs two before looking.
const std::vector<std::string> kSprites{"promo_tanks", "promo_racing", "promo_puzzle"};
// Runs parallel to kSprites: the same index must name the same promotion in both lists.
const std::vector<std::string> kUrls{"https://example.com/tanks", "https://example.com/racing",
                                     "https://example.com/puzzle"};

TEST(HouseBanner, PicksARandomPictureAndOpensItsLink) {
  std::set<int> picked;
  // Each seed gets a fresh engine, so the opened links start out empty. The seeds are fixed, and
  // together they must reach all three pictures.
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    EngineOptions options;
    options.seed = seed;
    Engine engine(std::move(options));
    engine.scenes().setBuildList({{"MainMenu", [](Scene& s) {
                                     auto& info = s.createObject("BannerInfo").add<BannerInfo>();
                                     info.BannerSprites = kSprites;
                                     info.Bannerurl = kUrls;
                                     Object& banner = s.createObject("BannerManager");
                                     banner.add<Image>();
                                     banner.add<BannerManager>();
                                   }}});
    engine.scenes().load("MainMenu");
    engine.runFrames(2);
    Object* banner = engine.findByPath("BannerManager");
    ASSERT_NE(banner, nullptr);
    const int n = banner->get<BannerManager>()->n;
    // These two are assertions because n indexes both lists below.
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 3);
    picked.insert(n);
    EXPECT_EQ(banner->get<Image>()->picture, kSprites[static_cast<std::size_t>(n)]);
    banner->get<BannerManager>()->BannerLink();
    EXPECT_EQ(engine.app().openedUrls(), (std::vector<std::string>{kUrls[static_cast<std::size_t>(n)]}));
  }
  EXPECT_EQ(picked.size(), 3U);  // every picture comes up
}

TEST(HouseBanner, WithoutPicturesNothingIsShownOrOpened) {
  // Covers both ways of having no pictures: no BannerInfo at all, and one whose lists are empty.
  for (bool withInfo : {false, true}) {
    SCOPED_TRACE(withInfo);
    Engine engine;
    Scene& s = engine.activeScene();
    if (withInfo) s.createObject("BannerInfo").add<BannerInfo>();  // empty lists
    Object& banner = s.createObject("BannerManager");
    banner.add<Image>().picture = "placeholder";
    auto& manager = banner.add<BannerManager>();
    engine.runFrames(2);
    manager.BannerLink();
    EXPECT_EQ(banner.get<Image>()->picture, "placeholder");
    EXPECT_TRUE(engine.app().openedUrls().empty());
  }
}

}  // namespace
}  // namespace sp
