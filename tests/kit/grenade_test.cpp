// Grenades, pickups and explosive barrels.
#include <gtest/gtest.h>

#include "kit/barrel.h"
#include "kit/explosion.h"
#include "kit/pickup.h"
#include "kit/player_weapons.h"
#include "kit_fixture.h"

namespace sp::kit::test {
namespace {

// Checks explosions from three sources: a thrown grenade, a chain of barrels and a blast set off
// directly, along with the grenade count that throws and pickups change. The tests place enemies
// and barrels at chosen distances, run frames past the delays, and read the result from who is
// dead, what still exists and what the fake level recorded. The player has to be spawned before
// weapons() is used, since it goes through playerRef.
class Explosives : public KitWorld {
 protected:
  PlayerWeapons& weapons() { return *playerRef->get<PlayerWeapons>(); }
  ExplosiveBarrel& barrelAt(Vec3 feet) {
    return *scene().instantiate(barrelTemplate(), feet, kIdentityRotation).get<ExplosiveBarrel>();
  }
  int living() {
    int n = 0;
    // A body keeps its Enemy component after death, so the dead are filtered out here.
    for (Enemy* e : engine.findObjectsOfType<Enemy>()) n += !e->dead();
    return n;
  }
};

TEST_F(Explosives, AThrownGrenadeArcsLandsAndGoesOffAfterItsFuse) {
  floor();
  spawnPlayer({0, 0, 0});
  Enemy& nearBlast = spawnEnemy({0, 0, -9});
  Enemy& farAway = spawnEnemy({14, 0, -30});
  // With no shooting range the soldiers hold their fire and cannot hurt the player during the
  // test.
  nearBlast.settings.shootingRange = farAway.settings.shootingRange = 0;
  frames(1);
  weapons().setGrenadeCount(2);
  ASSERT_TRUE(weapons().throwGrenade());
  // One grenade is still left, so only the interval refuses this throw, and a refused throw must
  // not lower the count.
  EXPECT_FALSE(weapons().throwGrenade());  // the throw interval
  EXPECT_EQ(weapons().grenadeCount(), 1);
  const double thrownAt = engine.time().time();
  Ref<Object> grenade(engine.findByPath("Grenade"));
  ASSERT_TRUE(grenade);
  float highest = 0;
  // The loop ends when the grenade is gone; the 3 s cap keeps a fuse that never fires from hanging
  // the test.
  while (grenade && engine.time().time() < thrownAt + 3) {
    highest = std::max(highest, grenade->transform().position().y);
    frames(1);
  }
  EXPECT_FALSE(grenade);
  EXPECT_NEAR(engine.time().time(), thrownAt + 2.0, 2 * kFrame);
  // The eye is at 1.6, so passing 1.8 takes a rise after the throw.
  EXPECT_GT(highest, 1.8f);  // thrown upward from the eye
  EXPECT_TRUE(nearBlast.dead());
  EXPECT_FALSE(farAway.dead());
  EXPECT_EQ(level->count("enemy dead"), 1);
  EXPECT_EQ(level->count("headshot"), 0);  // a blast is never a headshot
  EXPECT_NE(engine.findByPath("Explosion"), nullptr);
}

TEST_F(Explosives, WithoutGrenadesNothingIsThrown) {
  spawnPlayer();
  frames(1);
  EXPECT_EQ(weapons().grenadeCount(), 0);
  EXPECT_FALSE(weapons().throwGrenade());
  EXPECT_EQ(engine.findByPath("Grenade"), nullptr);
  // A negative count is stored as zero.
  weapons().setGrenadeCount(-3);
  EXPECT_EQ(weapons().grenadeCount(), 0);
}

TEST_F(Explosives, AGrenadePickupAnswersPickUpItemAndRaisesTheCount) {
  spawnPlayer();
  Object& item = scene().createObject("GrenadeBox");
  auto& pickup = item.add<ItemPickup>();
  pickup.amount = 3;
  pickup.pickupSound = makeClip("pickup", 0.2);
  Ref<Object> itemRef(&item);
  frames(1);
  weapons().setGrenadeCount(1);
  EXPECT_TRUE(item.sendMessage("PickUpItem"));
  EXPECT_EQ(weapons().grenadeCount(), 4);
  // The sound belongs to the player, who outlasts the item: that is gone after the next frame.
  EXPECT_EQ(engine.audio().history().back().source, "Player");
  EXPECT_EQ(engine.audio().history().back().clip, "pickup");
  frames(1);
  EXPECT_FALSE(itemRef);
}

TEST_F(Explosives, AShotBarrelSetsOffItsNeighbourAndTheChainKills) {
  floor();
  spawnPlayer({0, 0, 0});
  ExplosiveBarrel& shot = barrelAt({0, 0, -12});
  ExplosiveBarrel& neighbour = barrelAt({4, 0, -12});
  ExplosiveBarrel& distant = barrelAt({14, 0, -12});
  // The enemy is 5.6 from the first barrel but 1.6 from the second; the distant barrel is 10 from
  // the second.
  Enemy& enemy = spawnEnemy({5.6f, 0, -12});  // beyond the first blast, close to the second
  enemy.settings.shootingRange = 0;
  // The plain references dangle once a barrel is destroyed, so whether it still exists is asked
  // through these.
  Ref<Object> shotRef(&shot.object()), neighbourRef(&neighbour.object()), distantRef(&distant.object());
  frames(1);
  player().externalControls = true;
  // Four degrees down over 12 units lower the shot from eye height 1.6 to about 0.76, onto the
  // barrel.
  player().controls.look = {0, -4};
  player().controls.fire = true;
  frames(1);
  player().controls.fire = false;
  EXPECT_TRUE(shot.primed());
  EXPECT_FALSE(neighbour.primed());
  // The step fits the barrel's delay: one delay ends within it, but two in a row do not, so the
  // neighbour is caught primed and still whole.
  seconds(0.2);
  EXPECT_FALSE(shotRef);
  EXPECT_TRUE(neighbour.primed());  // caught in the blast, goes off a moment later
  EXPECT_FALSE(enemy.dead());
  seconds(0.2);
  EXPECT_FALSE(neighbourRef);
  EXPECT_TRUE(enemy.dead());
  EXPECT_TRUE(distantRef);
  EXPECT_FALSE(distant.primed());
}

TEST_F(Explosives, AWallShieldsFromTheBlast) {
  floor();
  spawnPlayer({0, 0, 20});
  Enemy& behind = spawnEnemy({0, 0, 2});
  Enemy& open = spawnEnemy({0, 0, -2});
  box("Wall", {0, 1.5f, 1}, {6, 3, 0.4f});
  frames(1);
  Blast blast;
  blast.center = {0, 0.5f, -0.5f};
  blast.radius = 5;
  blast.damage = 500;
  // Both enemies are within the radius of 5, at 2.5 and 1.5 along z, so only the wall makes the
  // difference. The player, 20.5 away, is out of reach.
  EXPECT_EQ(explodeAt(scene(), blast, nullptr), 1);
  EXPECT_TRUE(open.dead());
  EXPECT_FALSE(behind.dead());
  EXPECT_EQ(living(), 1);
}

}  // namespace
}  // namespace sp::kit::test
