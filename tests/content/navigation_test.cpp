// Each mode's map on the navigation mesh: everyone stands on it, every spawn point
// and every level's objects can be walked to from that level's start, and the
// outer wall leaves no way off the edge. Our queries give Detour's answers on it, and
// the build's bake of it is current.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "engine/navigation/bake/detour_reference.h"
#include "engine/navigation/bake/navmesh_bake.h"
#include "engine/navigation/navmesh_file.h"
#include "game/content/map_nav.h"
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
    std::string error;
    mesh_ = bakeNavMesh(navBoxes(mode().map), mapNavSettings(), &error);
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

// Deterministic everywhere, unlike the standard distributions.
struct Lcg {
  std::uint32_t state;
  float operator()() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
  }
};

float length(const std::vector<Vec3>& path) {
  float total = 0;
  for (std::size_t i = 1; i < path.size(); ++i) total += glm::distance(path[i - 1], path[i]);
  return total;
}

TEST_P(MapNavigation, QueriesGiveDetoursAnswers) {
  std::string error;
  const auto detour = DetourReference::create(mesh_->data(), &error);
  ASSERT_NE(detour, nullptr) << error;
  const glm::vec3 lo = mesh_->data().boundsMin, hi = mesh_->data().boundsMax;
  Lcg rand{static_cast<std::uint32_t>(GetParam())};
  // Half on the mesh, half anywhere over the map up to a roof's height, so that some
  // miss the mesh and some pairs cannot reach each other.
  auto point = [&](int i) {
    if (i % 2 == 0) return *mesh_->randomPoint(std::ref(rand));
    const float x = rand(), y = rand(), z = rand();
    return Vec3{lo.x + (hi.x - lo.x) * x, y * 8.0f, lo.z + (hi.z - lo.z) * z};
  };
  constexpr int kPairs = 400;
  int paths = 0, partial = 0, walkable = 0, ties = 0;
  for (int i = 0; i < kPairs; ++i) {
    const Vec3 a = point(i), b = point(i + 1);
    SCOPED_TRACE(str(a) + " to " + str(b));
    const auto ours = mesh_->closestPoint(b), theirs = detour->closestPoint(b);
    ASSERT_EQ(ours.has_value(), theirs.has_value());
    if (ours) {
      EXPECT_LT(glm::distance(*ours, *theirs), 0.03f);
    }

    const auto path = mesh_->findPath(a, b), reference = detour->findPath(a, b);
    ASSERT_EQ(path.empty(), reference.empty());
    if (!path.empty()) {
      ++paths;
      partial += ours && glm::distance(reference.back(), *theirs) > 0.05f;
      EXPECT_LT(glm::distance(path.front(), reference.front()), 0.03f);
      // An unreachable target may have several reachable points about as close to it
      // (corners of a step, one on each side of it): ours must be no farther.
      if (glm::distance(path.back(), reference.back()) >= 0.03f) {
        ASSERT_TRUE(ours);
        EXPECT_LE(glm::distance(path.back(), *ours), glm::distance(reference.back(), *theirs) + 0.01f)
            << "ours ends farther from the target: " << str(path.back()) << " against " << str(reference.back());
        ++ties;
      } else {
        EXPECT_NEAR(length(path), length(reference), std::max(0.2f, 0.02f * length(reference)));
      }
    }
    const bool straight = mesh_->walkable(a, b);
    EXPECT_EQ(straight, detour->walkable(a, b));
    walkable += straight;
  }
  // The sample covers every kind of answer.
  EXPECT_GT(paths, kPairs / 4);
  EXPECT_GT(partial, 0);
  EXPECT_GT(walkable, 0);
  EXPECT_LE(ties, kPairs / 100);

  Lcg ourDraws{9}, theirDraws{9};
  for (int i = 0; i < 200; ++i) {
    const auto p = mesh_->randomPoint(std::ref(ourDraws)), q = detour->randomPoint(std::ref(theirDraws));
    ASSERT_TRUE(p && q);
    EXPECT_LT(glm::distance(*p, *q), 0.01f) << "draw " << i;
  }
}

// Area of triangle abc (on x, z) between x0 and x1: the triangle clipped to the strip.
float areaInStrip(const Vec3* tri, float x0, float x1) {
  std::vector<glm::vec2> poly{{tri[0].x, tri[0].z}, {tri[1].x, tri[1].z}, {tri[2].x, tri[2].z}};
  for (const auto& [edge, keepBelow] : {std::pair{x0, false}, std::pair{x1, true}}) {
    std::vector<glm::vec2> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const glm::vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
      const bool ain = keepBelow ? a.x <= edge : a.x >= edge, bin = keepBelow ? b.x <= edge : b.x >= edge;
      if (ain) out.push_back(a);
      if (ain != bin) out.push_back(a + (b - a) * ((edge - a.x) / (b.x - a.x)));
    }
    poly = std::move(out);
  }
  float twice = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const glm::vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

TEST_P(MapNavigation, RandomPointsLieOnTheMeshSpreadByArea) {
  constexpr int kStrips = 16, kSamples = 8000;
  const float lo = mesh_->data().boundsMin.x, width = (mesh_->data().boundsMax.x - lo) / kStrips;
  std::vector<double> expected(kStrips, 0.0), seen(kStrips, 0.0);
  const auto tris = mesh_->debugTriangles();
  for (std::size_t i = 0; i < tris.size(); i += 3)
    for (int s = 0; s < kStrips; ++s) expected[s] += areaInStrip(&tris[i], lo + width * s, lo + width * (s + 1));
  double total = 0;
  for (double e : expected) total += e;
  Lcg rand{3};
  for (int i = 0; i < kSamples; ++i) {
    const auto p = mesh_->randomPoint(std::ref(rand));
    ASSERT_TRUE(p.has_value());
    const auto q = mesh_->closestPoint(*p, {0.1f, 0.5f, 0.1f});
    ASSERT_TRUE(q && glm::distance(*q, *p) < 0.01f) << "sample " << i << " at " << str(*p) << " is off the mesh";
    seen[std::clamp(static_cast<int>((p->x - lo) / width), 0, kStrips - 1)] += 1;
  }
  // Chi-square over 16 strips: 15 degrees of freedom, 37.7 is p = 0.001.
  double chi2 = 0;
  for (int s = 0; s < kStrips; ++s) {
    const double e = expected[s] / total * kSamples;
    if (e > 0) chi2 += (seen[s] - e) * (seen[s] - e) / e;
  }
  EXPECT_LT(chi2, 37.7);
}

// The bake the build made (build/<preset>/data/nav/) is of the map as it is now, and
// a bake made now gives the same bytes.
TEST_P(MapNavigation, TheBuildsBakeIsCurrentAndTheBakeDeterministic) {
  std::string error;
  const auto built =
      readNavMeshFile(navBakeDir() / std::filesystem::path(modeFileName(GetParam())).replace_extension(".nav"), &error);
  ASSERT_TRUE(built) << error;
  const auto now = bakeNavMeshData(navBoxes(mode().map), mapNavSettings(), &error);
  ASSERT_TRUE(now) << error;
  EXPECT_EQ(encodeNavMesh(*built), encodeNavMesh(*now));
  EXPECT_EQ(encodeNavMesh(*now), encodeNavMesh(mesh_->data()));
}

INSTANTIATE_TEST_SUITE_P(Modes, MapNavigation, ::testing::Values(kModeShooting, kModeZombies, kModeBomb),
                         [](const ::testing::TestParamInfo<int>& p) { return std::string(modeName(p.param)); });

}  // namespace
}  // namespace sp::content
