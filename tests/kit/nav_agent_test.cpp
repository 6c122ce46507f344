// The navigation agent on a mesh built from the level's boxes.
#include "engine/nav_agent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_fixture.h"

namespace sp::kit::test {
namespace {

// Bakes a navigation mesh from a few boxes and checks how agents cross it: round a wall, at their
// speed in game time, and clear of one another. The walking cases share one order: boxes first,
// then bakeNavMesh, then the agent, one frame, setDestination and further frames. The crowd cases
// reuse these helpers and keep pointers to their walkers, so that distances between pairs can be
// measured while the engine runs.
class Navigation : public KitWorld {
 protected:
  // A 20 x 20 floor with a wall across the middle, open at both ends.
  void wallLevel() {
    floor(20);
    // The wall covers x from -7 to 7 on a floor that reaches 10 either way, which leaves a gap 3 m
    // wide at both ends.
    box("Wall", {0, 1, 0}, {14, 2, 1});
  }
  NavAgent& agentAt(Vec3 feet) {
    Object& o = scene().createObject("Walker");
    o.transform().setPosition(feet);
    auto& agent = o.add<NavAgent>();
    agent.speed = 4;
    return agent;
  }
  // Repeats the footprint of the box in wallLevel, so the two have to change together. A point
  // exactly on a face counts as outside.
  static bool insideWall(Vec3 p) { return p.x > -7 && p.x < 7 && p.z > -0.5f && p.z < 0.5f; }
};

TEST_F(Navigation, TheMeshIsBuiltFromTheStaticSolidBoxesOnly) {
  wallLevel();
  box("Trigger", {5, 1, 5}, {2, 2, 2}).get<BoxCollider>()->isTrigger = true;
  box("Crate", {-5, 0.5f, 5}, {1, 1, 1}).get<BoxCollider>()->movable = true;
  // An inactive box is listed when levelBoxes gets true and left out when it gets false; the
  // trigger and the movable crate are in neither list.
  box("Hidden", {5, 0.5f, -5}, {1, 1, 1}).setActive(false);
  Object& turned = box("Turned", {-5, 0.5f, -5}, {2, 1, 1});
  turned.transform().setRotation(yawPitch(90));
  EXPECT_EQ(levelBoxes(scene(), true).size(), 4u);  // floor, wall, hidden, turned
  EXPECT_EQ(levelBoxes(scene(), false).size(), 3u);
  const auto boxes = levelBoxes(scene(), false);
  // The turned box was created last and is expected last in the list. Either sign of the quarter
  // turn describes the same box, hence the fabs.
  EXPECT_NEAR(std::fabs(boxes.back().yawRadians), glm::radians(90.0f), 1e-4f);
  bakeNavMesh();
  ASSERT_NE(scene().navMesh, nullptr);
  EXPECT_FALSE(scene().navMesh->walkable({-3, 0, -3}, {-3, 0, 3}));  // through the wall
}

TEST_F(Navigation, AnEmptyLevelGivesNoMeshAndAnError) {
  std::string error;
  EXPECT_FALSE(buildNavMesh(scene(), {}, &error));
  EXPECT_EQ(scene().navMesh, nullptr);
  EXPECT_NE(error.find("0 boxes"), std::string::npos) << error;
  EXPECT_TRUE(engine.log().contains("Navigation mesh", LogLevel::Error));
}

TEST_F(Navigation, TheAgentWalksAroundTheWallToItsDestination) {
  wallLevel();
  bakeNavMesh();
  NavAgent& agent = agentAt({0, 0, -5});
  frames(1);
  ASSERT_TRUE(agent.setDestination({0, 0, 5}));
  EXPECT_TRUE(agent.hasPath());
  const float planned = agent.remainingDistance();
  // Even a path that hugs the wall's corners at x = 7 takes about 8.3 + 1 + 8.3 = 17.6 m.
  EXPECT_GT(planned, 16.0f);  // straight through would be 10
  float last = planned;
  int frame = 0;
  // Gives up after 20 s, so that an agent that never arrives fails the checks below instead of
  // hanging the test. On arrival the count is not raised again, so it equals the frames walked.
  while (agent.hasPath() && frame++ < 60 * 20) {
    frames(1);
    const Vec3 p = agent.transform().position();
    ASSERT_FALSE(insideWall(p)) << "frame " << frame << " at " << p.x << ", " << p.z;
    EXPECT_LE(agent.remainingDistance(), last + 1e-3f);
    last = agent.remainingDistance();
  }
  const Vec3 p = agent.transform().position();
  EXPECT_NEAR(p.x, 0, 0.3f);
  EXPECT_NEAR(p.z, 5, 0.3f);
  EXPECT_NEAR(p.y, 0, 0.2f);
  EXPECT_EQ(agent.remainingDistance(), 0.0f);
  EXPECT_NEAR(frame / 60.0, planned / agent.speed, 0.1);  // at its speed, in game time
}

TEST_F(Navigation, StoppingHoldsTheAgentAndResumingCarriesOn) {
  wallLevel();
  bakeNavMesh();
  NavAgent& agent = agentAt({-8, 0, -5});
  frames(1);
  ASSERT_TRUE(agent.setDestination({8, 0, -5}));
  seconds(1);
  const Vec3 held = agent.transform().position();
  // One second at 4 m/s from x = -8; the line z = -5 runs clear of the wall.
  EXPECT_NEAR(held.x, -4, 0.2f);
  agent.stop();
  EXPECT_TRUE(agent.isStopped);
  seconds(2);
  EXPECT_EQ(agent.transform().position(), held);
  // Stopping keeps the path, which is why resume needs no new destination.
  EXPECT_TRUE(agent.hasPath());
  agent.resume();
  seconds(1);
  EXPECT_NEAR(agent.transform().position().x, 0, 0.2f);
  seconds(3);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_NEAR(agent.transform().position().x, 8, 0.3f);
}

TEST_F(Navigation, TheHookBeforeEachStepDecidesThatStepAndMayReplaceItself) {
  floor(20);
  bakeNavMesh();
  NavAgent& agent = agentAt({0, 0, -5});
  frames(1);
  ASSERT_TRUE(agent.setDestination({0, 0, 5}));
  const std::string first(64, 'a');  // on the heap: a hook freed while it runs shows
  std::vector<std::string> calls;
  // The hook overwrites the very function object that is running and then still uses its captures,
  // so the agent has to keep the old callable alive until it returns.
  agent.beforeStep = [&agent, &calls, first] {
    agent.beforeStep = [&calls] { calls.push_back("second"); };
    calls.push_back(first);
    agent.stop();
  };
  const Vec3 start = agent.transform().position();
  frames(2);
  // The second frame calls the replacement although the agent is stopped by then: the hook runs
  // for a held agent too.
  EXPECT_EQ(calls, (std::vector<std::string>{first, "second"}));
  EXPECT_EQ(agent.transform().position(), start) << "stopped before its first step";
}

TEST_F(Navigation, TheAgentStopsShortByItsStoppingDistanceAndFollowsTheTimeScale) {
  floor(20);
  bakeNavMesh();
  NavAgent& agent = agentAt({-5, 0, 0});
  agent.stoppingDistance = 2;
  frames(1);
  ASSERT_TRUE(agent.setDestination({5, 0, 0}));
  // At scale 0 frames still run but game time stands still, so the agent must not creep.
  engine.time().setTimeScale(0);
  seconds(1);
  EXPECT_NEAR(agent.transform().position().x, -5, 1e-4f);
  engine.time().setTimeScale(0.5f);
  seconds(2);
  EXPECT_NEAR(agent.transform().position().x, -1, 0.2f);  // 4 m/s for 1 s of game time
  engine.time().setTimeScale(1);
  seconds(3);
  // From x = -1 the stopping point at 5 - 2 = 3 is one second away; the two seconds left over
  // would show an overshoot.
  EXPECT_NEAR(agent.transform().position().x, 3, 0.1f);
  EXPECT_FALSE(agent.hasPath());
}

TEST_F(Navigation, WithoutAMeshTheAgentStaysAndSaysSoOnce) {
  floor(20);
  NavAgent& agent = agentAt({0, 0, 0});
  frames(1);
  EXPECT_FALSE(agent.setDestination({5, 0, 5}));
  // Asked twice on purpose: a message logged per call would make the count below 2.
  EXPECT_FALSE(agent.setDestination({5, 0, 5}));
  seconds(1);
  EXPECT_EQ(agent.transform().position(), Vec3(0, 0, 0));
  int lines = 0;
  for (const LogEntry& e : engine.log().entries()) lines += e.text.find("no navigation mesh") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

// Agents that keep apart: a crowd of walkers, each 0.35 m round.
class Crowd : public Navigation {
 protected:
  static constexpr float kRadius = 0.35f;
  // Not owned: the agents belong to objects in the scene, which must outlive their use here.
  std::vector<NavAgent*> walkers;

  NavAgent& walker(Vec3 feet) {
    NavAgent& a = agentAt(feet);
    a.radius = kRadius;
    a.speed = 3;
    walkers.push_back(&a);
    return a;
  }
  static float flat(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }
  // Compares each pair once. With fewer than two walkers it returns the large start value, which
  // passes a lower bound.
  float closestPair() const {
    float closest = 1e9f;
    for (std::size_t i = 0; i < walkers.size(); ++i)
      for (std::size_t j = i + 1; j < walkers.size(); ++j)
        closest = std::min(closest, flat(walkers[i]->transform().position(), walkers[j]->transform().position()));
    return closest;
  }
};

struct CrowdCase {
  const char* name;
  std::vector<Vec3> starts;
  std::vector<Vec3> goals;  // one for all, or one each
  float settleSeconds;      // before which overlaps may remain from the start
};

class CrowdWalks : public Crowd, public ::testing::WithParamInterface<CrowdCase> {};

TEST_P(CrowdWalks, KeepApartOnTheWayAndWhereTheyStop) {
  const CrowdCase& c = GetParam();
  floor(30);
  bakeNavMesh();
  for (Vec3 p : c.starts) walker(p);
  frames(1);
  // A single goal serves all walkers because the index is clamped to the last goal. The list must
  // not be empty, or size() - 1 would wrap round.
  for (std::size_t i = 0; i < walkers.size(); ++i)
    ASSERT_TRUE(walkers[i]->setDestination(c.goals[std::min(i, c.goals.size() - 1)]));
  float closest = 1e9f;
  for (int f = 0; f < 60 * 8; ++f) {
    frames(1);
    // With settleSeconds at 0.5 the measuring starts at frame 30, which gives walkers that start
    // on one spot time to separate.
    if (f >= c.settleSeconds * 60) closest = std::min(closest, closestPair());
  }
  // Pressed together at a shared goal they may give a little; never through each other.
  EXPECT_GE(closest, 2 * kRadius * 0.8f);
  EXPECT_GE(closestPair(), 2 * kRadius * 0.85f);
  for (const NavAgent* a : walkers) {
    const Vec3 p = a->transform().position();
    // The floor ends at 15, so nobody may be pushed to within 0.3 m of its edge.
    EXPECT_LT(std::fabs(p.x), 14.7f);
    EXPECT_LT(std::fabs(p.z), 14.7f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kit, CrowdWalks,
    ::testing::Values(CrowdCase{"AllOnOneSpot", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}}, 0.5f},
                      CrowdCase{"SixToOneGoal",
                                {{-6, 0, -6}, {-4, 0, -6}, {-2, 0, -6}, {2, 0, -6}, {4, 0, -6}, {6, 0, -6}},
                                {{0, 0, 6}},
                                0},
                      CrowdCase{"HeadOnAlongOneLine", {{-6, 0, 0}, {6, 0, 0}}, {{6, 0, 0}, {-6, 0, 0}}, 0},
                      CrowdCase{"FollowingInLine", {{-8, 0, 0}, {-7, 0, 0}, {-6, 0, 0}}, {{8, 0, 0}}, 0}),
    caseName<CrowdCase>);

TEST_F(Crowd, AWalkerStopsShortOfItsAvoidPointAndIsPushedOutOfIt) {
  floor(20);
  bakeNavMesh();
  NavAgent& a = walker({-5, 0, 0});
  a.avoidPoint = {0, 0, 0};
  a.avoidRadius = 0.4f;
  frames(1);
  // The goal is the avoid point itself, so the walker can only get as near as the two radii allow:
  // 0.35 + 0.4 = 0.75 m, less the tolerance.
  ASSERT_TRUE(a.setDestination({0, 0, 0}));
  float closest = 1e9f;
  for (int f = 0; f < 60 * 4; ++f) {
    frames(1);
    closest = std::min(closest, flat(a.transform().position(), a.avoidPoint));
  }
  EXPECT_GE(closest, (kRadius + 0.4f) * 0.9f);
  a.avoidPoint = a.transform().position() + Vec3{0.1f, 0, 0};  // the player steps into it
  seconds(0.5);
  EXPECT_GE(flat(a.transform().position(), a.avoidPoint), (kRadius + 0.4f) * 0.99f);
}

// The grid finds exactly the agents a search over all of them would, negative cells
// and cell edges included.
TEST_F(Crowd, NeighbourQueriesMatchASearchOverAll) {
  for (int i = 0; i < 120; ++i) {
    // The remainders by 41 and 43 repeat together only after 1763 steps, so the 120 walkers start
    // on different spots, on both sides of zero.
    const float x = static_cast<float>((i * 37) % 41) * 0.5f - 10;
    const float z = static_cast<float>((i * 53) % 43) * 0.5f - 10;
    walker({x, 0, z});
  }
  frames(1);
  std::vector<Vec3> spots;
  for (const NavAgent* a : walkers) spots.push_back(a->transform().position());
  ASSERT_NE(scene().navCrowd, nullptr);
  NavCrowd& crowd = *scene().navCrowd;
  crowd.refresh(1000);  // as they stand now
  ASSERT_EQ(crowd.size(), spots.size());
  for (const Vec3 p : {Vec3{0, 0, 0}, Vec3{-4, 0, 2}, Vec3{-2, 0, -2}, Vec3{3.99f, 0, -0.01f}}) {
    const float reach = NavCrowd::kCell;
    std::vector<std::pair<float, float>> found, expected;
    crowd.near(p, reach, [&](const NavCrowd::Member& m) { found.emplace_back(m.position.x, m.position.z); });
    for (const Vec3 q : spots)
      if (flat(p, q) <= reach) expected.emplace_back(q.x, q.z);
    // The grid's visiting order does not matter, so both lists are sorted; a member reported twice
    // would still make them differ.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << p.x << ", " << p.z;
  }
}

}  // namespace
}  // namespace sp::kit::test
