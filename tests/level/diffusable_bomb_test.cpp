// The bomb: the aiming test, the defusal scene, the hand-back while targets remain,
// and the final defusal that freezes the countdown and wins the level.
#include "level/diffusable_bomb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/visual.h"
#include "kit/player_weapons.h"
#include "level/minimap_marker.h"
#include "level/time_limit.h"
#include "level_scene.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

using test::LevelOptions;
using test::LevelScene;

const char* const kWin = "Canvas/WinCanvas";

// A bomb at `at` under `group`: its trigger volume, the part to aim at (tagged
// "Enemy"), and the objects of its defusal scene.
Object& makeBomb(Object& group, const std::string& name, Vec3 at) {
  Object& bomb = group.createChild(name);
  bomb.transform().setPosition(at);
  // The volume reaches 2 metres from the bomb each way, so a player 1 metre off is inside it and
  // one 6 metres off is outside.
  auto& volume = bomb.add<BoxCollider>();
  volume.isTrigger = true;
  volume.size = {4, 4, 4};
  auto& defuse = bomb.add<DiffusableBomb>();
  bomb.add<MinimapMarker>();
  defuse.animator = &bomb.add<Animator>();
  defuse.DetonatedString = "Detonated";
  Object& part = bomb.createChild("BombBody");
  part.setTag("Enemy");
  // Puts the part level with the player's view: `stand` turns the player without tilting, so the
  // aiming ray has to meet it at this height.
  part.transform().localPosition = {0, 1.6f, 0};
  part.add<BoxCollider>();
  Object& cam = bomb.createChild("myCam");
  // Starts off because `defusing()` takes this object's active flag as the sign that the defusal
  // scene is running.
  cam.setActive(false);
  defuse.myCam = &cam;
  Object& pliers = bomb.createChild("pliers");
  pliers.setActive(false);
  defuse.pliers = &pliers;
  defuse.timerText = &bomb.createChild("timerText").add<Text3D>();
  defuse.ParticleSystem = &bomb.createChild("ParticleSystem");
  return bomb;
}

// Tests fill this with designated initialisers, which C++ accepts only in declaration order, so
// reordering the fields can break them.
struct BombLevel {
  int bombs = 1;
  bool countdown = true;
  float countdownSeconds = 60;
  bool strayEnemy = false;  // an enemy not from the pool, still alive
  int selectedWeapon = 0;   // stored before the level starts
};

LevelOptions bombLevel(BombLevel b) {
  LevelOptions o;
  // One enemy in each entry, so a single `kill()` is enough to bring out the bombs in `reveal()`.
  o.enemies.assign(20, 1);
  o.isBombDiffuse = true;
  // `b` is captured by value because the callback runs after this function has returned.
  o.extra = [b](Scene& s, GameManager& gm) {
    // Slots count from 0, Unarmed, to 3, Shotgun. The stored weapon index leaves out Unarmed, so
    // index 2 means slot 3.
    gm.player = test::playerRig({"Unarmed", "Pistol", "Rifle", "Shotgun"});
    // The level's entry in Bomb: a group that shows all of the level's bombs at once.
    Object& group = s.createObject("LevelBombs");
    group.setActive(false);
    for (int i = 0; i < b.bombs; ++i)
      makeBomb(group, "Bomb" + std::to_string(i), {20.0f * static_cast<float>(i), 0, -10});
    gm.Bomb.assign(20, Ref<Object>(&group));
    if (b.countdown) {
      Object& host = s.createObject("TimeLimit");
      auto& countdown = host.add<TimeLimit>();
      countdown.totalTime = b.countdownSeconds;
      Object& timer = host.createChild("timer");
      timer.add<Text>();
      countdown.timer = &timer;
    }
    if (b.strayEnemy) s.createObject("StrayEnemy").setTag("Enemy");
  };
  return o;
}

class BombScene {
 public:
  LevelScene level;
  explicit BombScene(BombLevel b = {}) : level(bombLevel(b)) {
    // Stored before `load()`, because the level picks the player's starting weapon from it.
    level.setKey(keys::SelectedWeapon, b.selectedWeapon);
    level.load();
  }

