// Each mode's map on the navigation mesh: everyone stands on it, every spawn point
// and every level's objects can be walked to from that level's start, and the
// outer wall leaves no way off the edge.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/navigation/bake/navmesh_bake.h"
#include "tests/content/shipped.h"

namespace sp::content {
namespace {

using test::modeName;
using test::shipped;

std::string str(Vec3 p) {
  std::ostringstream os;
  os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return os.str();
}

float planar(Vec3 a, Vec3 b) {
  return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

class MapNavigation : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_EQ(shipped().errors, "");
    std::vector<NavBox> boxes;
    for (const Box& b : mode().map.boxes) boxes.push_back({b.center, b.size * 0.5f, glm::radians(b.yawDegrees)});
    std::string error;
    mesh_ = bakeNavMesh(boxes, NavSettings{}, &error);
    ASSERT_NE(mesh_, nullptr) << error;
  }

  const ModeContent& mode() const { return shipped().mode(GetParam()); }

  // Within a step of the mesh, not merely near it.
  bool onMesh(Vec3 p) const {
    const auto q = mesh_->closestPoint(p, {0.5f, 0.6f, 0.5f});
    return q && planar(*q, p) < 0.3f;
  }

  bool reaches(Vec3 from, Vec3 to) const {
    const auto path = mesh_->findPath(from, to);
    return !path.empty() && planar(path.back(), to) < 0.5f;
  }

  std::unique_ptr<NavMesh> mesh_;
};

TEST_P(MapNavigation, StartsAndSpawnPointsLieOnTheMesh) {
  for (std::size_t i = 0; i < mode().levels.size(); ++i)
    EXPECT_TRUE(onMesh(mode().levels[i].player.position))
        << modeName(GetParam()) << " level index " << i << " starts off the mesh at "
        << str(mode().levels[i].player.position);
  for (std::size_t i = 0; i < mode().spawnLocation.size(); ++i)
    EXPECT_TRUE(onMesh(mode().spawnLocation[i].position))
        << modeName(GetParam()) << " spawn point " << i << " is off the mesh at "
        << str(mode().spawnLocation[i].position);
}

TEST_P(MapNavigation, EverySpawnPointCanBeReachedFromEveryStart) {
  std::map<std::vector<float>, std::vector<std::size_t>> levelsByStart;
  for (std::size_t i = 0; i < mode().levels.size(); ++i) {
    const Vec3 p = mode().levels[i].player.position;
    levelsByStart[{p.x, p.y, p.z}].push_back(i);
  }
  for (const auto& [key, levels] : levelsByStart) {
    const Vec3 start{key[0], key[1], key[2]};
    for (std::size_t s = 0; s < mode().spawnLocation.size(); ++s) {
      const Vec3 spawn = mode().spawnLocation[s].position;
      EXPECT_TRUE(reaches(start, spawn)) << modeName(GetParam()) << ": spawn point " << s << " " << str(spawn)
                                         << " cannot be reached from the start " << str(start) << " of level index "
                                         << levels.front();
    }
  }
}

TEST_P(MapNavigation, EachLevelsBombsPickupsAndDroneRouteCanBeReached) {
  for (std::size_t i = 0; i < mode().levels.size(); ++i) {
    const LevelEntry& level = mode().levels[i];
    std::vector<std::pair<std::string, Vec3>> targets;
    for (const Vec3& b : level.bombs) targets.emplace_back("bomb", b);
    for (const Pickup& p : level.pickups) targets.emplace_back("pickup", p.position);
    if (level.drone) {
      targets.emplace_back("drone start", level.drone->start);
      EXPECT_TRUE(reaches(level.drone->start, level.drone->destination))
          << modeName(GetParam()) << " level index " << i << ": the drone cannot fly its route";
    }
    for (const auto& [what, p] : targets)
      EXPECT_TRUE(reaches(level.player.position, p)) << modeName(GetParam()) << " level index " << i << ": the " << what
                                                     << " at " << str(p) << " cannot be reached from the start";
  }
}

// A point just inside the map's edge is inside the outer wall; if the mesh
// reaches it from a start, there is a gap to walk off through.
TEST_P(MapNavigation, TheOuterWallIsClosed) {
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (const Box& b : mode().map.boxes) {
    if (b.kind != BoxKind::Floor) continue;
    minX = std::min(minX, b.center.x - b.size.x / 2), maxX = std::max(maxX, b.center.x + b.size.x / 2);
    minZ = std::min(minZ, b.center.z - b.size.z / 2), maxZ = std::max(maxZ, b.center.z + b.size.z / 2);
  }
  // Every metre along each side, 0.7 m in: inside a 1 m wall, beyond the mesh's
  // reach when the wall is there, on the mesh when it is not.
  constexpr float kInset = 0.7f;
  std::vector<Vec3> ring;
  const int alongX = static_cast<int>(maxX - minX - 2 * kInset), alongZ = static_cast<int>(maxZ - minZ - 2 * kInset);
  for (int i = 0; i <= alongX; ++i) {
    const float x = minX + kInset + static_cast<float>(i);
    ring.push_back({x, 0, minZ + kInset});
    ring.push_back({x, 0, maxZ - kInset});
  }
  for (int i = 0; i <= alongZ; ++i) {
    const float z = minZ + kInset + static_cast<float>(i);
    ring.push_back({minX + kInset, 0, z});
    ring.push_back({maxX - kInset, 0, z});
  }
  const Vec3 start = mode().levels.front().player.position;
  for (const Vec3& p : ring) {
    const auto q = mesh_->closestPoint(p, {0.3f, 1.0f, 0.3f});
    EXPECT_FALSE(q && reaches(start, *q)) << modeName(GetParam()) << ": the edge at " << str(p) << " is open";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, MapNavigation, ::testing::Values(kModeShooting, kModeZombies, kModeBomb),
                         [](const ::testing::TestParamInfo<int>& p) { return std::string(modeName(p.param)); });

}  // namespace
}  // namespace sp::content
