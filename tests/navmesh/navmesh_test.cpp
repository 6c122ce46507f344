/*
 * Bakes small scenes of boxes into navigation meshes and checks what path, snapping, reachability
 * and random-point queries answer on them. Most tests go through mustBuild, which reports a failed
 * bake, and then compare the results with geometry worked out by hand from the boxes. Paths are
 * checked with planarDistance, length and crossesRect, while Lcg supplies repeatable random
 * numbers for the scattered boxes and the sampling. The tests share no mutable state, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/navigation/bake/navmesh_bake.h"

namespace sp {
namespace {

// The navmesh sits within a cell height or so of the geometry and is quantised to
// 0.2 m cells, hence the tolerances.
constexpr float kHeightTol = 0.15f;
constexpr float kPlanarTol = 0.3f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A 20 m x 20 m floor whose top is y = 0.
NavBox floorBox() {
  return {{0, -0.5f, 0}, {10, 0.5f, 10}};
}

// A failed bake is recorded without ending the test, and the null mesh is returned, so callers
// have to assert on it before using it.
std::unique_ptr<NavMesh> mustBuild(std::vector<NavBox> boxes, const NavSettings& settings = {}) {
  std::string error;
  auto mesh = bakeNavMesh(boxes, settings, &error);
  EXPECT_NE(mesh, nullptr) << error;
  return mesh;
}

// Leaves out y, because the mesh may lie a little above or below the geometry while x and z are
// expected to match closely.
float planarDistance(glm::vec3 a, glm::vec3 b) {
  return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

float length(const std::vector<glm::vec3>& path) {
  float total = 0;
  // Starting at 1 makes an empty or one-point path 0 long.
  for (std::size_t i = 1; i < path.size(); ++i) total += glm::distance(path[i - 1], path[i]);
  return total;
}

// Whether segment ab, projected on x, z, touches the rectangle [lo, hi] (Liang-Barsky).
bool crossesRect(glm::vec3 a, glm::vec3 b, glm::vec2 lo, glm::vec2 hi) {
  // The segment is p + t * d with t from 0 to 1; each side of the rectangle then narrows the range
  // [t0, t1] that is inside.
  const glm::vec2 p(a.x, a.z), d = glm::vec2(b.x, b.z) - p;
  float t0 = 0, t1 = 1;
  for (int axis = 0; axis < 2; ++axis) {
    // q is how far the start lies inside a side, negative when outside, and r is how fast the
    // segment moves towards that side. From x = -5 to 5 against [-0.2, 0.2], the low side gives
    // -4.8 / -10 = 0.48 and the high side 5.2 / 10 = 0.52, so the segment is inside for t in 0.48
    // to 0.52.
    const float q[2] = {p[axis] - lo[axis], hi[axis] - p[axis]};
    const float r[2] = {-d[axis], d[axis]};
    for (int k = 0; k < 2; ++k) {
      // Parallel to this side: dividing would be by zero, and the segment is either wholly beyond
      // the side or not limited by it.
      if (r[k] == 0) {
        if (q[k] < 0) return false;
        continue;
      }
      const float t = q[k] / r[k];
      // A negative r means the segment is coming in across this side, so t is an entry and the
      // latest entry counts; otherwise it is an exit and the earliest counts.
      if (r[k] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
  }
  // Equality counts as touching, so a path that only grazes a corner is reported too.
  return t0 <= t1;
}

// Deterministic everywhere, unlike the standard distributions.
struct Lcg {
  std::uint32_t state;
  float operator()() {
    // Unsigned arithmetic wraps modulo 2^32 by definition, which gives the same sequence on any
    // platform.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still
    // below 1.
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
  }
};

TEST(NavMeshFlatFloor, PathIsStraightAndPointsSnapToTheFloor) {
  const auto mesh = mustBuild({floorBox()});
  ASSERT_NE(mesh, nullptr);
  EXPECT_GT(mesh->polygonCount(), 0);

  // Both ends float 0.3 m above the floor, so the path's heights show that they were snapped down.
  const glm::vec3 from{-8, 0.3f, -8}, to{8, 0.3f, 7};
  const auto path = mesh->findPath(from, to);
  // Two points are just the start and the end: open floor must add no corners.
  ASSERT_EQ(path.size(), 2u);
  EXPECT_LT(planarDistance(path.front(), from), 0.01f);
  EXPECT_LT(planarDistance(path.back(), to), 0.01f);
  for (const glm::vec3& p : path) EXPECT_NEAR(p.y, 0.0f, kHeightTol);
  EXPECT_TRUE(mesh->walkable(from, to));

  const auto snapped = mesh->closestPoint({3, 1.5f, 2});
  ASSERT_TRUE(snapped.has_value());
  EXPECT_FLOAT_EQ(snapped->x, 3.0f);
  EXPECT_FLOAT_EQ(snapped->z, 2.0f);
  EXPECT_NEAR(snapped->y, 0.0f, kHeightTol);
}

TEST(NavMeshFlatFloor, DebugTrianglesCoverTheErodedFloorFacingUp) {
  const auto mesh = mustBuild({floorBox()});
  ASSERT_NE(mesh, nullptr);
  const auto tris = mesh->debugTriangles();
  ASSERT_FALSE(tris.empty());
  ASSERT_EQ(tris.size() % 3, 0u);
  float area = 0;
  for (std::size_t i = 0; i < tris.size(); i += 3) {
    // The cross product's y is twice the triangle's area seen from above, and positive when the
    // triangle faces up, so one value serves both checks.
    const glm::vec3 n = glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]);
    EXPECT_GE(n.y, 0.0f) << "triangle " << i / 3;
    area += 0.5f * n.y;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(tris[i + k].y, 0.0f, kHeightTol);
  }
  // 20 x 20 shrunk by the agent radius (and a cell or so of ledge) on every side.
  EXPECT_GT(area, 18.4f * 18.4f);
  // The two bounds allow a border between 0.3 m and 0.8 m wide on a side: (20 - 19.4) / 2 and (20
  // - 18.4) / 2.
  EXPECT_LT(area, 19.4f * 19.4f);
}

// A wall across x = 0 with a 4 m gap at the +z end; its footprint is x in
// [-0.2, 0.2], z in [-10, 6], however it is described.
TEST(NavMeshWall, PathGoesAroundTheWallThroughTheGap) {
  struct Case {
    const char* name;
    NavBox wall;
  };
  // The second wall has its long side along local x, and the quarter turn lays that along z, so
  // the same rectangle serves for both checks.
  const Case cases[] = {
      {"axis aligned", {{0, 1.5f, -2}, {0.2f, 1.5f, 8}}},
      {"yawed a quarter turn", {{0, 1.5f, -2}, {8, 1.5f, 0.2f}, std::numbers::pi_v<float> / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mesh = mustBuild({floorBox(), c.wall});
    ASSERT_NE(mesh, nullptr);
    const glm::vec3 from{-5, 0, 0}, to{5, 0, 0};
    ASSERT_TRUE(crossesRect(from, to, {-0.2f, -10}, {0.2f, 6}));  // so the check below can fail
    const auto path = mesh->findPath(from, to);
    // More than two points means at least one corner, which any way round the wall needs.
    ASSERT_GT(path.size(), 2u);
    EXPECT_LT(planarDistance(path.front(), from), 0.01f);
    EXPECT_LT(planarDistance(path.back(), to), 0.01f);
    for (std::size_t i = 1; i < path.size(); ++i)
      EXPECT_FALSE(crossesRect(path[i - 1], path[i], {-0.2f, -10}, {0.2f, 6})) << "segment " << i;
    // Round the wall's end at z = 6: at least the two legs to it.
    EXPECT_GT(length(path), 2 * std::sqrt(5.0f * 5.0f + 6.0f * 6.0f));

    // The straight line runs into the wall although a path exists; walkable is about the direct
    // line. The two lines after it run beside the wall and through the gap at z = 8.
    EXPECT_FALSE(mesh->walkable(from, to));
    EXPECT_TRUE(mesh->walkable({-5, 0, -8}, {-5, 0, 8}));
    EXPECT_TRUE(mesh->walkable({-5, 0, 8}, {5, 0, 8}));
  }
}

TEST(NavMeshWall, YawTurnsBoxesLikeGlmAngleAxis) {
  // A 12 m wall through the origin: a point 4 m along its local +X is inside it,
  // the point mirrored by the opposite turn is open floor.
  for (const float yaw : {std::numbers::pi_v<float> / 4, -std::numbers::pi_v<float> / 3, 2.0f}) {
    SCOPED_TRACE(yaw);
    const auto mesh = mustBuild({floorBox(), {{0, 1.5f, 0}, {6, 1.5f, 0.2f}, yaw}});
    ASSERT_NE(mesh, nullptr);
    // For a yaw of pi / 4 this is about (2.8, 0, -2.8) and the mirrored point (2.8, 0, 2.8).
    // Turning boxes the wrong way would swap the two results. A quarter turn would be no use here,
    // since both points would then lie on the wall.
    const glm::vec3 along = glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::vec3(4, 0, 0);
    const glm::vec3 mirrored = glm::angleAxis(-yaw, glm::vec3(0, 1, 0)) * glm::vec3(4, 0, 0);
    EXPECT_FALSE(mesh->closestPoint(along, {0.3f, 1, 0.3f}).has_value());
    EXPECT_TRUE(mesh->closestPoint(mirrored, {0.3f, 1, 0.3f}).has_value());
  }
}

TEST(NavMeshStoreys, WalkableRequiresArrivingOnTheTargetsStorey) {
  // A deck 3 m up with room to walk beneath it and no way onto it.
  const auto mesh = mustBuild({floorBox(), {{5, 3, 0}, {3, 0.25f, 3}}});
  ASSERT_NE(mesh, nullptr);
  // underDeck and onDeck differ only in height, so an answer based on x and z alone would treat
  // them alike.
  const glm::vec3 onFloor{-5, 0, 0}, underDeck{5, 0, 0}, onDeck{5, 3.25f, 0};
  const auto deck = mesh->closestPoint(onDeck);
  ASSERT_TRUE(deck.has_value());
  EXPECT_NEAR(deck->y, 3.25f, kHeightTol);
  EXPECT_TRUE(mesh->walkable(onFloor, underDeck));
  EXPECT_FALSE(mesh->walkable(onFloor, onDeck));
  EXPECT_FALSE(mesh->walkable(onDeck, onFloor));
  // The deck cannot be reached, yet the path is not empty: it leads to a point still on the floor.
  const auto path = mesh->findPath(onFloor, onDeck);
  ASSERT_FALSE(path.empty());
  EXPECT_NEAR(path.back().y, 0.0f, kHeightTol);
}

TEST(NavMeshAgent, ClimbHeightAndRadiusDecideWhatIsReachable) {
  struct Case {
    const char* name;
    std::vector<NavBox> obstacle;
    glm::vec3 target;
    bool reachable;
  };
  // The box stands on y = 0 with its top at h and fills the half of the floor where x > 0, so the
  // target can't be reached around it.
  auto step = [](float h) { return NavBox{{5, h / 2, 0}, {5, h / 2, 10}}; };
  // A slab 0.2 m thick whose underside is at `clearance`, across the full depth of the floor, so
  // there is no way past it.
  auto ceiling = [](float clearance) { return NavBox{{0, clearance + 0.1f, 0}, {1, 0.1f, 10}}; };
  // A wall along x = 0 with a gap of `width` centred on z = 0.
  auto gap = [](float width) {
    // Half the length of either wall piece: a width of 2 gives 4.5, so the pieces cover z from -10
    // to -1 and from 1 to 10.
    const float half = (10 - width / 2) / 2;
    return std::vector<NavBox>{{{0, 1.5f, -10 + half}, {0.2f, 1.5f, half}}, {{0, 1.5f, 10 - half}, {0.2f, 1.5f, half}}};
  };
  const Case cases[] = {
      {"step below max climb", {step(0.25f)}, {5, 0.25f, 0}, true},
      {"step above max climb", {step(0.8f)}, {5, 0.8f, 0}, false},
      {"ceiling above the agent", {ceiling(2.4f)}, {5, 0, 0}, true},
      {"ceiling lower than the agent", {ceiling(1.2f)}, {5, 0, 0}, false},
      {"gap wider than the agent", gap(2.0f), {5, 0, 0}, true},
      {"gap narrower than the agent", gap(0.6f), {5, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<NavBox> boxes{floorBox()};
    boxes.insert(boxes.end(), c.obstacle.begin(), c.obstacle.end());
    const auto mesh = mustBuild(boxes);
    ASSERT_NE(mesh, nullptr);
    // The path's end is compared with the target as snapped to the mesh, since the mesh may differ
    // in height from the geometry.
    const auto target = mesh->closestPoint(c.target);
    ASSERT_TRUE(target.has_value());
    const auto path = mesh->findPath({-5, 0, 0}, c.target);
    ASSERT_FALSE(path.empty());
    // Paths come back for unreachable targets too, so reaching the target is judged by where the
    // path ends, not by whether there is one.
    EXPECT_EQ(glm::distance(path.back(), *target) < 0.05f, c.reachable);
  }
}

TEST(NavMeshOffMesh, PointsAwayFromTheMeshGiveNoPointAndNoPath) {
  // A 1 m pillar, 10 m tall: its top is too small to stand on after erosion.
  const auto mesh = mustBuild({floorBox(), {{5, 5, 5}, {0.5f, 5, 0.5f}}});
  ASSERT_NE(mesh, nullptr);
  struct Case {
    const char* name;
    glm::vec3 p;
  };
  const Case cases[] = {
      {"on top of the pillar", {5, 10, 5}}, {"beyond the floor's edge", {40, 0, 0}},
      {"far below the floor", {0, -20, 0}}, {"astronomically far", {1e30f, 0, -1e30f}},
      {"not a number", {kNaN, 0, 0}},       {"infinite", {0, kInf, 0}},
  };
  const glm::vec3 onFloor{-5, 0, -5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(mesh->closestPoint(c.p).has_value());
    EXPECT_TRUE(mesh->findPath(onFloor, c.p).empty());
    EXPECT_TRUE(mesh->findPath(c.p, onFloor).empty());
    EXPECT_FALSE(mesh->walkable(onFloor, c.p));
    EXPECT_FALSE(mesh->walkable(c.p, onFloor));
  }
  // Extents that are negative or not a number must find nothing, even around a point that is on
  // the mesh; infinite ones are a valid search without limits.
  EXPECT_FALSE(mesh->closestPoint(onFloor, {-1, 4, 2}).has_value());
  EXPECT_FALSE(mesh->closestPoint(onFloor, {2, kNaN, 2}).has_value());
  EXPECT_TRUE(mesh->closestPoint(onFloor, {kInf, kInf, kInf}).has_value());
}

TEST(NavMeshSolidBoxes, NothingIsWalkableInsideABox) {
  // A 6 x 6 x 5 block on the floor: only its roof and the floor around it are mesh.
  const auto mesh = mustBuild({floorBox(), {{0, 2.5f, 0}, {3, 2.5f, 3}}});
  ASSERT_NE(mesh, nullptr);
  // The floor box's top also runs under the block, so a mesh that ignored the block's inside would
  // have a point right here.
  EXPECT_FALSE(mesh->closestPoint({0, 0, 0}).has_value());
  // Extents of 4 m reach the floor beyond the block's sides at 3 m, but not its roof at y = 5.
  const auto outside = mesh->closestPoint({0, 0, 0}, {4, 4, 4});
  ASSERT_TRUE(outside.has_value());
  EXPECT_GE(std::max(std::fabs(outside->x), std::fabs(outside->z)), 3.2f);
  EXPECT_LE(std::max(std::fabs(outside->x), std::fabs(outside->z)), 4.0f);
  EXPECT_NEAR(outside->y, 0.0f, kHeightTol);
  const auto tris = mesh->debugTriangles();
  for (std::size_t i = 0; i < tris.size(); i += 3) {
    const glm::vec3 c = (tris[i] + tris[i + 1] + tris[i + 2]) / 3.0f;
    // The height limit leaves out the roof at y = 5, which is rightly part of the mesh.
    EXPECT_FALSE(c.y < 4 && std::fabs(c.x) < 3 && std::fabs(c.z) < 3) << "triangle " << i / 3;
  }
}

TEST(NavMeshPartial, UnreachableTargetOnTheMeshEndsAtTheClosestReachablePoint) {
  // A closed room (x 3.9..9.1, z -2.1..2.1) and a 5 m block (x -7..-3, z -6.5..-3.5),
  // both with walkable, cut-off surfaces inside or on top.
  const std::vector<NavBox> boxes{
      floorBox(),
      {{4, 1.5f, 0}, {0.1f, 1.5f, 2.1f}},
      {{9, 1.5f, 0}, {0.1f, 1.5f, 2.1f}},
      {{6.5f, 1.5f, -2}, {2.6f, 1.5f, 0.1f}},
      {{6.5f, 1.5f, 2}, {2.6f, 1.5f, 0.1f}},
      {{-5, 2.5f, -5}, {2, 2.5f, 1.5f}},
  };
  const auto mesh = mustBuild(boxes);
  ASSERT_NE(mesh, nullptr);
  struct Case {
    const char* name;
    glm::vec3 target;
    glm::vec3 closestReachable;  // outside the obstacle, shrunk by the agent radius
  };
  // The expected ends stand 0.4 m off the obstacle: 3.9 - 0.4 = 3.5 before the room's wall, and
  // -3.5 + 0.4 = -3.1 beside the block.
  const Case cases[] = {
      {"inside the room", {5, 0, 0}, {3.5f, 0, 0}},
      {"on the block", {-5, 5, -4.5f}, {-5, 0, -3.1f}},
  };
  const glm::vec3 from{-8, 0, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto onTarget = mesh->closestPoint(c.target);
    ASSERT_TRUE(onTarget.has_value());
    // Makes sure that the target has mesh of its own nearby; otherwise the case would test a point
    // off the mesh instead of one that is cut off.
    ASSERT_LT(glm::distance(*onTarget, c.target), 0.3f);

    const auto path = mesh->findPath(from, c.target);
    ASSERT_FALSE(path.empty());
    EXPECT_LT(planarDistance(path.front(), from), 0.01f);
    EXPECT_LT(planarDistance(path.back(), c.closestReachable), kPlanarTol);
    EXPECT_NEAR(path.back().y, c.closestReachable.y, kHeightTol);
  }
}

TEST(NavMeshDeterminism, SameInputGivesTheSameMeshAndPaths) {
  std::vector<NavBox> boxes{{{0, -0.5f, 0}, {25, 0.5f, 25}}};
  Lcg rand{42};
  for (int i = 0; i < 30; ++i) {
    // Braces matter: they evaluate the draws from left to right, whereas function arguments have
    // no fixed order. Centres stay within 18 m of the middle, which keeps the boxes clear of the
    // path ends at 24 m.
    const glm::vec3 center{rand() * 36 - 18, 0, rand() * 36 - 18};
    const glm::vec3 half{0.3f + rand() * 3, 0.5f + rand() * 2, 0.3f + rand() * 3};
    // Raising the centre by half the height stands the box on the floor's top at y = 0.
    boxes.push_back({center + glm::vec3(0, half.y, 0), half, rand() * 3.0f});
  }
  const auto a = mustBuild(boxes);
  const auto b = mustBuild(boxes);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->polygonCount(), b->polygonCount());
  // Exact equality of floats is intended, as the same input has to give identical vertices in the
  // same order.
  EXPECT_EQ(a->debugTriangles(), b->debugTriangles());
  const glm::vec3 ends[][2] = {{{-24, 0, -24}, {24, 0, 24}}, {{-24, 0, 24}, {24, 0, -24}}, {{0, 0, -24}, {0, 0, 24}}};
  for (const auto& e : ends) {
    const auto pa = a->findPath(e[0], e[1]);
    // Without this, two empty paths would pass as equal.
    EXPECT_GE(pa.size(), 2u);
    EXPECT_EQ(pa, b->findPath(e[0], e[1]));
  }
}

TEST(NavMeshBuild, BadInputIsRejectedWithAReason) {
  struct Case {
    const char* name;
    std::vector<NavBox> boxes;
    NavSettings settings;
    const char* expected;
  };
  auto withSettings = [](auto change) {
    NavSettings s;
    change(s);
    return s;
  };
  const NavBox ok = floorBox();
  // Box numbers in the messages count from 0, so two good boxes come before "box 2 "; the space
  // after the number keeps it from matching 20. The last case is a cube 0.6 m wide, which has no
  // room left to stand on.
  const Case cases[] = {
      {"no boxes", {}, {}, "no boxes"},
      {"zero extent", {ok, ok, {{0, 0, 0}, {1, 0, 1}}}, {}, "box 2 "},
      {"negative extent", {ok, {{0, 0, 0}, {1, 1, -1}}}, {}, "box 1 "},
      {"NaN center", {{{kNaN, 0, 0}, {1, 1, 1}}, ok}, {}, "box 0 "},
      {"NaN extent", {ok, {{0, 0, 0}, {1, kNaN, 1}}}, {}, "box 1 "},
      {"infinite yaw", {ok, {{0, 0, 0}, {1, 1, 1}, kInf}}, {}, "box 1 "},
      {"zero cell size", {ok}, withSettings([](NavSettings& s) { s.cellSize = 0; }), "cellSize"},
      {"too many vertices per polygon",
       {ok},
       withSettings([](NavSettings& s) { s.maxVertsPerPoly = 7; }),
       "maxVertsPerPoly"},
      {"slope of 90 degrees", {ok}, withSettings([](NavSettings& s) { s.agentMaxSlopeDeg = 90; }), "agentMaxSlopeDeg"},
      {"level too wide for one tile", {{{0, -0.5f, 0}, {50000, 0.5f, 50000}}}, {}, "too large"},
      {"level too tall", {ok, {{0, 500, 0}, {1, 500, 1}}}, {}, "tall"},
      {"nothing to stand on", {{{0, 0, 0}, {0.3f, 0.3f, 0.3f}}}, {}, "no walkable surface"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts out filled so that an error left untouched fails the search for the expected text.
    std::string error = "stale";
    EXPECT_EQ(bakeNavMesh(c.boxes, c.settings, &error), nullptr);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  // The error pointer is optional: a refusal with nowhere to put the reason must still return
  // null.
  EXPECT_EQ(bakeNavMesh({}, {}, nullptr), nullptr);
}

TEST(NavMeshRandomPoint, PointsLieOnTheMeshSpreadByAreaAndRepeatForASequence) {
  // A full-length wall at x = -5 splits the floor into a quarter and three quarters.
  const auto mesh = mustBuild({floorBox(), {{-5, 1.5f, 0}, {0.2f, 1.5f, 10}}});
  ASSERT_NE(mesh, nullptr);

  float leftArea = 0, totalArea = 0;
  const auto tris = mesh->debugTriangles();
  for (std::size_t i = 0; i < tris.size(); i += 3) {
    const float a = 0.5f * glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]).y;
    totalArea += a;
    // A sum of the three x values below -15 means a centroid left of x = -5, where the wall
    // stands.
    if (tris[i].x + tris[i + 1].x + tris[i + 2].x < -15) leftArea += a;
  }

  constexpr int kSamples = 4000;
  Lcg rand{7};
  std::vector<glm::vec3> points;
  int left = 0;
  for (int i = 0; i < kSamples; ++i) {
    // std::ref lets the calls advance this one generator; a copy would start from the same state
    // on each call and repeat the same point.
    const auto p = mesh->randomPoint(std::ref(rand));
    ASSERT_TRUE(p.has_value());
    // The tight search box makes this a test that the point is on the mesh, not merely near it.
    const auto snapped = mesh->closestPoint(*p, {0.1f, 0.5f, 0.1f});
    ASSERT_TRUE(snapped.has_value());
    ASSERT_LT(glm::distance(*snapped, *p), 0.01f) << "sample " << i;
    ASSERT_GT(std::fabs(p->x + 5), 0.2f) << "inside the wall, sample " << i;
    left += p->x < -5;
    points.push_back(*p);
  }
  // With a share of about a quarter, 4000 samples have a standard error near 0.007, so 0.03 leaves
  // room for chance but not for choosing polygons without regard to area.
  EXPECT_NEAR(static_cast<float>(left) / kSamples, leftArea / totalArea, 0.03f);

  Lcg again{7};
  // Replaying the seed must give the same points in order, which also requires that a call uses up
  // the same number of draws as before.
  for (const glm::vec3& p : points) EXPECT_EQ(mesh->randomPoint(std::ref(again)), p);
  Lcg other{8};
  EXPECT_NE(mesh->randomPoint(std::ref(other)), points.front());

  // Out-of-range numbers are clamped into [0, 1), never trusted as indices.
  for (const float r : {0.0f, 0.99999994f, 1.0f, 7.5f, -3.0f, kNaN}) {
    SCOPED_TRACE(r);
    // The generator returns the same r on every draw; 0.99999994 is the largest float below 1.
    const auto p = mesh->randomPoint([r] { return r; });
    ASSERT_TRUE(p.has_value());
    EXPECT_TRUE(mesh->closestPoint(*p, {0.1f, 0.5f, 0.1f}).has_value());
  }
  // An empty function has no numbers to give, so there must be no point rather than a call through
  // it.
  EXPECT_FALSE(mesh->randomPoint({}).has_value());
}

}  // namespace
}  // namespace sp
