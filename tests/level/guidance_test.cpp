// The player's guidance in a level: the minimap's walls, its enemy dots (near or seen,
// never through a wall) and its markers (shown once a bomb is revealed, off when its
// defusal starts), and Bomb mode's beacon and typed hint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "kit/enemy.h"
#include "kit/player_weapons.h"
#include "level/bomb_guide.h"
#include "level/diffusable_bomb.h"
#include "level/minimap.h"
#include "level/minimap_marker.h"
#include "level_scene.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

using test::LevelOptions;
using test::LevelScene;

// The player of level 0 stands at (0, 0, 5) facing -Z.
constexpr Vec3 kPlayerAt{0, 0, 5};

// The size is the full extent, so the floor, centred at y -0.25 and 0.5 thick, has its top at y 0,
// where the player stands. The yaw is in degrees.
void box(Object& geometry, const std::string& name, Vec3 centre, Vec3 size, float yaw = 0) {
  Object& o = geometry.createChild(name);
  o.transform().localPosition = centre;
  o.transform().localRotation = yawPitch(yaw);
  o.add<BoxCollider>().size = size;
}

// A bomb as the level scene builds one: trigger volume, the part to aim at, the close-up
// camera, the marker and the beacon.
void bomb(Object& group, Vec3 at) {
  Object& b = group.createChild("Bomb");
  b.transform().setPosition(at);
  auto& volume = b.add<BoxCollider>();
  // Centred on the bomb and reaching 2 m to each side, so a player 1 m away stands inside it.
  volume.isTrigger = true;
  volume.size = {4, 4, 4};
  auto& defuse = b.add<DiffusableBomb>();
  b.add<MinimapMarker>();
  Object& part = b.createChild("Body");
  part.setTag("Enemy");
  // The same height as the camera of test::playerRig, so a level look from nearby lands on this
  // part.
  part.transform().localPosition = {0, 1.6f, 0};
  part.add<BoxCollider>();
  Object& cam = b.createChild("myCam");
  // Off until the defusal turns it on, which is how the last test notices the start.
  cam.setActive(false);
  defuse.myCam = &cam;
  b.createChild(BombGuide::kBeaconName).transform().localPosition = {0, 2.5f, 0};
}

// Loads a level with a minimap and known walls, and with one bomb and its guide if asked. The
// constructor returns after the start steps have run, so a test can read the map at once.
struct GuidedLevel {
  LevelScene level;
  Minimap* map = nullptr;

  explicit GuidedLevel(bool bombs = false) : level(options(bombs)) {
    level.load();
    map = Minimap::instance(level.engine);
    EXPECT_NE(map, nullptr);
  }

  // Static because the constructor calls it to initialise `level`, before the rest of the object
  // exists.
  static LevelOptions options(bool bombs) {
    LevelOptions o;
    o.enemies.assign(50, bombs ? 1 : 3);  // one kill reveals the bomb
    o.isBombDiffuse = bombs;
    o.enemy = kit::enemyTemplate(kit::EnemySettings{});  // neither shoots nor bites
    // Captures the flag by value: the function runs during load(), long after options() has
    // returned. It runs last in the level's build, so it can replace what the controller was
    // given.
    o.extra = [bombs](sp::Scene& s, GameManager& gm) {
      gm.player = test::playerRig({"Unarmed", "Pistol"});
      Object& geometry = s.createObject("LevelGeometry");
      box(geometry, "Floor", {0, -0.25f, 0}, {200, 0.5f, 200});
      box(geometry, "Roof", {0, 6, 0}, {200, 0.3f, 200});
      // Spans x 3 to 9 at z -10: it leaves the line straight ahead of the player open and blocks
      // one slanting to the right.
      box(geometry, "Wall", {6, 1.5f, -10}, {6, 3, 0.5f});
      box(geometry, "Slant", {-20, 1.5f, -20}, {12, 3, 0.5f}, 45);
      Object& hud = s.createObject("HUD");
      hud.add<RectTransform>().rect = {1064, 160, 196, 196};
      Minimap::build(hud).geometry = &geometry;
      // Without bombs there is no LevelBombs, Guide or Hint object to look up.
      if (!bombs) return;
      Object& group = s.createObject("LevelBombs");
      group.setActive(false);
      bomb(group, {0, 0, -60});
      // Every level index gets the same group, so the bomb is there whichever level is played.
      gm.Bomb.assign(50, Ref<Object>(&group));
      auto& guide = s.createObject("Guide").add<BombGuide>();
      Object& panel = s.createObject("Hint");
      guide.hintPanel = &panel;
      guide.hint = &panel.add<Text>();
      guide.walkUpText = "walk up";
      guide.aimText = "look at it";
      guide.defusingText = "defusing";
    };
    return o;
  }

