// The surfaces' generated textures: each tiles without a seam, carries a pattern of its
// own, averages to the lightness a Visual's colour is tinted around, and is the same
// picture every time.
#include "render/materials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace sp {
namespace {

constexpr int kSize = 128;

float lightness(const std::vector<std::uint8_t>& t, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
  return (t[i] + t[i + 1] + t[i + 2]) / (3 * 255.0f);
}

// The mean step in lightness from each texel to its right neighbour, across the
// texture's inside or across its wrap from the last column to the first.
float meanStep(const std::vector<std::uint8_t>& t, bool acrossWrap) {
  float sum = 0;
  int n = 0;
  for (int y = 0; y < kSize; ++y) {
    if (acrossWrap) {
      sum += std::fabs(lightness(t, kSize - 1, y) - lightness(t, 0, y));
      ++n;
    } else {
      for (int x = 0; x + 1 < kSize; ++x) {
        sum += std::fabs(lightness(t, x, y) - lightness(t, x + 1, y));
        ++n;
      }
    }
  }
  return sum / static_cast<float>(n);
}

TEST(MaterialTextures, TileWithoutSeamsAroundTheirMeanWithAPatternOfTheirOwn) {
  for (int m = 1; m < kMaterialCount; ++m) {
    const auto material = static_cast<Material>(m);
    SCOPED_TRACE(std::string(materialName(material)));
    const std::vector<std::uint8_t> t = materialTexture(material, kSize);
    ASSERT_EQ(t.size(), std::size_t{kSize} * kSize * 4);
    EXPECT_EQ(t, materialTexture(material, kSize)) << "not the same picture twice";
    float sum = 0, squares = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float l = lightness(t, x, y);
        sum += l;
        squares += l * l;
      }
    const float n = kSize * kSize, mean = sum / n, spread = std::sqrt(std::max(0.0f, squares / n - mean * mean));
    EXPECT_NEAR(mean, kMaterialMean, 0.03f);
    EXPECT_GT(spread, 0.02f) << "a flat face";
    // A seam would make the step across the wrap far larger than the steps inside.
    EXPECT_LT(meanStep(t, true), meanStep(t, false) * 3 + 0.02f);
  }
  const std::vector<std::uint8_t> plain = materialTexture(Material::Plain, 4);
  for (const std::uint8_t c : plain) EXPECT_EQ(c, 255) << "plain is untextured: white";
}

TEST(MaterialTextures, EachMaterialLooksUnlikeTheOthers) {
  std::vector<std::vector<std::uint8_t>> all;
  for (int m = 1; m < kMaterialCount; ++m) all.push_back(materialTexture(static_cast<Material>(m), kSize));
  for (std::size_t a = 0; a < all.size(); ++a)
    for (std::size_t b = a + 1; b < all.size(); ++b) {
      float diff = 0;
      for (std::size_t i = 0; i < all[a].size(); ++i)
        diff += static_cast<float>(std::abs(all[a][i] - all[b][i])) / 255.0f;
      EXPECT_GT(diff / static_cast<float>(all[a].size()), 0.02f)
          << materialName(static_cast<Material>(a + 1)) << " and " << materialName(static_cast<Material>(b + 1));
    }
}

}  // namespace
}  // namespace sp
