// Impact effects against the kit's real weapons: sparks and a lingering mark where a
// shot strikes a wall, a puff where it strikes an enemy, each for its own time, and
// marks from a pool that never grows however fast the shots come.
#include "level/impact_effects.h"

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/visual.h"
#include "kit/player_weapons.h"
#include "tests/kit/kit_fixture.h"

namespace sp {
namespace {

using kit::test::kFrame;

class ImpactWorld : public ::testing::Test, public kit::test::World {
 protected:
  void SetUp() override {
    floor();
    effects = Ref<ImpactEffects>(scene().createObject("ImpactEffects").add<ImpactEffects>());
  }
  void arm(int slot) {
    rigStart.slot = slot;
    spawnPlayer();
    player().externalControls = true;
    frames(2);
  }
  void pull(int frameCount) {
    player().controls.fire = true;
    frames(frameCount);
    player().controls.fire = false;
  }
  int pooled() { return static_cast<int>(effects->object().children().size()); }
  ImpactEffects& fx() { return *effects.get(); }

  Ref<ImpactEffects> effects;
};

TEST_F(ImpactWorld, AWallShowsSparksBrieflyAndAMarkThatLingersThenFades) {
  box("Wall", {0, 1.5f, -8}, {10, 3, 1});
  arm(1);  // the pistol
  pull(1);
  frames(1);
  EXPECT_EQ(fx().liveSparks(), static_cast<int>(ImpactEffects::kSparksPerImpact));
  EXPECT_EQ(fx().liveMarks(), 1);
  EXPECT_EQ(fx().livePuffs(), 0);
  // The mark sits on the wall's face, facing the shooter.
  const Object* mark = effects->object().find("Mark0");
  ASSERT_NE(mark, nullptr);
  EXPECT_NEAR(mark->transform().position().z, -7.5f, 0.02f);
  EXPECT_NEAR(glm::dot(mark->transform().rotation() * Vec3{0, 0, 1}, Vec3{0, 0, 1}), 1.0f, 1e-3f);

  seconds(ImpactEffects::kSparkSeconds);
  EXPECT_EQ(fx().liveSparks(), 0);
  EXPECT_EQ(fx().liveMarks(), 1);
  seconds(ImpactEffects::kMarkSeconds - ImpactEffects::kSparkSeconds - 1);
  EXPECT_LT(mark->get<Visual>()->color.a, 1.0f);  // fading
  EXPECT_GT(mark->get<Visual>()->color.a, 0.0f);
  seconds(1 + kFrame);
  EXPECT_EQ(fx().liveMarks(), 0);
  EXPECT_FALSE(mark->activeSelf());
}

TEST_F(ImpactWorld, AnEnemyShowsAPuffAndNoMark) {
  spawnEnemy({0, 0, -5});  // the eye's line meets its head
  arm(1);
  pull(1);
  frames(1);
  EXPECT_EQ(fx().livePuffs(), static_cast<int>(ImpactEffects::kPuffsPerImpact));
  EXPECT_EQ(fx().liveMarks(), 0);
  seconds(ImpactEffects::kPuffSeconds);
  EXPECT_EQ(fx().livePuffs(), 0);
}

TEST_F(ImpactWorld, ThePoolHoldsItsSizeAndTheNewestImpactsShow) {
  box("Wall", {0, 1.5f, -8}, {10, 3, 1});
  arm(2);  // the automatic
  const int size = pooled();
  EXPECT_EQ(size, static_cast<int>(ImpactEffects::kMarks));
  auto shots = [&] { return player().object().getInChildren<kit::PlayerWeapons>()->currentBehaviour(); };
  const int before = shots()->shotsFired();
  pull(300);  // more shots than marks, reloads between
  frames(1);
  EXPECT_GT(shots()->shotsFired() - before, static_cast<int>(ImpactEffects::kMarks));
  EXPECT_EQ(fx().liveMarks(), static_cast<int>(ImpactEffects::kMarks));
  EXPECT_EQ(pooled(), size);
}

TEST_F(ImpactWorld, ShotsIntoTheSkyShowNothing) {
  arm(1);
  playerRef->getInChildren<Camera>()->transform().localRotation = yawPitch(0, 60);
  pull(1);
  frames(1);
  EXPECT_EQ(fx().liveSparks() + fx().liveMarks() + fx().livePuffs(), 0);
}

}  // namespace
}  // namespace sp