  // The order matters: place() moves the first one near the player, and the death test hits the
  // first one.
  std::vector<kit::Enemy*> enemies() { return level.engine.findObjectsOfType<kit::Enemy>(); }
  Object& player() { return *level.engine.findWithTag("Player"); }
  // The first enemy at `offset` from the player, the others out of the map's reach.
  void place(Vec3 offset) {
    auto list = enemies();
    ASSERT_FALSE(list.empty());
    // With three enemies the second and third go to x 310 and 320.
    for (std::size_t i = 0; i < list.size(); ++i)
      list[i]->transform().setPosition(i == 0 ? kPlayerAt + offset
                                              : Vec3{300.0f + 10.0f * static_cast<float>(i), 0, 0});
  }
};

TEST(MinimapWalls, WallsAndBoxesShowFloorsAndRoofsDoNot) {
  GuidedLevel scene;
  const Minimap& map = *scene.map;
  EXPECT_TRUE(map.wallAt({6, 0, -10})) << "a thin wall stays a line";
  EXPECT_TRUE(map.wallAt({8.5f, 0, -10}));
  EXPECT_FALSE(map.wallAt({0, 0, 20})) << "open floor under a roof";
  // Its length runs along (1, 0, -1).
  EXPECT_TRUE(map.wallAt({-20 + 3.5f, 0, -20 - 3.5f})) << "along a wall turned 45 degrees";
  // Both points are about 4.95 m from the wall's centre. The first lies along its 6 m half length,
  // this one straight out from its face.
  EXPECT_FALSE(map.wallAt({-20 + 3.5f, 0, -20 + 3.5f})) << "beside it";
  EXPECT_GT(map.wallCellsShown(), 0);
}

struct DotCase {
  const char* what;
  Vec3 offset;  // from the player, who faces -Z
  bool shown;
};

class MinimapDots : public testing::TestWithParam<DotCase> {};

TEST_P(MinimapDots, NearOrSeenEnemiesShow) {
  GuidedLevel scene;
  scene.place(GetParam().offset);
  scene.level.advance(0.2);
  EXPECT_EQ(scene.map->dots().size(), GetParam().shown ? 1u : 0u);
}

// The enemy behind the wall stands at (10, 0, -20). The line from the player at z 5 crosses z -10
// at x 6, the middle of the wall. The two at 25 m behind and ahead differ only in being seen, and
// the one at 40 m is in plain view but too far.
INSTANTIATE_TEST_SUITE_P(Enemies, MinimapDots,
                         testing::Values(DotCase{"near, behind", {0, 0, 6}, true},
                                         DotCase{"far, behind", {0, 0, 25}, false},
                                         DotCase{"far, ahead in view", {0, 0, -25}, true},
                                         DotCase{"far, ahead behind a wall", {10, 0, -25}, false},
                                         DotCase{"beyond the rim", {0, 0, -40}, false}),
                         [](const auto& row) { return testing_support::namePart(row.param.what); });

TEST(MinimapDots, ADotSitsWhereTheEnemyIsAndGoesWithItsDeath) {
  GuidedLevel scene;
  scene.place({5, 0, 0});  // the player's right
  scene.level.advance(0.1);
  ASSERT_EQ(scene.map->dots().size(), 1u);
  // A dot's place is relative to the player, in metres: x to the right, y ahead.
  EXPECT_NEAR(scene.map->dots()[0].at.x, 5, 0.01);
  EXPECT_NEAR(scene.map->dots()[0].at.y, 0, 0.01);
  // A positive yaw turns left, so -90 faces +X.
  scene.player().transform().setRotation(yawPitch(-90));  // turned to face it: now ahead
  scene.level.advance(0.1);
  ASSERT_EQ(scene.map->dots().size(), 1u);
  EXPECT_NEAR(scene.map->dots()[0].at.x, 0, 0.01);
  EXPECT_NEAR(scene.map->dots()[0].at.y, 5, 0.01);
  kit::Hit kill;
  kill.damage = 1000;
  scene.enemies()[0]->takeHit(kill);
  scene.level.advance(0.1);
  EXPECT_EQ(scene.map->dots().size(), 0u);
}