  Object& player() { return *level.engine.findWithTag("Player"); }
  Object& bomb(int i) { return level.obj("LevelBombs/Bomb" + std::to_string(i)); }
  kit::PlayerWeapons& weapons() { return *player().get<kit::PlayerWeapons>(); }
  std::string timer(int i) { return bomb(i).find("timerText")->get<Text3D>()->text; }
  std::string countdown() { return level.text("TimeLimit/timer").text; }

  // The last enemy dies: the level's bombs show.
  void reveal() {
    level.kill();
    // An ASSERT in a helper ends just the helper: the calling test records the failure and runs
    // on.
    ASSERT_TRUE(level.obj("LevelBombs").activeSelf());
  }
  // Stand `offset` from bomb i, facing along -Z (at the bomb when it is ahead), or `yaw`.
  void stand(int i, Vec3 offset, float yaw = 0) {
    player().transform().setPositionAndRotation(bomb(i).transform().position() + offset, yawPitch(yaw));
  }
  bool defusing(int i) { return bomb(i).find("myCam")->activeSelf(); }
};

TEST(DiffusableBomb, TheLastBombShowsNineEightBlankThenFreezesTheClockAndWins) {
  BombScene scene;
  scene.reveal();
  scene.stand(0, {0, 0, 1});
  ASSERT_EQ(scene.level.framesUntil([&] { return scene.defusing(0); }, 10) >= 0, true);
  Object& bomb = scene.bomb(0);
  EXPECT_FALSE(bomb.find("ParticleSystem")->activeSelf());
  EXPECT_FALSE(bomb.get<BoxCollider>()->enabled());
  EXPECT_EQ(bomb.find("BombBody")->tag(), "Untagged");
  EXPECT_EQ(scene.weapons().targetWeapon(), 0);
  EXPECT_FALSE(scene.level.gm().CFCanvas->enabled());
  EXPECT_TRUE(bomb.find("pliers")->activeSelf());
  EXPECT_TRUE(bomb.get<Animator>()->getBool("Detonated"));
  EXPECT_FALSE(bomb.get<MinimapMarker>()->active);
  EXPECT_EQ(scene.timer(0), "");

  // The counts follow one another: 9 at step 100, 8 at 200, blank at 300, and the win another 200
  // later, at 500.
  EXPECT_EQ(scene.level.framesUntil([&] { return scene.timer(0) == "9"; }), 100);
  EXPECT_EQ(scene.level.framesUntil([&] { return scene.timer(0) == "8"; }), 100);
  EXPECT_EQ(scene.level.framesUntil([&] { return scene.timer(0).empty(); }), 100);
  // A count of 0 means no countdown sequence is running; a clock still ticking shows 1, as in the
  // tests where a target remains.
  EXPECT_EQ(TimeLimit::instance(scene.level.engine)->sequenceCount(), 0u) << "the countdown is frozen at once";
  const std::string clockBefore = scene.countdown();
  EXPECT_EQ(scene.level.framesUntil([&] { return scene.level.open(kWin); }), 200);
  scene.level.advance(5.0);
  EXPECT_EQ(scene.countdown(), clockBefore);
  EXPECT_TRUE(scene.defusing(0)) << "the close-up stays on behind the win screen";
  EXPECT_FALSE(scene.level.gm().CFCanvas->enabled());
  EXPECT_EQ(scene.weapons().currentWeapon(), 0);
}

struct AimCase {
  const char* what;
  Vec3 offset;
  float yaw;
};

class NoDefusal : public testing::TestWithParam<AimCase> {};

TEST_P(NoDefusal, NothingHappensHoweverLongThePlayerStays) {
  BombScene scene;
  scene.reveal();
  scene.stand(0, GetParam().offset, GetParam().yaw);
  // As long as a complete defusal up to the win, so a late start would show as well.
  scene.level.advance(5.0);
  EXPECT_FALSE(scene.defusing(0));
  EXPECT_TRUE(scene.bomb(0).get<BoxCollider>()->enabled());
  EXPECT_EQ(scene.bomb(0).find("BombBody")->tag(), "Enemy");
  EXPECT_TRUE(scene.level.gm().CFCanvas->enabled());
}

