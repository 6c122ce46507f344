// The player: the fade and the loss report after death, healing, and walking into,
// along and up the level's boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/bindings.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/ui/widgets.h"
#include "kit/health_text.h"
#include "kit/player_movement.h"
#include "kit_fixture.h"

namespace sp::kit::test {
namespace {
using test::PrintTo;  // NOLINT(misc-unused-using-decls): gtest finds it by argument lookup

// Spawns the player rig into small box levels and checks damage, healing, movement, the rig's
// wiring, the health label and the reading of the look input. The world cases apply hits, keys or
// controls, step the engine by frames of 1/60 s and read the outcome from transforms, widgets or
// the calls that FakeLevel recorded. player(), movement() and feet() go through playerRef, so
// spawnPlayer has to run first. A key stays down until the test releases it.
class PlayerDeath : public KitWorld {};

TEST_F(PlayerDeath, FadesToBlackOver1_2sThenReportsThenHidesTheOverlay1sLater) {
  floor();
  spawnPlayer();
  frames(10);
  Object* overlay = playerRef->find("FadeCanvas/FadeOverlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->activeSelf());

  Hit hit;
  // From 100 hit points two hits leave 20 and the third kills, so death is seen to come with that
  // hit and not before.
  hit.damage = 40;
  player().takeHit(hit);
  player().takeHit(hit);
  EXPECT_FALSE(player().dead());
  player().takeHit(hit);
  ASSERT_TRUE(player().dead());
  player().takeHit(hit);  // dead already: no second fade
  const double t0 = engine.time().time();
  EXPECT_TRUE(overlay->activeSelf());
  // The overlay is switched on at once but starts fully transparent, so the screen does not jump
  // to black.
  EXPECT_EQ(overlay->get<Image>()->color.a, 0.0f);

  const double blackAt = t0 + 1.2, hiddenAt = blackAt + 1.0;
  double reportedAt = -1, hiddenSeenAt = -1;
  while (engine.time().time() < t0 + 3.0) {
    engine.frame(kFrame);
    const double now = engine.time().time();
    if (reportedAt < 0 && level->count("player dead: Player Died!") == 1) reportedAt = now;
    if (hiddenSeenAt < 0 && !overlay->activeSelf()) hiddenSeenAt = now;
    // The 1e-9 absorbs rounding in the summed frame times: 1.2 s is 72 frames, and the frame that
    // lands there must count as black. Halfway, at 0.6 s, the expected alpha is 0.5.
    if (now < blackAt - 1e-9) {
      EXPECT_NEAR(player().fadeAlpha(), (now - t0) / 1.2, 1e-4) << "at " << now - t0;
      EXPECT_EQ(reportedAt, -1.0);
    }
    if (now >= blackAt - 1e-9 && now < hiddenAt - 1e-9) {
      EXPECT_EQ(player().fadeAlpha(), 1.0f);
    }
  }
  EXPECT_NEAR(reportedAt, blackAt, 1e-6);
  EXPECT_NEAR(hiddenSeenAt, hiddenAt, 1e-6);
  // One call in all: the fourth hit and the frames after the report must not add another.
  EXPECT_EQ(level->calls.size(), 1u);
}

TEST_F(PlayerDeath, WithoutARegisteredLevelTheFadeStillRuns) {
  // The FakeLevel goes with its object, so level must not be used after this.
  level->object().destroy();
  spawnPlayer();
  frames(2);
  Hit hit;
  hit.damage = 500;
  player().takeHit(hit);
  // Long enough for the 1.2 s fade and the further second until the overlay is hidden.
  seconds(3);
  EXPECT_FALSE(playerRef->find("FadeCanvas/FadeOverlay")->activeSelf());
}

struct HealCase {
  const char* name;
  float hitPoints;
  float amount;
  bool ignoreMaximum;
  bool dead;
  float after;
};

class Healing : public KitWorld, public ::testing::WithParamInterface<HealCase> {};

TEST_P(Healing, AddsUpToTheMaximum) {
  const HealCase& c = GetParam();
  spawnPlayer();
  frames(1);
  if (c.dead) {
    Hit kill;
    kill.damage = 1000;
    player().takeHit(kill);
  }
  // Set after the killing hit, so that the case starts from its own number. Death is kept apart
  // from the hit points: writing them does not revive the player.
  player().hitPoints = c.hitPoints;
  player().heal(c.amount, c.ignoreMaximum);
  EXPECT_FLOAT_EQ(player().hitPoints, c.after);
}

INSTANTIATE_TEST_SUITE_P(Kit, Healing,
                         ::testing::Values(HealCase{"Below", 50, 20, false, false, 70},
                                           HealCase{"CappedAtMaximum", 95, 20, false, false, 100},
                                           HealCase{"PastTheMaximumWhenAsked", 95, 20, true, false, 115},
                                           HealCase{"NegativeIsNoHeal", 50, -20, false, false, 50},
                                           HealCase{"DeadStaysDead", -5, 20, false, true, -5}),
                         caseName<HealCase>);

class Movement : public KitWorld {
 protected:
  PlayerMovement& movement() { return *playerRef->get<PlayerMovement>(); }
  Vec3 feet() { return playerRef->transform().position(); }
};

TEST_F(Movement, WalksOnTheFloorWithTheKeysAndTurnsWithTheLookAxis) {
  floor();
  spawnPlayer({0, 0, 0});
  frames(5);
  engine.input().setKey(KeyCode::W, true);
  seconds(1);
  EXPECT_NEAR(feet().z, -5.0f, 0.2f);  // forward is -Z, 5 m/s
  EXPECT_NEAR(feet().y, 0.0f, 0.01f);
  EXPECT_TRUE(movement().grounded());
  engine.input().setKey(KeyCode::W, false);
  engine.input().look = {90, 0};  // a quarter turn to the right, this frame only
  frames(1);
  engine.input().setKey(KeyCode::W, true);
  // Measured from here because the first walk has already moved the player; the new direction
  // should add about 5 m along +X and nothing along Z.
  const Vec3 before = feet();
  seconds(1);
  EXPECT_NEAR(feet().x - before.x, 5.0f, 0.2f);
  EXPECT_NEAR(feet().z - before.z, 0.0f, 0.01f);
}

TEST_F(Movement, ATurnMadeFromOutsideIsKept) {
  floor();
  spawnPlayer();
  frames(2);
  playerRef->transform().setRotation(yawPitch(-90));  // a script points the rig
  playerRef->find("MainCamera")->transform().localRotation = yawPitch(0, 20);
  frames(3);
  // The movement has to take over angles written to the transforms instead of restoring its own:
  // yaw from the rig, pitch from the camera's local rotation.
  EXPECT_NEAR(movement().yaw(), -90, 1e-3f);
  EXPECT_NEAR(movement().pitch(), 20, 1e-3f);
  // Yaw -90 faces +X, and the pitch of 20 degrees shortens that component to cos 20, about 0.94.
  EXPECT_NEAR(Camera::main(engine)->forward().x, std::cos(glm::radians(20.0f)), 1e-4f);
}

TEST_F(Movement, StopsAtAWallAndSlidesAlongIt) {
  floor();
  box("Wall", {0, 1.5f, -3}, {20, 3, 0.5f});
  spawnPlayer({0, 0, 0});
  frames(2);
  player().externalControls = true;
  for (int i = 0; i < 120; ++i) {
    // The vector has length 1, so the sideways share is 0.6 of 5 m/s, or 3 m/s: up to 6 m in these
    // two seconds.
    player().controls.move = {0.6f, 0.8f};  // forward and to the right, into the wall
    frames(1);
  }
  // The wall's near face is at z = -2.75, and the body's radius of 0.4 stops the feet at -2.35.
  EXPECT_NEAR(feet().z, -3 + 0.25f + 0.4f, 0.02f);  // against the wall's face
  EXPECT_GT(feet().x, 3.0f);                        // slid along it
}

TEST_F(Movement, AMoveTooLongToCountInStepsStillMoves) {
  floor();
  spawnPlayer({0, 0, 0});
  frames(2);
  movement().move({3e9f, 0, 0});  // more steps than an int holds, were they not capped
  EXPECT_GT(feet().x, 1e9f);
}

TEST_F(Movement, FallsOntoTheFloorAndJumps) {
  floor();
  spawnPlayer({0, 3, 0});
  seconds(1.5);
  EXPECT_NEAR(feet().y, 0.0f, 0.01f);
  EXPECT_TRUE(movement().grounded());
  engine.input().setKey(KeyCode::Space, true);
  frames(1);
  engine.input().setKey(KeyCode::Space, false);
  float highest = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    highest = std::max(highest, feet().y);
  }
  // Jump height is v * v / (2 * g): 5.5 m/s against 18 m/s² gives about 0.84 m. The flight lasts
  // about 0.61 s, so the 60 frames include the landing.
  EXPECT_NEAR(highest, 5.5f * 5.5f / (2 * 18.0f), 0.1f);
  EXPECT_NEAR(feet().y, 0.0f, 0.01f);
}

struct LedgeCase {
  const char* name;
  float height;
  bool climbs;
};

class Ledges : public Movement, public ::testing::WithParamInterface<LedgeCase> {};

TEST_P(Ledges, StepsUpOnlySmallOnes) {
  const LedgeCase& c = GetParam();
  floor();
  // Centred at half its height, the box stands on the floor with its top at c.height.
  box("Ledge", {0, c.height / 2, -6}, {6, c.height, 6});  // near edge at z = -3
  spawnPlayer({0, 0, 0});
  frames(2);
  engine.input().setKey(KeyCode::W, true);
  // At 5 m/s this is at most 7.5 m. A climber is then still on the ledge, whose far edge is at z =
  // -9; a longer walk would drop it off the back and spoil the height check.
  seconds(1.5);
  if (c.climbs) {
    EXPECT_NEAR(feet().y, c.height, 0.02f);
    EXPECT_LT(feet().z, -4.0f);
  } else {
    EXPECT_NEAR(feet().y, 0.0f, 0.02f);
    EXPECT_NEAR(feet().z, -3 + 0.4f, 0.02f);
  }
}

// The cases bracket the step limit: 0.38 must be climbed and 0.6 must block.
INSTANTIATE_TEST_SUITE_P(Kit, Ledges,
                         ::testing::Values(LedgeCase{"Kerb", 0.2f, true}, LedgeCase{"Step", 0.38f, true},
                                           LedgeCase{"Crate", 0.6f, false}, LedgeCase{"Wall", 2.0f, false}),
                         caseName<LedgeCase>);

TEST_F(Movement, TheRigIsWiredForTheLevel) {
  floor();
  spawnPlayer({2, 0, 3}, 90);
  frames(1);
  Object& p = *playerRef.get();
  EXPECT_EQ(p.tag(), "Player");
  auto* body = p.get<CapsuleCollider>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->movable);
  EXPECT_EQ(p.layer(), kLayerIgnoreRaycast);
  EXPECT_NE(p.get<AudioSource>(), nullptr);
  const Camera* cam = Camera::main(engine);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(&cam->object(), p.find("MainCamera"));
  EXPECT_NEAR(cam->position().y, 1.6f, 1e-4f);
  EXPECT_NEAR(cam->forward().x, -1.0f, 1e-4f);  // yaw 90: facing -X
  // The camera's ray leaves the player's own body.
  box("Target", {-10, 1.6f, 3}, {1, 1, 1});
  // The ray starts within the rig, so reaching the target shows that the player's own collider is
  // passed over.
  const auto hit = engine.physics().raycast(cam->position(), cam->forward(), 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object()->name(), "Target");
}

}  // namespace
}  // namespace sp::kit::test

