// Props that meet the kit's player: the health pickup, the weapon pickup and the drone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/nav_agent.h"
#include "engine/navigation/bake/navmesh_bake.h"
#include "kit/pickup.h"
#include "kit/player.h"
#include "kit/player_weapons.h"
#include "level/drone.h"
#include "level/pickup_gun.h"
#include "level/pickup_on_trigger_enter.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

// Puts pickups and a drone into a bare engine and steps it frame by frame to see how each reacts
// to the player. For the pickups, PropScene builds a walker far away and a trigger volume at the
// origin; a test jumps the walker in with enter and then reads hit points, log lines, sound counts
// and whether the pickup still exists. For the drone, DroneScene builds a floor, a destination and
// a navigation agent, and the tests move the player nearer or farther and compare the drone's
// position with the agent's stopped flag. Each test owns its engine, so no state passes between
// tests.
constexpr double kStep = 0.01;

struct PropScene {
  Engine engine;
  Object* player = nullptr;

  // A player (or, with another tag, anything else that moves) far from everything.
  Object& walker(const std::string& tag, bool withPlayer = true, bool withAudio = true) {
    Object& o = engine.activeScene().createObject(tag == "Player" ? "Player" : "Walker");
    o.setTag(tag);
    // Starts well away from the origin, so that building the scene causes no entry; the entry
    // comes only when a test calls enter.
    o.transform().setPosition({100, 0, 100});
    auto& body = o.add<CapsuleCollider>();
    body.movable = true;
    if (withPlayer) o.add<kit::Player>();
    if (withAudio) o.add<AudioSource>();
    player = &o;
    return o;
  }
  Object& pickupAt(Vec3 at) {
    Object& o = engine.activeScene().createObject("HealthPickup");
    o.transform().setPosition(at);
    o.add<BoxCollider>().isTrigger = true;
    o.add<PickupOnTriggerEnter>().healthPickupSound = makeClip("health", 0.3);
    return o;
  }
  // Walk into the volume at the origin and out again.
  void enter(Object& who) {
    // The walker jumps rather than walks. The frames that follow let the engine report the entry
    // and the prop act on it before the caller checks anything.
    who.transform().setPosition({0, 0, 0});
    engine.runFrames(3, kStep);
  }
  void leave(Object& who) {
    // An entry counts only when the walker was outside before, so a repeated visit needs this
    // call, and its frames, between two calls of enter.
    who.transform().setPosition({100, 0, 100});
    engine.runFrames(3, kStep);
  }
  // Returns the texts in the order they were logged. Comparing the whole list makes a test fail on
  // an extra or misplaced line as well as on a missing one.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const LogEntry& e : engine.log().entries()) out.push_back(e.text);
    return out;
  }
};

struct HealCase {
  const char* name;
  float hitPoints, maximum;
  bool withAudio;
  // Hit points expected after a single entry, with the gain cut off at the maximum.
  float after;
  bool healed;  // sound and removal follow
};

class HealthPickup : public testing::TestWithParam<HealCase> {};

TEST_P(HealthPickup, HealsBelowFullOnlyAndThenGoes) {
  const HealCase& c = GetParam();
  PropScene s;
  Object& player = s.walker("Player", true, c.withAudio);
  auto* hp = player.get<kit::Player>();
  hp->hitPoints = c.hitPoints;
  hp->maximumHitPoints = c.maximum;
  // The reference turns false once the object is destroyed, which is how the test sees that the
  // pickup has gone without touching a dead object.
  Ref<Object> pickup(&s.pickupAt({0, 0, 0}));
  s.engine.runFrames(2, kStep);
  // Whatever was logged while the scene was starting is dropped, so the exact comparison below
  // covers the entry alone.
  s.engine.log().clear();
  s.enter(player);
  EXPECT_FLOAT_EQ(hp->hitPoints, c.after);
  // These two lines come with every entry, whoever enters; the third is added only when the player
  // needs no healing.
  std::vector<std::string> expected{"Triggered", "Other: Player (CapsuleCollider)"};
  if (!c.healed) expected.push_back("Health is Already Full");
  EXPECT_EQ(s.lines(), expected);
  // The sound depends on an audio source on the player. Without one the heal and the removal still
  // take place, only silently.
  EXPECT_EQ(s.engine.audio().playCount("health"), c.healed && c.withAudio ? 1u : 0u);
  EXPECT_EQ(static_cast<bool>(pickup), !c.healed);
  if (pickup) {
    EXPECT_EQ(pickup->get<PickupOnTriggerEnter>()->FPSPlayerComponent.get(), hp);
  }
}

