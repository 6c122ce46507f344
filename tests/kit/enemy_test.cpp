// Enemies: the headshot rule, death reported once before the body, the body's removal
// reported once, the ranges that gate their attacks, and how well soldiers aim.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/dead_body.h"
#include "kit/explosion.h"
#include "kit_fixture.h"

namespace sp::kit::test {
namespace {
using test::PrintTo;  // NOLINT(misc-unused-using-decls): gtest finds it by argument lookup

// Who the hit names as its attacker. Nobody leaves the hit's attacker reference as it was
// default-constructed.
enum class Attacker { Player, AnotherEnemy, Nobody };

// The defaults describe a hit that scores: one lethal, non-explosive hit by the player from 10 m
// on a part that has a headshot sound. A row names just what it changes, so a row that expects 0
// shows which condition stopped the score.
struct HeadshotCase {
  const char* name;
  bool headSound = true;
  bool explosion = false;
  float damage = 200;         // lethal unless said otherwise
  bool killedBefore = false;  // by a body shot first
  // Goes into the hit's attackerPosition and is measured from the head; the shooter itself stands
  // 30 m off along the other side.
  float distance = 10;        // from the attacker's position to the head
  int hits = 1;               // on the head, one after another
  Attacker attacker = Attacker::Player;
  int headshots = 1;
};

class Headshots : public KitWorld, public ::testing::WithParamInterface<HeadshotCase> {};

// Builds one hit from the row, sends it through the head's receive() and compares three records:
// the level's reports, the sounds played and the part's own scored() flag.
TEST_P(Headshots, FollowTheRule) {
  const HeadshotCase& c = GetParam();
  Object& shooter = spawnPlayer({-30, 0, 0});
  Enemy& other = spawnEnemy({30, 0, 30});
  Enemy& enemy = spawnEnemy({0, 0, 0});
  frames(1);
  auto* head = enemy.object().find("Head")->get<BodyPart>();
  auto* torso = enemy.object().find("Torso")->get<BodyPart>();
  // The sound doubles as the switch for the rule: with it null, the level gets no headshot report
  // either, although the hit still kills.
  if (!c.headSound) head->headshotSound = nullptr;

  Hit hit;
  hit.damage = c.damage;
  hit.explosion = c.explosion;
  if (c.attacker == Attacker::Player) hit.attacker = Ref<Object>(&shooter);
  if (c.attacker == Attacker::AnotherEnemy) hit.attacker = Ref<Object>(&other.object());
  hit.attackerPosition = head->transform().position() + Vec3{c.distance, 0, 0};
  // The first kill goes through the torso, so the head has not scored yet when its own hit
  // arrives. The copy clears the explosion flag and deals 500, enough to kill whatever damage the
  // row gives the head hit.
  if (c.killedBefore) {
    Hit body = hit;
    body.damage = 500;
    body.explosion = false;
    ASSERT_TRUE(torso->receive(body));
    ASSERT_TRUE(enemy.dead());
  }
  // receive() must return true for a hit on an enemy that is already dead too: the second of two
  // hits and the hit after a body shot both get here.
  for (int i = 0; i < c.hits; ++i) ASSERT_TRUE(head->receive(hit));

  // Report and sound go together, one sound for each report, so both are held to the same number.
  EXPECT_EQ(level->count("headshot"), c.headshots);
  EXPECT_EQ(engine.audio().playCount("headshot"), static_cast<std::size_t>(c.headshots));
  if (c.headshots > 0) {
    for (const PlayRecord& r : engine.audio().history()) {
      if (r.clip == "headshot") {
        EXPECT_EQ(r.source, head->object().path());  // played at the part
      }
    }
    EXPECT_TRUE(head->scored());
  }
  // However many hits followed, a dead enemy was reported once; the one that survives, in the
  // NotLethal row, was not reported.
  EXPECT_EQ(level->count("enemy dead"), enemy.dead() ? 1 : 0);
}

// The limit is exclusive: 14.9 m scores, while exactly 15.0 m does not. In SamePartTwice the
// second hit adds nothing because the part has scored, not because the enemy is dead, as
// AlreadyDeadStillScores shows.
INSTANTIATE_TEST_SUITE_P(
    Kit, Headshots,
    ::testing::Values(HeadshotCase{.name = "LethalHitOnTheHead"},
                      HeadshotCase{.name = "PartWithoutHeadshotSound", .headSound = false, .headshots = 0},
                      HeadshotCase{.name = "Explosion", .explosion = true, .headshots = 0},
                      HeadshotCase{.name = "NotLethal", .damage = 10, .headshots = 0},
                      HeadshotCase{.name = "AlreadyDeadStillScores", .damage = 1, .killedBefore = true},
                      HeadshotCase{.name = "At14_9", .distance = 14.9f},
                      HeadshotCase{.name = "At15_0", .distance = 15.0f, .headshots = 0},
                      HeadshotCase{.name = "At15_1", .distance = 15.1f, .headshots = 0},
                      HeadshotCase{.name = "SamePartTwice", .hits = 2},
                      HeadshotCase{.name = "ByAnotherEnemy", .attacker = Attacker::AnotherEnemy, .headshots = 0},
                      HeadshotCase{.name = "ByNobody", .attacker = Attacker::Nobody, .headshots = 0}),
    caseName<HeadshotCase>);

class EnemyDeath : public KitWorld {};

TEST_F(EnemyDeath, IsReportedOnceAndBeforeTheBodyReplacesTheEnemy) {
  Object& shooter = spawnPlayer({-10, 0, 0});
  Enemy& enemy = spawnEnemy({0, 0, 0});
  frames(1);
  // The enemy's own object turns into the body, so this one reference serves before and after the
  // death.
  Object& root = enemy.object();
  std::vector<std::string> seenAtReport;
  // Runs inside the death report and records the object as the level finds it at that moment.
  // Untagging or adding DeadBody before the report would change what is recorded.
  level->whenEnemyDies = [&] {
    seenAtReport.push_back(root.tag());
    seenAtReport.push_back(root.get<DeadBody>() ? "body" : "no body");
  };
  EXPECT_EQ(engine.findAllWithTag("Enemy").size(), 1u);

  Hit hit;
  hit.attacker = Ref<Object>(&shooter);
  hit.damage = 60;
  auto* torso = root.find("Torso")->get<BodyPart>();
  // Leaves 100 - 60 = 40 hit points, so no death may be reported yet.
  torso->receive(hit);
  EXPECT_EQ(level->count("enemy dead"), 0);
  torso->receive(hit);  // 100 - 120: dies
  torso->receive(hit);  // already dead: nothing more
  enemy.takeHit(hit);
  EXPECT_EQ(level->count("enemy dead"), 1);
  // Two hits of 60 take 100 to -20. The value is not clamped at zero, and the third torso hit and
  // the direct takeHit() took nothing more.
  EXPECT_FLOAT_EQ(enemy.hitPoints, -20);
  EXPECT_EQ(seenAtReport, (std::vector<std::string>{"Enemy", "no body"}));

  // The body: untagged, its parts out of reach of rays, counting down.
  EXPECT_EQ(root.tag(), "Untagged");
  EXPECT_TRUE(engine.findAllWithTag("Enemy").empty());
  for (const char* part : {"Torso", "Head", "ArmL", "ArmR", "LegL", "LegR"}) {
    EXPECT_EQ(root.find(part)->tag(), "Untagged") << part;
    EXPECT_FALSE(root.find(part)->get<Collider>()->enabled()) << part;
  }
  ASSERT_NE(root.get<DeadBody>(), nullptr);
  EXPECT_TRUE(root.get<DeadBody>()->counting());

  // A blast over the body changes nothing either.
  Blast blast;
  blast.center = root.transform().position();
  explodeAt(scene(), blast, nullptr);
  frames(2);
  EXPECT_EQ(level->count("enemy dead"), 1);
}

TEST_F(EnemyDeath, ReachesTheLevelOfItsOwnEngineOnlyAndAGoneOneNotAtAll) {
  Enemy& first = spawnEnemy({0, 0, 0});
  Enemy& second = spawnEnemy({5, 0, 0});
  // If reports went to whichever level registered last, this one would receive them; its call list
  // has to stay empty.
  World elsewhere;  // a second engine with a level registered last
  frames(1);
  Hit kill;
  kill.damage = 1000;
  first.takeHit(kill);
  EXPECT_EQ(level->count("enemy dead"), 1);
  // No frame has run since the hit, so both the death and the start of the removal are reported
  // from within takeHit().
  EXPECT_EQ(level->count("body removal"), 1);
  EXPECT_TRUE(elsewhere.level->calls.empty());

  // With its object gone the level can no longer be looked up, and a death must still go through
  // without anyone to report it to.
  level->object().destroy();
  frames(1);
  second.takeHit(kill);  // the controller went with its object
  EXPECT_TRUE(second.dead());
  EXPECT_EQ(levelEvents(engine), nullptr);
}

struct BodyCase {
  const char* name;
  bool bodyStays;
  // The complete list of reports in the order expected, so an extra, missing or swapped one fails
  // the row.
  std::vector<std::string> reports;
};

class DeadBodyRemoval : public KitWorld, public ::testing::WithParamInterface<BodyCase> {};

// The level pays a kill when its body starts to go: the kit tells it once, after the death.
TEST_P(DeadBodyRemoval, IsReportedOnceAfterTheDeathForABodyThatGoes) {
  const BodyCase& c = GetParam();
  EnemySettings settings;
  settings.bodyStays = c.bodyStays;
  settings.bodyRemoveAfter = 3;
  // Held as a Ref because the object may be destroyed during the test; the Ref then turns false,
  // where a plain reference would dangle.
  Ref<Object> body(&spawnEnemy({0, 0, 0}, settings).object());
  frames(1);
  Hit kill;
  kill.damage = 1000;
  body->get<Enemy>()->takeHit(kill);
  body->get<Enemy>()->takeHit(kill);
  body->get<DeadBody>()->beginRemoval();  // a second start of the countdown reports nothing
  // Collected before any more time passes: the removal is reported when the countdown starts, not
  // when the object disappears.
  std::vector<std::string> reports;
  for (const FakeLevel::Call& call : level->calls) reports.push_back(call.what);
  EXPECT_EQ(reports, c.reports);

  // 2.9 s falls just short of the 3 s countdown, and the 0.2 s that follow bring it to 3.1 s, just
  // past it.
  seconds(2.9);
  EXPECT_TRUE(body);
  seconds(0.2);
  EXPECT_EQ(static_cast<bool>(body), c.bodyStays);  // removed after 3 s unless it stays
  // Counted again after the body has gone, since its disappearance must not add a second report.
  EXPECT_EQ(level->count("body removal"), c.bodyStays ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Kit, DeadBodyRemoval,
                         ::testing::Values(BodyCase{"BodyThatGoes", false, {"enemy dead", "body removal"}},
                                           BodyCase{"BodyThatStays", true, {"enemy dead"}}),
                         caseName<BodyCase>);

struct RangeCase {
  const char* name;
  bool zombie;
  float shootingRange;
  float attackRange;
  float distance;  // from the player
  // Whether an attack is expected within the five seconds, and with it a loss of hit points by the
  // player.
  bool attacks;
};

class AttackRanges : public KitWorld, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(AttackRanges, GateShootingAndStriking) {
  const RangeCase& c = GetParam();
  floor();
  spawnPlayer({0, 0, 0});
  EnemySettings settings = c.zombie ? zombie() : soldier();
  // Without aim error a miss by chance cannot upset the hit point check below.
  settings.aimErrorDegrees = 0;
  Enemy& enemy = spawnEnemy({c.distance, 0, 0}, settings);
  // Both ranges are overwritten on the spawned enemy, so the row's values count and not those that
  // zombie() or soldier() came with.
  enemy.settings.shootingRange = c.shootingRange;
  enemy.settings.attackRange = c.attackRange;
  bakeNavMesh();
  seconds(5);
  EXPECT_EQ(enemy.attacks() > 0, c.attacks);
  EXPECT_EQ(player().hitPoints < player().maximumHitPoints, c.attacks);
}

INSTANTIATE_TEST_SUITE_P(Kit, AttackRanges,
                         ::testing::Values(RangeCase{"SoldierInRangeShoots", false, 30, 0, 12, true},
                                           RangeCase{"SoldierOutOfRangeWalksUpAndShoots", false, 8, 0, 16, true},
                                           RangeCase{"ZombieStrikes", true, 0, 1.9f, 6, true},
                                           RangeCase{"SoldierWithBothRangesZero", false, 0, 0, 6, false},
                                           RangeCase{"ZombieWithBothRangesZero", true, 0, 0, 1.5f, false}),
                         caseName<RangeCase>);

TEST_F(AttackRanges, SightIsBlockedByAWall) {
  floor();
  spawnPlayer({0, 0, 0});
  // Halfway between the two, across the line from the enemy at x = 12 to the player at x = 0.
  box("Wall", {6, 1.5f, 0}, {0.5f, 3, 12});
  Enemy& enemy = spawnEnemy({12, 0, 0});
  enemy.settings.walkSpeed = 0;  // stays behind the wall
  seconds(4);
  EXPECT_FALSE(enemy.seesPlayer());
  EXPECT_EQ(enemy.attacks(), 0);
}

// Eighty shots of a soldier at the player: how many land, by distance and by what the
// player does meanwhile.
enum class Target { Standing, Crossing, Closing, ShootingBack };

struct AimCase {
  const char* name;
  float distance;
  Target target;
  // With 80 shots, a share of 0.85 means at least 68 hits, and 0.18 at most 14.
  float fewest, most;  // share of the shots that hit
};

class SoldierAim : public KitWorld, public ::testing::WithParamInterface<AimCase> {};

TEST_P(SoldierAim, MissesMoreFarAwayAndAgainstAPlayerWhoCrossesOrHitsIt) {
  const AimCase& c = GetParam();
  floor(80);
  spawnPlayer({0, 0, 0});
  // Enough hit points to outlive all the shots, so that the loss at the end can be turned back
  // into a number of hits.
  player().hitPoints = player().maximumHitPoints = 1e6f;
  EnemySettings settings = soldier();
  settings.hitPoints = 1e6f;
  Enemy& enemy = spawnEnemy({c.distance, 0, 0}, settings);
  bakeNavMesh();
  player().externalControls = true;
  constexpr int kShots = 80;
  // Stops at the 80th attack, or after 7200 frames (120 s at 60 a second) so that a soldier who
  // stops shooting cannot hang the test; the ASSERT_EQ below then fails. The direction flips every
  // 30 frames: -1 for frames 0 to 29, +1 for 30 to 59.
  for (int frame = 0; enemy.attacks() < kShots && frame < 60 * 120; ++frame) {
    // Back and forth across the line of fire (z) or along it (x), half a second each way.
    const float way = (frame / 30) % 2 ? 1.0f : -1.0f;
    Controls controls;
    if (c.target == Target::Crossing) controls.move = {0, way};
    if (c.target == Target::Closing) controls.move = {way, 0};
    player().controls = controls;
    if (c.target == Target::ShootingBack) {
      Hit graze;
      // The enemy has to be hit every frame without being worn down: 7200 hits of 0.01 add up to
      // 72 of its million hit points.
      graze.damage = 0.01f;
      graze.attacker = playerRef;
      enemy.takeHit(graze);
    }
    frames(1);
  }
  ASSERT_EQ(enemy.attacks(), kShots);
  // Hit points lost, divided by the damage of one shot, give the hits; 60 of them make 60 / 80 =
  // 0.75. Rounding removes the small error that subtracting from a float near a million leaves.
  const float landed = std::round((1e6f - player().hitPoints) / settings.damage) / kShots;
  EXPECT_GE(landed, c.fewest);
  EXPECT_LE(landed, c.most);
}

// The bands are wide because scatter is being measured, yet they keep the cases apart: at 8 m,
// standing must give at least 0.85, while crossing may not exceed 0.65 nor shooting back 0.75.
INSTANTIATE_TEST_SUITE_P(Kit, SoldierAim,
                         ::testing::Values(AimCase{"StandingNear", 8, Target::Standing, 0.85f, 1.0f},
                                           AimCase{"StandingFar", 28, Target::Standing, 0.0f, 0.18f},
                                           AimCase{"CrossingNear", 8, Target::Crossing, 0.15f, 0.65f},
                                           AimCase{"ClosingNear", 8, Target::Closing, 0.8f, 1.0f},
                                           AimCase{"ShootingBackNear", 8, Target::ShootingBack, 0.2f, 0.75f}),
                         caseName<AimCase>);

}  // namespace
}  // namespace sp::kit::test