namespace sp::kit::test {
namespace {

TEST_F(KitWorld, TheHealthTextShowsThePlayersHitPointsRoundedUp) {
  floor();
  Object& player = spawnPlayer();
  auto& label = scene().createObject("HealthText");
  auto& text = label.add<Text>();
  label.add<HealthText>();
  frames(2);
  EXPECT_EQ(text.text, "100");
  Hit hit;
  hit.damage = 12.5f;
  player.get<Player>()->takeHit(hit);
  frames(1);
  // 100 - 12.5 = 87.5 is shown as 88. Rounding up keeps a player with a fraction of a point left
  // from reading 0.
  EXPECT_EQ(text.text, "88");
  hit.damage = 500;
  player.get<Player>()->takeHit(hit);
  frames(1);
  EXPECT_EQ(text.text, "0");
  player.get<Player>()->hitPoints = 1e30f;  // beyond an int
  frames(1);
  // The label caps the value before making it an integer, since converting a float beyond the
  // range of int is undefined in C++.
  EXPECT_EQ(text.text, "1000000000");
}

}  // namespace
}  // namespace sp::kit::test

namespace sp::kit::test {
namespace {

// The look of a frame, as the player's settings turn it: sensitivity scales both axes,
// invert-Y turns the pitch round and leaves the yaw.
TEST(ReadControls, SensitivityScalesTheLookAndInvertYTurnsOnlyThePitch) {
  struct Case {
    float sensitivity;
    bool invertY;
    Vec2 look;
  };
  const Case cases[] = {
      {1, false, {10, 4}},
      {2, false, {20, 8}},
      {1, true, {10, -4}},
      {0.5f, true, {5, -2}},
  };
  for (const Case& c : cases) {
    Input input;
    input.look = {10, 4};
    // Needs no engine: an Input, default bindings and the two settings go in. With 0.5 and
    // inversion, {10, 4} becomes {5, -2}.
    const Controls got = readControls(input, Bindings{}, c.sensitivity, c.invertY);
    EXPECT_FLOAT_EQ(got.look.x, c.look.x) << c.sensitivity << " " << c.invertY;
    EXPECT_FLOAT_EQ(got.look.y, c.look.y) << c.sensitivity << " " << c.invertY;
  }
}

}  // namespace
}  // namespace sp::kit::test