// A heal adds 20: 50 becomes 70 even when the maximum is 200, so the amount is not a share of the
// maximum, and 95 + 20 = 115 is cut to 100. Hit points already above the maximum stay at 130 and
// are not pulled down to 100.
INSTANTIATE_TEST_SUITE_P(HitPoints, HealthPickup,
                         testing::Values(HealCase{"AtFull", 100, 100, true, 100, false},
                                         HealCase{"AboveFull", 130, 100, true, 130, false},
                                         HealCase{"At95Of100", 95, 100, true, 100, true},
                                         HealCase{"At50Of200", 50, 200, true, 70, true},
                                         HealCase{"SilentWithoutAudioSource", 50, 100, false, 70, true}),
                         [](const testing::TestParamInfo<HealCase>& p) { return std::string(p.param.name); });

TEST(HealthPickup, KeptAfterUseItHealsOnEveryNewEntryUntilFull) {
  PropScene s;
  Object& player = s.walker("Player");
  auto* hp = player.get<kit::Player>();
  hp->hitPoints = 50;
  Object& pickup = s.pickupAt({0, 0, 0});
  pickup.get<PickupOnTriggerEnter>()->removeOnUse = false;
  std::vector<float> seen;
  for (int i = 0; i < 4; ++i) {
    s.enter(player);
    s.engine.runFrames(20, kStep);  // staying inside heals nothing more
    seen.push_back(hp->hitPoints);
    s.leave(player);
  }
  // From 50 the entries give 70, 90, then 110 cut to 100. That third, partial gain still counts as
  // a heal and plays the sound; the fourth entry finds full hit points and logs the message
  // instead, hence three sounds and one line.
  EXPECT_EQ(seen, (std::vector<float>{70, 90, 100, 100}));
  EXPECT_EQ(s.engine.audio().playCount("health"), 3u);
  EXPECT_EQ(s.engine.log().count("Health is Already Full"), 1u);
}

TEST(HealthPickup, OthersOnlyLeaveTheTwoLogLines) {
  PropScene s;
  Object& enemy = s.walker("Enemy", false);
  Ref<Object> pickup(&s.pickupAt({0, 0, 0}));
  s.engine.log().clear();
  s.enter(enemy);
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"Triggered", "Other: Walker (CapsuleCollider)"}));
  EXPECT_TRUE(pickup);
}

// The tag alone passes the first check, but there is no kit player to heal. The pickup reports an
// error and stays in the scene instead of being used up.
TEST(HealthPickup, APlayerTagWithoutAPlayerIsAReportedSetUpError) {
  PropScene s;
  Object& fake = s.walker("Player", false);
  Ref<Object> pickup(&s.pickupAt({0, 0, 0}));
  s.enter(fake);
  EXPECT_TRUE(s.engine.log().contains("has no player component", LogLevel::Error));
  EXPECT_TRUE(pickup);
}

struct GunCase {
  const char* tag;
  bool collected;
};

class WeaponPickup : public testing::TestWithParam<GunCase> {};

