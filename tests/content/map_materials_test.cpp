// What the boxes of a map are made of, and which of them are solid: each kind's own
// material when the box names none, the named one when it does, and detail that is
// drawn only (it neither blocks a start nor reaches the navigation mesh).
#include <gtest/gtest.h>

#include <string>

#include "core/numbering.h"
#include "game/content/map_nav.h"
#include "game/content/mode_content.h"
#include "tests/support/param_name.h"

namespace sp::content {
namespace {

// A floor, then the box under test, one spawn point and every level starting at the origin.
std::string modeWith(const std::string& box) {
  std::string s =
      "[map]\nboxes = [\n"
      "  { kind = \"floor\", center = [0, -0.25, 0], size = [40, 0.5, 40], color = \"#808080\" },\n"
      "  " +
      box +
      ",\n]\n"
      "[pool]\nspawn_points = [{ at = [-10, 0, -10] }]\n";
  for (int i = 0; i < levelCount(kModeShooting); ++i) s += "[[level]]\nstart = [0, 0, 0]\nenemies = 1\n";
  return s;
}

struct MaterialCase {
  const char* what;
  std::string box;
  Material material;
  bool solid;
};

std::ostream& operator<<(std::ostream& os, const MaterialCase& c) {
  return os << c.what;
}

const std::string kAway = "center = [10, 1, 10], size = [2, 2, 2], color = \"#404040\"";
// Over the start at the origin: only a box that is not solid may stand there.
const std::string kOverStart = "center = [0, 1, 0], size = [2, 2, 2], color = \"#404040\"";

const MaterialCase kCases[] = {
    {"a floor is concrete", "{ kind = \"floor\", " + kAway + " }", Material::Concrete, true},
    {"a wall is concrete", "{ kind = \"wall\", " + kAway + " }", Material::Concrete, true},
    {"a building is plaster", "{ kind = \"building\", " + kAway + " }", Material::Plaster, true},
    {"cover is concrete", "{ kind = \"cover\", " + kAway + " }", Material::Concrete, true},
    {"a crate is crate", "{ kind = \"crate\", " + kAway + " }", Material::Crate, true},
    {"a roof is metal", "{ kind = \"roof\", " + kAway + " }", Material::Metal, true},
    {"detail is concrete", "{ kind = \"detail\", " + kAway + " }", Material::Concrete, false},
    {"a named material wins", "{ kind = \"wall\", " + kAway + ", material = \"brick\" }", Material::Brick, true},
    {"a crate of metal", "{ kind = \"crate\", " + kAway + ", material = \"metal\" }", Material::Metal, true},
    {"plain by name", "{ kind = \"roof\", " + kAway + ", material = \"plain\" }", Material::Plain, true},
    {"detail over a start", "{ kind = \"detail\", " + kOverStart + ", material = \"wood\" }", Material::Wood, false},
};

class MapMaterial : public ::testing::TestWithParam<MaterialCase> {};

TEST_P(MapMaterial, IsTheKindsOrTheNamedOne) {
  const MaterialCase& c = GetParam();
  const auto loaded = parseMode(modeWith(c.box), "test.toml", kModeShooting);
  ASSERT_TRUE(loaded.ok()) << describe(loaded.errors);
  const MapData& map = loaded.data->map;
  ASSERT_EQ(map.boxes.size(), 2u);
  EXPECT_EQ(map.boxes[1].material, c.material);
  EXPECT_EQ(map.boxes[1].solid(), c.solid);
  EXPECT_EQ(navBoxes(map).size(), c.solid ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, MapMaterial, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return testing_support::namePart(row.param.what); });

}  // namespace
}  // namespace sp::content
