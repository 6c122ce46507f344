// Enemies' bodies: the parts a shot meets and what each takes, the poses they go
// through, the fall that ends in a body lying still, the muzzle flash and tracer of a
// shot, and the alert and view that must come before the first shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/visual.h"
#include "kit/effects.h"
#include "kit/enemy_animation.h"
#include "kit_fixture.h"

namespace sp::kit::test {
namespace {
using test::PrintTo;  // NOLINT(misc-unused-using-decls): gtest finds it by argument lookup

// Where the part is drawn, in the world: its box or ball's middle.
Vec3 drawnCentre(const Object& part) {
  const auto* v = part.get<Visual>();
  return part.transform().transformPoint(v ? v->offset : Vec3{0});
}

struct PartCase {
  const char* name;
  const char* part;
  float multiplier;  // of the soldier() settings: head 2.5, limbs 0.7
};

class BodyParts : public KitWorld, public ::testing::WithParamInterface<std::tuple<PartCase, bool>> {};

// A shot at the middle of each drawn part meets that part's own collider, standing
// with the arms down or aiming with them up, and takes its share of the damage.
TEST_P(BodyParts, AShotAtAPartHitsThatPartForItsShare) {
  const auto& [c, aiming] = GetParam();
  floor();
  spawnPlayer({0, 0, 0}, 0);
  EnemySettings settings = soldier();
  settings.walkSpeed = 0;
  settings.damage = 0;
  if (!aiming) settings.sightRange = 0;
  Enemy& enemy = spawnEnemy({0, 0, -8}, settings);
  enemy.transform().setRotation(yawPitch(180));  // facing the player
  seconds(1.5);
  ASSERT_EQ(enemy.aiming(), aiming);
  Object* part = enemy.object().find(c.part);
  ASSERT_NE(part, nullptr);

  const Vec3 from{0.2f, 1.5f, 0};
  const Vec3 to = drawnCentre(*part);
  const auto hit = engine.physics().raycast(from, to - from, 20);
  ASSERT_TRUE(hit.has_value());
  ASSERT_TRUE(hit->collider);
  EXPECT_EQ(&hit->collider->object(), part) << "met " << hit->collider->object().path();
  Hit shot;
  shot.damage = 10;
  shot.attacker = playerRef;
  ASSERT_TRUE(applyHit(*hit->collider.get(), shot));
  EXPECT_FLOAT_EQ(enemy.hitPoints, 100 - 10 * c.multiplier);
}

INSTANTIATE_TEST_SUITE_P(
    Kit, BodyParts,
    ::testing::Combine(::testing::Values(PartCase{"Head", "Head", 2.5f}, PartCase{"Torso", "Torso", 1.0f},
                                         PartCase{"LeftArm", "ArmL", 0.7f}, PartCase{"RightArm", "ArmR", 0.7f},
                                         PartCase{"LeftLeg", "LegL", 0.7f}, PartCase{"RightLeg", "LegR", 0.7f}),
                       ::testing::Bool()),
    [](const auto& row) {
      return std::string(std::get<0>(row.param).name) + (std::get<1>(row.param) ? "Aiming" : "Standing");
    });

class EnemyPoses : public KitWorld {
 protected:
  static EnemyPose poseOf(const Enemy& e) { return e.object().get<EnemyAnimation>()->pose(); }
  // The lowest point of the body's parts, from their colliders.
  static float lowest(const Enemy& e) {
    float y = 1e9f;
    for (const Collider* c : e.object().getAllInChildren<Collider>(true)) y = std::min(y, c->worldBounds().min.y);
    return y;
  }
  // Every part within the reach its collider group promises: rays pass over the lot
  // when they come no nearer.
  static void expectWithinReach(const Enemy& e) {
    const auto* group = e.object().get<ColliderGroup>();
    ASSERT_TRUE(group);
    const Vec3 feet = e.transform().position();
    for (const Collider* c : e.object().getAllInChildren<Collider>(true)) {
      const Aabb& b = c->worldBounds();
      for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p{corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y, corner & 4 ? b.max.z : b.min.z};
        ASSERT_LE(glm::distance(p, feet), group->radius) << c->object().path() << " in " << toString(poseOf(e));
      }
    }
  }
};

struct FallCase {
  const char* name;
  bool zombie;
};

class DeathFall : public EnemyPoses, public ::testing::WithParamInterface<FallCase> {};

TEST_P(DeathFall, EndsWithTheBodyLyingStillOnTheGround) {
  floor();
  EnemySettings settings = GetParam().zombie ? zombie() : soldier();
  settings.bodyRemoveAfter = 10;
  Enemy& enemy = spawnEnemy({0, 0, 0}, settings);
  frames(1);
  Hit kill;
  kill.damage = 1000;
  enemy.takeHit(kill);
  frames(2);
  EXPECT_EQ(poseOf(enemy), EnemyPose::Dying);
  EXPECT_GT(enemy.transform().up().y, 0.9f) << "it falls; it does not drop flat at once";

  for (int f = 0; f < (EnemyAnimation::kFallSeconds + 0.1) * 60; ++f) {
    frames(1);
    expectWithinReach(enemy);
  }
  EXPECT_EQ(poseOf(enemy), EnemyPose::Dead);
  EXPECT_NEAR(enemy.transform().up().y, 0, 1e-3f) << "lying";
  EXPECT_GE(lowest(enemy), -0.02f) << "not sunk into the floor";
  EXPECT_LE(lowest(enemy), 0.06f) << "not floating above it";

  std::vector<Vec3> resting;
  for (const Collider* c : enemy.object().getAllInChildren<Collider>(true))
    resting.push_back(c->worldBounds().center());
  seconds(2);
  std::size_t i = 0;
  for (const Collider* c : enemy.object().getAllInChildren<Collider>(true))
    EXPECT_EQ(c->worldBounds().center(), resting[i++]) << c->object().path();
}

INSTANTIATE_TEST_SUITE_P(Kit, DeathFall, ::testing::Values(FallCase{"Soldier", false}, FallCase{"Zombie", true}),
                         caseName<FallCase>);

TEST_F(EnemyPoses, GoFromWalkingToAimingFiringAndFlinching) {
  floor(80);
  bakeNavMesh();
  spawnPlayer({0, 0, 0}, 0);
  player().hitPoints = player().maximumHitPoints = 1e6f;
  EnemySettings settings = soldier();
  settings.shootingRange = 10;
  Enemy& enemy = spawnEnemy({0, 0, -20}, settings);
  settings.sightRange = 0;
  Enemy& unaware = spawnEnemy({12, 0, 12}, settings);
  std::vector<EnemyPose> seen;
  std::vector<EnemyPose> unawareSeen;
  for (int f = 0; f < 60 * 6; ++f) {
    frames(1);
    expectWithinReach(enemy);
    if (seen.empty() || seen.back() != poseOf(enemy)) seen.push_back(poseOf(enemy));
    if (unawareSeen.empty() || unawareSeen.back() != poseOf(unaware)) unawareSeen.push_back(poseOf(unaware));
    if (f == 60 * 5) {
      Hit graze;
      graze.damage = 1;
      graze.attacker = playerRef;
      enemy.takeHit(graze);
    }
  }
  auto has = [&](EnemyPose p) { return std::find(seen.begin(), seen.end(), p) != seen.end(); };
  // It walks until it sees the player, runs up, stops to aim, fires, and flinches when hit.
  EXPECT_EQ(seen.front(), EnemyPose::Walk);
  for (EnemyPose p : {EnemyPose::Run, EnemyPose::Aim, EnemyPose::Fire, EnemyPose::Flinch})
    EXPECT_TRUE(has(p)) << toString(p);
  // One that never sees the player walks up to it and stands.
  EXPECT_EQ(unawareSeen, (std::vector<EnemyPose>{EnemyPose::Walk, EnemyPose::Idle}));
  EXPECT_GT(enemy.attacks(), 0);
}

TEST_F(EnemyPoses, AStillEnemyStandsIdle) {
  EnemySettings settings = soldier();
  settings.sightRange = 0;
  Enemy& enemy = spawnEnemy({0, 0, 0}, settings);
  frames(10);
  EXPECT_EQ(poseOf(enemy), EnemyPose::Idle);
}

// The flash at the gun and the tracer from it to where the shot went, each for a moment.
TEST_F(EnemyPoses, AShotShowsAFlashAtTheGunAndATracerForAMoment) {
  floor();
  spawnPlayer({0, 0, 0}, 0);
  EnemySettings settings = soldier();
  settings.walkSpeed = 0;
  settings.aimErrorDegrees = 0;
  Enemy& enemy = spawnEnemy({0, 0, -10}, settings);
  Object* muzzle = enemy.object().find("ArmR/Gun/Muzzle");
  ASSERT_NE(muzzle, nullptr);
  ASSERT_TRUE(runUntil([&] { return enemy.attacks() > 0; }, 5));
  Effects& fx = Effects::of(scene());
  const ParticleSystem& flash = *fx.system(Effects::Kind::Flash);
  const ParticleSystem& tracer = *fx.system(Effects::Kind::Tracer);
  ASSERT_GT(flash.live(), 0u);
  ASSERT_EQ(tracer.live(), 1u);
  const Vec3 gun = muzzle->transform().position();
  EXPECT_LT(glm::distance(gun, enemy.eyePosition()), 1.0f);
  EXPECT_GT(glm::distance(gun, enemy.transform().position() + Vec3{0, 1.2f, 0}), 0.4f) << "held out in front";
  for (const Particle& p : flash.particles()) EXPECT_LT(glm::distance(p.position, gun), 0.5f);
  // The tracer flies from the gun to the player's chest and is gone when it gets there.
  const Particle& t = tracer.particles()[0];
  const Vec3 chest{0, 1.25f, 0};
  EXPECT_GT(glm::dot(glm::normalize(t.velocity), glm::normalize(chest - gun)), 0.99f);
  EXPECT_NEAR(t.lifetime * Effects::kTracerSpeed, glm::distance(gun, chest), 0.6f);
  seconds(0.1);
  EXPECT_EQ(flash.live(), 0u);
  EXPECT_EQ(tracer.live(), 0u);
}

TEST_F(EnemyPoses, ZombiesCarryNoGunAndHoldTheirArmsOut) {
  Enemy& z = spawnEnemy({0, 0, 0}, zombie());
  Enemy& s = spawnEnemy({4, 0, 0}, soldier());
  frames(2);
  EXPECT_EQ(z.object().find("ArmR/Gun"), nullptr);
  EXPECT_EQ(z.object().find("Tracer"), nullptr);
  EXPECT_NE(s.object().find("ArmR/Gun"), nullptr);
  // The arm's far end points ahead (-z) for a zombie, down for a soldier.
  auto reach = [](const Enemy& e) {
    const Transform& arm = e.object().find("ArmL")->transform();
    return arm.transformPoint({0, -0.6f, 0}) - arm.position();
  };
  EXPECT_LT(reach(z).z, -0.5f);
  EXPECT_LT(reach(s).y, -0.5f);
  EXPECT_NE(z.object().find("Torso")->get<Visual>()->color, s.object().find("Torso")->get<Visual>()->color);
}

// A soldier 20 m from a player who stands still, facing -z; what the player could know
// of it before its first shot.
struct OpeningCase {
  const char* name;
  Vec3 at;
  float turnAt = -1;       // seconds in, the player turns round
  float earliest, latest;  // of the first shot, seconds in
};

class FairOpenings : public KitWorld, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(FairOpenings, NoShotBeforeTheEnemyWasInViewOrItsAlertHadTime) {
  const OpeningCase& c = GetParam();
  floor(80);
  spawnPlayer({0, 0, 0}, 0);
  player().externalControls = true;
  EnemySettings settings = soldier();
  settings.walkSpeed = 0;
  Enemy& enemy = spawnEnemy(c.at, settings);
  for (int f = 0; f < 60 * 6 && enemy.attacks() == 0; ++f) {
    Controls controls;
    if (c.turnAt >= 0 && f == static_cast<int>(c.turnAt * 60)) controls.look = {180, 0};
    player().controls = controls;
    frames(1);
  }
  EXPECT_EQ(engine.audio().playCount("enemy_alert"), 1u);
  EXPECT_GE(enemy.alertedAt(), 0);
  EXPECT_LE(enemy.alertedAt(), 0.25) << "it announces itself as soon as it sees the player";
  ASSERT_GT(enemy.attacks(), 0);
  EXPECT_GE(enemy.firstAttackTime(), c.earliest);
  EXPECT_LE(enemy.firstAttackTime(), c.latest);
  EXPECT_TRUE(enemy.announced());
}

INSTANTIATE_TEST_SUITE_P(
    Kit, FairOpenings,
    ::testing::Values(
        // In view: only its reaction time.
        OpeningCase{.name = "InFront", .at = {0, 0, -20}, .earliest = 0.75f, .latest = 1.0f},
        OpeningCase{.name = "JustInsideTheView", .at = {-16, 0, -20}, .earliest = 0.75f, .latest = 1.0f},
        // Out of view: the warning time after its alert.
        OpeningCase{.name = "ToTheSide", .at = {20, 0, -1}, .earliest = 2.5f, .latest = 2.8f},
        OpeningCase{.name = "Behind", .at = {0, 0, 20}, .earliest = 2.5f, .latest = 2.8f},
        // Turned to face it, the player has it in view: it need not wait any longer.
        OpeningCase{.name = "BehindThenFaced", .at = {0, 0, 20}, .turnAt = 1.0f, .earliest = 1.0f, .latest = 1.3f}),
    caseName<OpeningCase>);

}  // namespace
}  // namespace sp::kit::test
