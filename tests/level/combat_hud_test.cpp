// The combat HUD against the kit's real player, enemies and weapons: the hit marker for
// what a hit did, the crosshair's spread, the direction of each hit taken, the hurt
// flash and the low-health state; and the kill notice against the level controller.
#include "level/combat_hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/camera.h"
#include "engine/engine.h"
#include "kit/player_movement.h"
#include "kit/player_weapons.h"
#include "tests/kit/kit_fixture.h"
#include "tests/level/level_scene.h"

namespace sp {
namespace {

using kit::test::kFrame;

Object& widget(Object& parent, const std::string& name, Rect rect = {0, 0, 10, 10}) {
  Object& o = parent.createChild(name);
  o.add<RectTransform>().rect = rect;
  return o;
}

// The HUD with bare widgets: what it shows is read from their active flags and fields.
CombatHud& addHud(Scene& scene) {
  // The name is part of the path that `active()` builds, so the two must change together. Nothing
  // below hands the player to the HUD; it has to find the player itself.
  Object& root = scene.createObject("CombatFeedback");
  root.add<RectTransform>();
  root.add<AudioSource>();
  auto& hud = root.add<CombatHud>();
  const char* markers[] = {"HitMarkerBody", "HitMarkerHeadshot", "HitMarkerKill"};
  // The order follows the Marker values: Body, Headshot and Kill are 1, 2 and 3, so marker m
  // lights slot m - 1. The HitMarker test relies on this.
  for (std::size_t i = 0; i < 3; ++i) hud.hitMarkers[i] = Ref<Object>(widget(root, markers[i]));
  for (std::size_t i = 0; i < 4; ++i) hud.spreadTicks[i] = Ref<Object>(widget(root, "Tick" + std::to_string(i)));
  for (std::size_t i = 0; i < CombatHud::kDirectionMarkers; ++i)
    hud.directionMarkers[i] = Ref<Image>(widget(root, "Direction" + std::to_string(i)).add<Image>());
  hud.hurtFlash = Ref<Image>(widget(root, "HurtFlash").add<Image>());
  hud.lowHealthVignette = Ref<Image>(widget(root, "LowHealthVignette").add<Image>());
  hud.healthText = Ref<Text>(widget(root, "HealthText").add<Text>());
  hud.healthColor = Color::rgba8(0, 200, 0);
  hud.lowHealthColor = Color::rgba8(200, 0, 0);
  hud.heartbeatSound = makeClip("heartbeat", 0.4);
  hud.markerSound = makeClip("marker_tick", 0.05);
  Object& notice = widget(root, "KillNotice");
  hud.killNotice = Ref<Object>(notice);
  hud.killTitle = Ref<Text>(widget(notice, "KillTitle").add<Text>());
  hud.killCoins = Ref<Text>(widget(notice, "KillCoins").add<Text>());
  return hud;
}

// Looks for a body part with this name and a collider of its own; a part without one is passed
// over. An unknown name is recorded as a failure but does not end the test, so the enemy's first
// collider is returned to have something to refer to.
Collider& partNamed(kit::Enemy& enemy, const std::string& name) {
  for (kit::BodyPart* part : enemy.object().getAllInChildren<kit::BodyPart>())
    if (part->object().name() == name)
      if (auto* c = part->object().get<Collider>()) return *c;
  ADD_FAILURE() << "no part " << name;
  return *enemy.object().getInChildren<Collider>();
}

int played(Engine& engine, const std::string& clip) {
  int n = 0;
  for (const auto& r : engine.audio().history()) n += r.clip == clip ? 1 : 0;
  return n;
}

class CombatHudWorld : public ::testing::Test, public kit::test::World {
 protected:
  // The HUD is in the scene before the player exists, so it must cope with a player who appears
  // later. The two frames let both start up before a test acts on them.
  void SetUp() override {
    floor();
    hud = Ref<CombatHud>(addHud(scene()));
    spawnPlayer();
    frames(2);
  }
  CombatHud& h() { return *hud.get(); }
  // A hit from `from` (an attacker standing there), as an enemy's shot would land.
  void hurtFrom(Vec3 from, float damage = 5) {
    // Each call makes a new object, so two hits from one spot carry different attackers with the
    // same position.
    Object& shooter = scene().createObject("Shooter");
    shooter.transform().setPosition(from);
    kit::Hit hit;
    hit.damage = damage;
    hit.attacker = Ref<Object>(shooter);
    hit.attackerPosition = from;
    player().takeHit(hit);
  }
  bool active(const char* path) { return engine.findByPath(std::string("CombatFeedback/") + path)->activeSelf(); }