// Each row breaks one condition: the first two are in the volume but aim past the bomb, the third
// aims right from beyond the volume's 2 metres.
INSTANTIATE_TEST_SUITE_P(Aims, NoDefusal,
                         testing::Values(AimCase{"inside, looking away", {0, 0, 1}, 180},
                                         AimCase{"inside, looking sideways at nothing", {0, 0, 1}, 90},
                                         AimCase{"outside, looking at it", {0, 0, 6}, 0}),
                         [](const auto& row) { return testing_support::namePart(row.param.what); });

TEST(DiffusableBomb, TheFirstObjectOnTheRayIsTheOneThatLosesItsTag) {
  BombScene scene;
  scene.reveal();
  Object& crate = scene.level.engine.activeScene().createObject("TaggedCrate");
  crate.setTag("Enemy");
  crate.add<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
  // The crate spans 0.55 to 1.05 metres in front of the bomb, at the height of its part. The
  // player therefore stands at 1.5 here: the usual 1 metre would fall within the crate's extent,
  // and 1.5 is still inside the volume.
  crate.transform().setPosition(scene.bomb(0).transform().position() + Vec3{0, 1.6f, 0.8f});
  scene.stand(0, {0, 0, 1.5f});
  ASSERT_GE(scene.level.framesUntil([&] { return scene.defusing(0); }, 10), 0);
  // Losing the tag is what takes an object out of the remaining targets, so here the crate is
  // cleared and the bomb's part still counts.
  EXPECT_EQ(crate.tag(), "Untagged");
  EXPECT_EQ(scene.bomb(0).find("BombBody")->tag(), "Enemy");
  // The bomb's own part still counts as a target: control comes back, no win.
  scene.level.advance(4.5);
  EXPECT_TRUE(scene.level.gm().CFCanvas->enabled());
  scene.level.advance(3.0);
  EXPECT_FALSE(scene.level.open(kWin));
}

TEST(DiffusableBomb, TwoBombsTheFirstHandsBackTheSecondWins) {
  BombScene scene(BombLevel{.bombs = 2});
  scene.level.setKey(keys::SelectedWeapon, 0);
  scene.reveal();
  scene.stand(0, {0, 0, 1});
  ASSERT_GE(scene.level.framesUntil([&] { return scene.defusing(0); }, 10), 0);
  scene.level.setKey(keys::SelectedWeapon, 2);  // read at the hand-back, not now
  // Together with the next advance this pins the hand-back to 4.5 seconds, half a second before a
  // win would come.
  scene.level.advance(4.49);
  EXPECT_FALSE(scene.level.gm().CFCanvas->enabled());
  scene.level.advance(0.01);
  EXPECT_TRUE(scene.level.gm().CFCanvas->enabled());
  EXPECT_FALSE(scene.defusing(0));
  // Index 2, written during the defusal, gives slot 3; the value 0 from the level's start would
  // have given 1.
  EXPECT_EQ(scene.weapons().targetWeapon(), 3);
  // Handing back switches off the close-up camera; the pliers and the Animator flag are left as
  // the defusal set them.
  EXPECT_TRUE(scene.bomb(0).find("pliers")->activeSelf());
  EXPECT_TRUE(scene.bomb(0).get<Animator>()->getBool("Detonated"));
  EXPECT_EQ(scene.timer(0), "");
  EXPECT_EQ(TimeLimit::instance(scene.level.engine)->sequenceCount(), 1u) << "the clock still runs";
  scene.level.advance(3.0);
  EXPECT_FALSE(scene.level.open(kWin));

  scene.stand(1, {0, 0, 1});
  ASSERT_GE(scene.level.framesUntil([&] { return scene.defusing(1); }, 10), 0);
  scene.level.advance(5.0);
  EXPECT_TRUE(scene.level.open(kWin));
  EXPECT_EQ(TimeLimit::instance(scene.level.engine)->sequenceCount(), 0u);
}