// Two components on the gun work together: PickupGun notices the touch and sends a message, and
// ItemPickup on the same object receives it and hands over the grenades. Both must be on one
// object for the item to be collected.
TEST_P(WeaponPickup, OnlyThePlayerMakesTheKitPickupCollect) {
  PropScene s;
  Object& who = s.walker(GetParam().tag);
  auto& weapons = who.add<kit::PlayerWeapons>();
  Object& grenades = who.createChild("Grenades");
  // Gives the collected grenades a weapon to be counted in; the count is 0 before the touch and 3,
  // the item's amount, after it.
  weapons.grenadeWeapons.emplace_back(&grenades.add<kit::GrenadeWeapon>());
  // Stands far from the trigger in the Enemy case. An item left lying then shows that the toucher
  // was refused, not merely that the scene had no player.
  if (!GetParam().collected) s.walker("Player").transform().setPosition({-50, 0, -50});  // someone to give it to
  Object& gun = s.engine.activeScene().createObject("GrenadePickup");
  gun.add<BoxCollider>().isTrigger = true;
  gun.add<PickupGun>();
  gun.add<kit::ItemPickup>().amount = 3;
  Ref<Object> ref(&gun);
  s.enter(who);
  EXPECT_EQ(!ref, GetParam().collected) << "a collected item goes";
  if (ref) {
    EXPECT_FALSE(ref->get<kit::ItemPickup>()->collected());
  }
  EXPECT_EQ(weapons.grenadeCount(), GetParam().collected ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Tags, WeaponPickup, testing::Values(GunCase{"Player", true}, GunCase{"Enemy", false}),
                         [](const auto& row) { return testing_support::rowName("TouchedBy", row.param.tag); });

// With no ItemPickup beside it, the message from PickupGun finds nobody to handle it, and the
// engine logs that as an error naming the message and the object.
TEST(WeaponPickup, WithoutAReceiverThePlatformLogsAnError) {
  PropScene s;
  Object& player = s.walker("Player");
  Object& gun = s.engine.activeScene().createObject("EmptyPickup");
  gun.add<BoxCollider>().isTrigger = true;
  gun.add<PickupGun>();
  s.enter(player);
  EXPECT_TRUE(s.engine.log().contains("'PickUpItem' sent to 'EmptyPickup' has no receiver", LogLevel::Error));
}

// A flat floor with a navigation mesh, a drone at the origin and its destination.
struct DroneScene {
  Engine engine;
  Object* drone = nullptr;
  Object* player = nullptr;

  // `agentFirst`: the agent updates before the drone, as the level scene adds them.
  explicit DroneScene(bool withMesh, bool withPlayer = true, bool agentFirst = false) {
    Scene& s = engine.activeScene();
    if (withMesh) {
      // The floor has to reach the destination at x = -20, or the drone could not finish its trip.
      const NavBox floor{{0, -0.5f, 0}, {30, 0.5f, 30}, 0};
      std::string error;
      std::shared_ptr<const NavMesh> mesh = bakeNavMesh(std::span<const NavBox>(&floor, 1), NavSettings{}, &error);
      EXPECT_TRUE(mesh) << error;
      s.navMesh = mesh;
    }
    if (withPlayer) {
      player = &s.createObject("Player");
      player->setTag("Player");
    }
    Object& goal = s.createObject("destination");
    goal.transform().setPosition({-20, 0, 0});
    drone = &s.createObject("Drone");
    // Components update in the order they were added, so the flag only chooses whether the agent
    // is added before or after the drone. The agent and its speed of 2 units per second are the
    // same both ways.
    if (agentFirst) drone->add<NavAgent>().speed = 2;
    auto& d = drone->add<Drone>();
    if (!agentFirst) drone->add<NavAgent>().speed = 2;
    d.destination = &goal;
  }
  Drone& component() { return *drone->get<Drone>(); }
  NavAgent& agent() { return *drone->get<NavAgent>(); }
  // Keep the player `distance` from the drone, along +Z.
  void holdPlayerAt(float distance) {
    // Measured from where the drone is now. A moving drone changes the distance again, so a test
    // that wants it constant must call this before every frame.
    player->transform().setPosition(drone->transform().position() + Vec3{0, 0, distance});
  }
};

struct GateCase {
  float distance;
  bool stopped;
};

class DroneGate : public testing::TestWithParam<GateCase> {};

// There is no mesh, so the drone cannot travel and the distance set once still holds after three
// seconds. The drone picks up its agent only after that wait, and the gate starts to work from
// then on.
TEST_P(DroneGate, MovesOnlyWithinFifteenUnits) {
  DroneScene s(false);
  s.holdPlayerAt(GetParam().distance);
  s.engine.run(3.0, kStep);
  EXPECT_FALSE(s.component().agent) << "no agent before 3 s";
  EXPECT_FALSE(s.agent().isStopped) << "so the gate has nothing to stop";
  s.engine.runFrames(2, kStep);
  ASSERT_TRUE(s.component().agent);
  EXPECT_FLOAT_EQ(s.component().distance, GetParam().distance);
  EXPECT_EQ(s.agent().isStopped, GetParam().stopped);
}

// The limit itself counts as near: at 15.0 the agent runs, at 15.01 it is stopped.
INSTANTIATE_TEST_SUITE_P(Distances, DroneGate,
                         testing::Values(GateCase{15.0f, false}, GateCase{15.01f, true}, GateCase{0.0f, false},
                                         GateCase{40.0f, true}),
                         [](const auto& row) { return testing_support::rowName("At", row.param.distance); });

TEST(Drone, TravelsToItsDestinationOnlyWhileThePlayerIsNear) {
  DroneScene s(true);
  s.holdPlayerAt(5);
  s.engine.run(3.0, kStep);
  const Vec3 start = s.drone->transform().position();
  s.engine.run(1.0, kStep);
  // One second at speed 2 covers about 2 units, so asking for more than 1 leaves room for the
  // agent to get going.
  EXPECT_LT(s.drone->transform().position().x, start.x - 1.0f) << "on its way to x = -20";
  EXPECT_NEAR(s.agent().destination().x, -20.0f, 0.3f);
  // More than 40 units away, far beyond the gate. Two frames pass before the halted position is
  // taken, so the exact comparison after two seconds does not depend on the frame of the change.
  s.player->transform().setPosition({30, 0, 30});
  s.engine.runFrames(2, kStep);
  const Vec3 halted = s.drone->transform().position();
  s.engine.run(2.0, kStep);
  EXPECT_EQ(s.drone->transform().position(), halted);
  // 2000 frames are 20 s, enough for 40 units at speed 2, while fewer than 20 remain. The spare
  // time shows that the drone stays once it has arrived.
  for (int i = 0; i < 2000; ++i) {  // the player walks along with it
    s.holdPlayerAt(10);
    s.engine.frame(kStep);
  }
  EXPECT_NEAR(s.drone->transform().position().x, -20.0f, 0.3f) << "it stays at the destination";
}

class DroneOrder : public testing::TestWithParam<bool> {};

// When the agent updates first, it could take one more step before the drone looks at the
// distance. Both orders must give the same result: no step in the frame the player leaves, and a
// step in the frame the player returns.
TEST_P(DroneOrder, TheGateHoldsInTheFrameThePlayerCrossesIt) {
  DroneScene s(true, true, GetParam());
  s.holdPlayerAt(5);
  s.engine.run(3.5, kStep);
  // Without a path the drone would stand still anyway, and the check for no movement would prove
  // nothing.
  ASSERT_TRUE(s.agent().hasPath());

  s.holdPlayerAt(15.01f);
  const Vec3 before = s.drone->transform().position();
  s.engine.frame(kStep);
  EXPECT_EQ(s.drone->transform().position(), before) << "no step once the player is out of reach";
  EXPECT_TRUE(s.agent().isStopped);

  s.holdPlayerAt(14.0f);
  s.engine.frame(kStep);
  EXPECT_LT(s.drone->transform().position().x, before.x) << "a step in the frame the player is back";
  EXPECT_FALSE(s.agent().isStopped);
}

INSTANTIATE_TEST_SUITE_P(UpdateOrder, DroneOrder, testing::Bool(),
                         [](const auto& param) { return param.param ? "AgentFirst" : "DroneFirst"; });

// Five seconds is past the three-second wait and a mesh is present, so the absent player is the
// only thing that keeps the drone from taking its agent and setting out.
TEST(Drone, WithoutAPlayerItDoesNothing) {
  DroneScene s(true, false);
  s.engine.run(5.0, kStep);
  EXPECT_FALSE(s.component().agent);
  EXPECT_FALSE(s.agent().hasPath());
  EXPECT_EQ(s.drone->transform().position(), (Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace sp