  Ref<CombatHud> hud;
};

// --- What the player hits.

struct MarkerCase {
  const char* name;
  const char* part;
  float damage;
  bool byPlayer;
  CombatHud::Marker marker;
};

class HitMarker : public CombatHudWorld, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(HitMarker, TellsABodyHitAHeadshotAndAKillApartAndGoes) {
  const MarkerCase& c = GetParam();
  kit::Enemy& enemy = spawnEnemy({0, 0, -10});  // 100 hit points, the head 2.5 times
  frames(1);
  kit::Hit hit;
  hit.damage = c.damage;
  if (c.byPlayer) {
    hit.attacker = playerRef;
    hit.attackerPosition = playerRef->transform().position();
  }
  // The hit has to be accepted in the row without an attacker too; otherwise a missing marker
  // there would prove nothing.
  ASSERT_TRUE(kit::applyHit(partNamed(enemy, c.part), hit));
  // No frame runs between the hit and these checks, so the HUD has to react inside `applyHit` and
  // not at its next update.
  EXPECT_EQ(h().marker(), c.marker);
  const char* groups[] = {"HitMarkerBody", "HitMarkerHeadshot", "HitMarkerKill"};
  // Kill is 3, so slot 2 is expected to be lit; None is 0 and matches no slot, which expects all
  // three to be dark.
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(active(groups[i]), static_cast<std::size_t>(c.marker) == i + 1) << groups[i];
  EXPECT_EQ(played(engine, "marker_tick"), c.marker == CombatHud::Marker::None ? 0 : 1);
  seconds(CombatHud::kKillMarkerSeconds + 2 * kFrame);
  EXPECT_EQ(h().marker(), CombatHud::Marker::None);
  for (const char* g : groups) EXPECT_FALSE(active(g)) << g;
}

// With the head counting 2.5 times, 10 damage there takes 25 of 100 hit points and leaves a plain
// headshot, while 500 kills through head or torso, and Kill wins over Headshot.
INSTANTIATE_TEST_SUITE_P(Level, HitMarker,
                         ::testing::Values(MarkerCase{"Body", "Torso", 10, true, CombatHud::Marker::Body},
                                           MarkerCase{"Leg", "LegL", 10, true, CombatHud::Marker::Body},
                                           MarkerCase{"Head", "Head", 10, true, CombatHud::Marker::Headshot},
                                           MarkerCase{"Kill", "Torso", 500, true, CombatHud::Marker::Kill},
                                           MarkerCase{"HeadshotKill", "Head", 500, true, CombatHud::Marker::Kill},
                                           MarkerCase{"NotThePlayers", "Torso", 10, false, CombatHud::Marker::None}),
                         testing_support::caseName<MarkerCase>);

TEST_F(CombatHudWorld, ThePelletsOfOneShotShowTheStrongestMarkerWithOneTickAndABodyShowsNone) {
  kit::Enemy& enemy = spawnEnemy({0, 0, -10});
  frames(1);
  kit::Hit hit;
  hit.attacker = playerRef;
  hit.attackerPosition = playerRef->transform().position();
  Collider& torso = partNamed(enemy, "Torso");
  hit.damage = 500;
  kit::applyHit(torso, hit);  // the kill
  hit.damage = 10;
  kit::applyHit(torso, hit);  // a later pellet of the same shot, on the body
  EXPECT_EQ(h().marker(), CombatHud::Marker::Kill);
  EXPECT_EQ(played(engine, "marker_tick"), 1);
  // The kill marker has to run out first, or it would hide whether the next hit brought up a new
  // one.
  seconds(CombatHud::kKillMarkerSeconds + 2 * kFrame);
  kit::applyHit(torso, hit);  // the dead body: nothing to mark
  EXPECT_EQ(h().marker(), CombatHud::Marker::None);
}

TEST_F(CombatHudWorld, TheSpreadTicksShowTheConeAndOpenWithShotsAndMovementThenClose) {
  Camera& camera = *playerRef->getInChildren<Camera>();
  const float cone = playerRef->get<kit::PlayerWeapons>()->currentBehaviour()->stats.spreadDegrees;
  // Projects the cone's angle to pixels, with half the field of view spanning 360 pixels. For a
  // field of 60 degrees, a cone of 1 degree gives 0.01746 / 0.57735 * 360, about 10.9 pixels.
  const float atRest = std::tan(glm::radians(cone)) / std::tan(glm::radians(camera.fieldOfView / 2)) * 360;
  seconds(0.5);
  EXPECT_NEAR(h().spreadPixels(), atRest, 0.5f);
  // Ticks sit out at the spread, either side of the centre.
  const Rect up = hud->spreadTicks[0]->get<RectTransform>()->rect;
  // Tick 0 is the upper one and y grows downwards, so its lower edge, y + h, is what lies one
  // spread above the centre.
  EXPECT_NEAR(h().centre.y - (up.y + up.h), h().spreadPixels(), 0.01f);

  player().externalControls = true;
  float widest = 0;
  for (int frame = 0; frame < 60; ++frame) {  // as fast as the pistol fires, for a second
    // Pressed on frames 0, 15, 30 and 45 and released in between, so each press is a separate pull
    // of the trigger.
    player().controls.fire = frame % 15 == 0;
    frames(1);
    widest = std::max(widest, h().spreadPixels());
  }
  player().controls.fire = false;
  EXPECT_GT(widest, atRest + 5);
  seconds(1.5);
  EXPECT_NEAR(h().spreadPixels(), atRest, 0.5f);

  player().controls.move = {0, 1};
  seconds(0.5);
  EXPECT_GT(h().spreadPixels(), atRest + 10);
  player().controls.move = {0, 0};
  seconds(1.0);
  EXPECT_NEAR(h().spreadPixels(), atRest, 0.5f);
}

// --- What hits the player.

struct DirectionCase {
  const char* name;
  Vec3 from;  // the player stands at the origin facing -z
  float bearing;
};

class DamageDirection : public CombatHudWorld, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(DamageDirection, PointsWhereTheHitCameFromAndTurnsWithThePlayer) {
  const DirectionCase& c = GetParam();
  hurtFrom(c.from);
  frames(1);
  const auto live = h().directions();
  ASSERT_TRUE(live[0].live);
  // `remainder` brings the difference into -180 to 180, so equal directions written a full turn
  // apart match: a reported -180 against an expected 180 gives -360, which becomes 0.
  EXPECT_NEAR(std::remainder(live[0].bearing - c.bearing, 360.0f), 0, 0.5f);
  EXPECT_TRUE(hud->directionMarkers[0]->object().activeSelf());
  EXPECT_FLOAT_EQ(hud->directionMarkers[0]->angle, live[0].bearing);
  // A quarter turn to the right brings what was on the right ahead.
  playerRef->transform().setRotation(yawPitch(-90));
  frames(1);
  // The hit is not repeated, so the HUD must remember where it came from and work out the bearing
  // anew after the turn. For BehindLeft the expectation is -135 - 90 = -225, which matches a
  // reported 135.
  EXPECT_NEAR(std::remainder(h().directions()[0].bearing - (c.bearing - 90), 360.0f), 0, 0.5f);
  seconds(CombatHud::kDirectionSeconds);
  EXPECT_FALSE(h().directions()[0].live);
  EXPECT_FALSE(hud->directionMarkers[0]->object().activeSelf());
}

// The bearing follows atan2(x, -z): BehindLeft has x = -20 and -z = -20, hence -135. Right is 1
// metre up and still 90, since height plays no part.
INSTANTIATE_TEST_SUITE_P(Level, DamageDirection,
                         ::testing::Values(DirectionCase{"Ahead", {0, 0, -30}, 0},
                                           DirectionCase{"Right", {30, 1, 0}, 90},
                                           DirectionCase{"Behind", {0, 0, 30}, 180},
                                           DirectionCase{"Left", {-30, 0, 0}, -90},
                                           DirectionCase{"BehindLeft", {-20, 0, 20}, -135}),
                         testing_support::caseName<DirectionCase>);

TEST_F(CombatHudWorld, EachAttackerKeepsOneMarkerAndAHitFromNowhereOnlyFlashes) {
  hurtFrom({0, 0, 30});
  frames(1);
  hurtFrom({0, 0, 30});  // the same shooter again renews its marker
  hurtFrom({30, 0, 0});
  frames(1);
  int live = 0;
  for (const auto& d : h().directions()) live += d.live ? 1 : 0;
  // Three hits leave two markers, although `hurtFrom` made three separate objects: the repeat from
  // the same place shares a marker with the first.
  EXPECT_EQ(live, 2);

  seconds(CombatHud::kDirectionSeconds + kFrame);
  kit::Hit nowhere;  // no attacker: nothing says where it came from
  nowhere.damage = 5;
  player().takeHit(nowhere);
  frames(1);
  for (const auto& d : h().directions()) EXPECT_FALSE(d.live);
  EXPECT_TRUE(h().hurtFlashing());
  EXPECT_GT(hud->hurtFlash->color.a, 0.0f);
  seconds(CombatHud::kFlashSeconds);
  EXPECT_FALSE(h().hurtFlashing());
}

TEST_F(CombatHudWorld, ABlastPointsToWhereItWentOffEvenWhenThePlayerThrewIt) {
  kit::Hit blast;
  blast.damage = 5;
  blast.explosion = true;
  blast.attacker = playerRef;  // the player's own grenade
  // This is the player's own position and so gives no direction; the bearing has to come from the
  // blast itself.
  blast.attackerPosition = playerRef->transform().position();
  blast.point = {0, 1, 0.4f};
  blast.direction = {0, 0, -1};  // from a blast behind, towards the player
  player().takeHit(blast);
  frames(1);
  ASSERT_TRUE(h().directions()[0].live);
  EXPECT_NEAR(std::fabs(h().directions()[0].bearing), 180, 0.5f);
}

struct HealthCase {
  const char* name;
  float hitPoints;
  bool low;
  int beatsIn3s;
};

class LowHealth : public CombatHudWorld, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(LowHealth, ColoursTheHealthShowsTheVignetteAndBeatsFasterAsItFalls) {
  const HealthCase& c = GetParam();
  // Sets the field directly, with no hit, so the HUD has to read the hit points as it updates
  // instead of waiting for damage.
  player().hitPoints = c.hitPoints;
  frames(1);
  EXPECT_EQ(h().lowHealth(), c.low);
  EXPECT_EQ(hud->lowHealthVignette->object().activeSelf(), c.low);
  EXPECT_EQ(hud->healthText->color, c.low ? h().lowHealthColor : h().healthColor);
  seconds(3.0 - kFrame / 2);
  EXPECT_EQ(played(engine, "heartbeat"), c.beatsIn3s);
  player().heal(100);
  frames(1);
  EXPECT_FALSE(h().lowHealth());
  EXPECT_FALSE(hud->lowHealthVignette->object().activeSelf());
  EXPECT_EQ(hud->healthText->color, h().healthColor);
}

// 31 against 30 pins the limit as inclusive: exactly 30 already counts as low. From 30 down to 1
// the beats in three seconds rise from 3 to 5.
INSTANTIATE_TEST_SUITE_P(Level, LowHealth,
                         ::testing::Values(HealthCase{"Healthy", 31, false, 0},
                                           HealthCase{"AtTheThreshold", 30, true, 3},
                                           HealthCase{"NearlyDead", 1, true, 5}),
                         testing_support::caseName<HealthCase>);

TEST_F(CombatHudWorld, TheDeadAreNotInLowHealth) {
  kit::Hit hit;
  // More than the player's hit points, which leaves a value that would be under the limit of 30;
  // death has to be excluded separately.
  hit.damage = 1000;
  player().takeHit(hit);
  frames(1);
  EXPECT_TRUE(player().dead());
  EXPECT_FALSE(h().lowHealth());
}

// --- The kill notice, from the level controller's news.

class KillNotice : public ::testing::Test {
 protected:
  KillNotice() {
    test::LevelOptions o;
    o.extra = [this](Scene& s, GameManager&) { hud = Ref<CombatHud>(addHud(s)); };
    level = std::make_unique<test::LevelScene>(std::move(o));
    level->load();
  }
  std::string title() { return hud->killTitle->text; }
  // Text left over in a hidden line would look like a payment, so a switched-off line reads as
  // "(hidden)" whatever it holds.
  std::string coins() { return hud->killCoins->object().activeSelf() ? hud->killCoins->text : "(hidden)"; }
  bool shown() { return hud->killNotice->activeSelf(); }

  std::unique_ptr<test::LevelScene> level;
  // Declared after `level`, so it is destroyed first, while the scene it refers to still exists.
  Ref<CombatHud> hud;
};

TEST_F(KillNotice, TellsEachKillWithItsCoinsAddsUpQuickKillsAndStartsAfreshLater) {
  EXPECT_FALSE(shown());
  level->kill();
  level->frames(1);
  EXPECT_TRUE(shown());
  EXPECT_EQ(title(), "ENEMY DOWN");
  EXPECT_EQ(coins(), "+50 coins");
  level->advance(1.0);
  level->kill();
  // The headshot is reported after its kill and changes the title already shown. The second kill
  // falls within the notice's time, so the count becomes 2 and the coins add up, 50 + 50.
  level->gm().addHeadshot();
  EXPECT_EQ(title(), "HEADSHOT x2");
  EXPECT_EQ(coins(), "+100 coins");
  level->advance(CombatHud::kNoticeSeconds + test::kStep);
  EXPECT_FALSE(shown());
  // A kill whose body stays pays nothing: no coins line.
  level->gm().onEnemyDead();
  EXPECT_EQ(title(), "ENEMY DOWN");
  EXPECT_EQ(coins(), "(hidden)");
}

}  // namespace
}  // namespace sp