TEST(DiffusableBomb, AnEnemyStillAliveKeepsTheLevelGoing) {
  // The stray object is nothing but a tag: whatever still carries "Enemy" counts as a target and
  // holds back the win.
  BombScene scene(BombLevel{.strayEnemy = true});
  scene.reveal();
  scene.stand(0, {0, 0, 1});
  ASSERT_GE(scene.level.framesUntil([&] { return scene.defusing(0); }, 10), 0);
  scene.level.advance(4.5);
  EXPECT_TRUE(scene.level.gm().CFCanvas->enabled());
  EXPECT_EQ(scene.weapons().targetWeapon(), 1);
  scene.level.advance(5.0);
  EXPECT_FALSE(scene.level.open(kWin));
  EXPECT_EQ(TimeLimit::instance(scene.level.engine)->sequenceCount(), 1u);
}

struct HandBackCase {
  // Covers the largest int, where adding 1 for the slot before checking the range would overflow.
  int selectedWeapon;
  int slot;
  const char* logged;  // part of the error line, or "" for none
};

class HandBackSlot : public testing::TestWithParam<HandBackCase> {};

TEST_P(HandBackSlot, IsTheSlotTheLevelStartedOn) {
  const HandBackCase& c = GetParam();
  BombScene scene(BombLevel{.strayEnemy = true, .selectedWeapon = c.selectedWeapon});
  // Start and hand-back have to agree, so the same slot is checked here and again after the
  // defusal.
  EXPECT_EQ(scene.weapons().currentWeapon(), c.slot);
  scene.reveal();
  scene.stand(0, {0, 0, 1});
  ASSERT_GE(scene.level.framesUntil([&] { return scene.defusing(0); }, 10), 0);
  // Starting the level with a bad index may log an error too; clearing the log leaves just what
  // comes from here on.
  scene.level.engine.log().clear();
  scene.level.advance(4.5);
  EXPECT_EQ(scene.weapons().targetWeapon(), c.slot);
  if (*c.logged)
    EXPECT_TRUE(scene.level.engine.log().contains(c.logged, LogLevel::Error));
  else
    EXPECT_FALSE(scene.level.engine.log().contains("slot", LogLevel::Error));
}

// A weapon the rig does not have, or a value that is no weapon index, gives slot 1.
INSTANTIATE_TEST_SUITE_P(Weapons, HandBackSlot,
                         testing::Values(HandBackCase{2, 3, ""}, HandBackCase{3, 1, "slot 4 does not exist"},
                                         HandBackCase{-1, 1, "SelectedWeapon -1"},
                                         HandBackCase{-2147483647 - 1, 1, "SelectedWeapon -2147483648"},
                                         HandBackCase{2147483647, 1, "SelectedWeapon 2147483647"}),
                         [](const auto& row) { return testing_support::rowName("Weapon", row.param.selectedWeapon); });

TEST(DiffusableBomb, ATimeOutDuringTheDefusalIsNotReplacedByTheWin) {
  // The clock runs out 2 seconds in, well before the win due at 5 seconds, so both endings compete
  // in one level.
  BombScene scene(BombLevel{.countdownSeconds = 2});
  scene.reveal();
  scene.stand(0, {0, 0, 1});
  ASSERT_GE(scene.level.framesUntil([&] { return scene.defusing(0); }, 10), 0);
  scene.level.advance(2.0);
  EXPECT_TRUE(scene.level.open("Canvas/DeathCanvas"));
  scene.level.advance(6.0);
  EXPECT_EQ(scene.timer(0), "") << "the defusal still finishes";
  EXPECT_FALSE(scene.level.open(kWin));
  EXPECT_EQ(scene.level.text("Canvas/DeathCanvas/messageBox").text, "Time Out!");
}

TEST(DiffusableBomb, WithoutACountdownTheLastDefusalStillWins) {
  BombScene scene(BombLevel{.countdown = false});
  scene.reveal();
  scene.stand(0, {0, 0, 1});
  ASSERT_GE(scene.level.framesUntil([&] { return scene.defusing(0); }, 10), 0);
  // The same 500 steps as with a clock, 100 + 100 + 100 + 200, so the missing TimeLimit neither
  // stops nor shifts the win.
  EXPECT_EQ(scene.level.framesUntil([&] { return scene.level.open(kWin); }), 500);
}

}  // namespace
}  // namespace sp
