// Picture names to looks: fixed, told apart, a few recognised by prefix.
#include "render/picture.h"

#include <gtest/gtest.h>

namespace sp {
namespace {

TEST(Pictures, RecognisedPrefixes) {
  const std::pair<const char*, PictureKind> cases[] = {
      {"", PictureKind::Plain},
      {"icon_lock", PictureKind::Lock},
      {"icon_lock_small", PictureKind::Lock},
      {"Icon_Lock", PictureKind::Lock},
      {"coin", PictureKind::Coin},
      {"coins_pile", PictureKind::Coin},
      {"crosshair_red", PictureKind::Crosshair},
      {"circle", PictureKind::Disc},
      {"dot", PictureKind::Disc},
      {"vignette_hurt", PictureKind::Vignette},
      {"icon_shop", PictureKind::Hashed},
      {"lock", PictureKind::Hashed},  // the prefix is icon_lock, not lock
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(pictureLook(name).kind, kind) << name;
}

TEST(Pictures, HashedColoursAreStableAndTellNamesApart) {
  EXPECT_EQ(nameHash(""), 2166136261u);  // FNV-1a's offset basis
  EXPECT_EQ(nameHash("a"), 0xE40C292Cu);
  EXPECT_EQ(hashedColor("weapon_ak"), hashedColor("weapon_ak"));
  EXPECT_NE(hashedColor("weapon_ak"), hashedColor("weapon_m4"));
  const Color c = hashedColor("panel_bg");
  for (float v : {c.r, c.g, c.b}) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
  EXPECT_EQ(c.a, 1.0f);
  // Its gradient: lighter at the top than at the bottom.
  const PictureLook look = pictureLook("panel_bg");
  EXPECT_GT(look.top.r + look.top.g + look.top.b, look.bottom.r + look.bottom.g + look.bottom.b);
}

}  // namespace
}  // namespace sp