TEST(MinimapDots, ASeenEnemyStaysAWhileAfterItLeavesTheView) {
  GuidedLevel scene;
  scene.place({0, 0, -25});
  scene.level.advance(0.2);
  ASSERT_EQ(scene.map->dots().size(), 1u);
  scene.player().transform().setRotation(yawPitch(180));
  // At 25 m behind, only the memory of having been seen keeps the dot. It must last through 2 s
  // and be gone by 3.5 s.
  scene.level.advance(2.0);
  EXPECT_EQ(scene.map->dots().size(), 1u);
  scene.level.advance(1.5);
  EXPECT_EQ(scene.map->dots().size(), 0u);
}

class BombGuidance : public testing::Test {
 protected:
  GuidedLevel scene{true};
  Object& bombObject() { return scene.level.obj("LevelBombs/Bomb"); }
  // Valid even while the bomb's group is inactive: the map lists the marker with `shown` false.
  const Minimap::MarkerState& marker() { return scene.map->markers()[0]; }
  BombGuide& guide() { return *scene.level.obj("Guide").get<BombGuide>(); }
  std::string hint() { return scene.level.text("Hint").text; }
  // The offset is from the bomb. At (0, 0, 1) a yaw of 0 looks at it and 180 looks away.
  void stand(Vec3 offset, float yaw) {
    scene.player().transform().setPositionAndRotation(bombObject().transform().position() + offset, yawPitch(yaw));
  }
};

TEST_F(BombGuidance, NothingIsMarkedWhileEnemiesRemain) {
  ASSERT_EQ(scene.map->markers().size(), 1u);
  scene.level.advance(1.0);
  EXPECT_FALSE(marker().shown);
  EXPECT_EQ(guide().current(), BombGuide::Hint::None);
  EXPECT_FALSE(scene.level.obj("Hint").activeSelf());
}

TEST_F(BombGuidance, OnceClearTheBombIsMarkedAndTheHintTypedUntilTheDefusalStarts) {
  // One kill clears the level, since the options ask for a single enemy.
  scene.level.kill();
  scene.level.advance(0.05);
  EXPECT_TRUE(marker().shown);
  EXPECT_TRUE(marker().onRim) << "65 m away, past the rim";
  // From the player at z 5 to the bomb at z -60; `at` keeps the true distance even for a marker
  // held on the rim.
  EXPECT_NEAR(marker().at.y, 65, 0.5) << "ahead";
  // Active in the hierarchy, so the bomb's group must have been switched on as well.
  EXPECT_TRUE(bombObject().find(BombGuide::kBeaconName)->activeInHierarchy());
  EXPECT_EQ(guide().current(), BombGuide::Hint::WalkUp);
  EXPECT_TRUE(scene.level.obj("Hint").activeSelf());
  scene.level.advance(0.5);
  EXPECT_EQ(hint(), "walk up");

  // Inside the volume, looking away: the hint says to look at it.
  stand({0, 0, 1}, 180);
  scene.level.advance(0.02);
  EXPECT_EQ(guide().current(), BombGuide::Hint::Aim);
  EXPECT_LT(hint().size(), std::string("look at it").size()) << "typed letter by letter";
  // Holds when the text so far is a prefix of the whole hint, even an empty one.
  EXPECT_EQ(std::string("look at it").rfind(hint(), 0), 0u);
  scene.level.advance(0.5);
  EXPECT_EQ(hint(), "look at it");
  EXPECT_FALSE(marker().onRim);

  // Looking at it: the defusal starts, the marker and the beacon go.
  stand({0, 0, 1}, 0);
  // framesUntil gives -1 if the camera stays off for 10 frames, 0.1 s, so any count from 0 is a
  // pass.
  ASSERT_GE(scene.level.framesUntil([&] { return bombObject().find("myCam")->activeSelf(); }, 10), 0);
  scene.level.advance(0.02);
  EXPECT_FALSE(marker().shown);
  // Asks for the beacon's own switch, because the bomb around it is still active.
  EXPECT_FALSE(bombObject().find(BombGuide::kBeaconName)->activeSelf());
  EXPECT_EQ(guide().current(), BombGuide::Hint::Defusing);
}

}  // namespace
}  // namespace sp
