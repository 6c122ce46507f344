// Weapons: the starting slot, switching, firing and reloading, and the auto-shoot ray.
#include <gtest/gtest.h>

#include <limits>

#include "kit/player_weapons.h"
#include "kit_fixture.h"

namespace sp::kit::test {
namespace {
using test::PrintTo;  // NOLINT(misc-unused-using-decls): gtest finds it by argument lookup

// Runs the kit's weapon code in a simulated scene and checks slots, switching, shooting and
// reloading. Choices in rigStart or PlayerSettings are made before spawnPlayer, and a frame or two
// must then pass so that the weapons have started before a test looks at them. After that a test
// acts through player().controls, engine keys or selectWeapon sequences, and lets time pass with
// frames() and seconds(). The accessors look everything up again on each call, so inHand() follows
// a switch; it dereferences currentBehaviour(), which is null in slot 0, and needs a weapon in
// hand.
class Weapons : public KitWorld {
 protected:
  PlayerWeapons& weapons() { return *playerRef->get<PlayerWeapons>(); }
  WeaponBehaviour& inHand() { return *weapons().currentBehaviour(); }
  Object* slotObject(int slot) { return weapons().weaponSlots.at(static_cast<std::size_t>(slot)).get(); }
};

struct StartCase {
  const char* name;
  int startSlot;
  int slot;
  const char* error;  // part of the error line, or nullptr for none
};

class StartingSlot : public Weapons, public ::testing::WithParamInterface<StartCase> {};

// Seven slots make 0 to 6 valid, with 0 meaning unarmed. So 6 is taken as given, while 7 and -1
// each log an error and give slot 1.
TEST_P(StartingSlot, IsTheOneTheGameGaveOrSlot1) {
  const StartCase& c = GetParam();
  rigStart.slot = c.startSlot;
  spawnPlayer();
  frames(1);
  EXPECT_EQ(weapons().slotCount(), 7);
  EXPECT_EQ(weapons().currentWeapon(), c.slot);
  // Exactly one slot object may be active; a start that left a second one on would fail here.
  for (int slot = 0; slot < weapons().slotCount(); ++slot)
    EXPECT_EQ(slotObject(slot)->activeSelf(), slot == c.slot) << "slot " << slot;
  if (c.error)
    EXPECT_TRUE(engine.log().contains(c.error, LogLevel::Error));
  else
    EXPECT_FALSE(engine.log().contains("slot", LogLevel::Error));
}

INSTANTIATE_TEST_SUITE_P(Kit, StartingSlot,
                         ::testing::Values(StartCase{"Unarmed", 0, 0, nullptr}, StartCase{"FirstWeapon", 1, 1, nullptr},
                                           StartCase{"Sniper", 5, 5, nullptr}, StartCase{"LastWeapon", 6, 6, nullptr},
                                           StartCase{"PastTheLast", 7, 1, "slot 7 does not exist"},
                                           StartCase{"Negative", -1, 1, "slot -1 does not exist"}),
                         caseName<StartCase>);

TEST_F(Weapons, SelectingPutsAwayWaitsAndDrawsAndAWrongSlotFallsBackToSlot1) {
  floor();
  spawnPlayer();
  frames(1);
  auto& host = scene().createObject("Bomb").add<AudioSource>();  // any component can host it
  host.startSequence(weapons().selectWeapon(3, false, false));
  // No frame has passed since startSequence: the sequence runs up to its first wait at once, so
  // the switch is already under way.
  EXPECT_TRUE(weapons().switching());
  EXPECT_FALSE(inHand().ready());
  // The checks fall at 0.15 s, during the put-away, at 0.25 s, after the slot has changed but
  // during the draw, and at 0.65 s, when both are done.
  seconds(0.15);
  EXPECT_EQ(weapons().currentWeapon(), 1);  // still putting away
  seconds(0.1);
  EXPECT_EQ(weapons().currentWeapon(), 3);
  EXPECT_FALSE(inHand().ready());  // being drawn
  seconds(0.4);
  EXPECT_TRUE(inHand().ready());
  EXPECT_FALSE(weapons().switching());

  host.startSequence(weapons().selectWeapon(0, false, false));
  seconds(0.7);
  EXPECT_EQ(weapons().currentWeapon(), 0);
  EXPECT_EQ(weapons().currentBehaviour(), nullptr);  // unarmed

  // The error is there before any time passes, but the fallback still goes through a normal
  // switch, so slot 1 is checked only after 0.7 s.
  host.startSequence(weapons().selectWeapon(42, false, false));
  EXPECT_TRUE(engine.log().contains("selected slot 42 does not exist", LogLevel::Error));
  seconds(0.7);
  EXPECT_EQ(weapons().currentWeapon(), 1);

  // The off-hand flags skip the put-away and the draw.
  host.startSequence(weapons().selectWeapon(2, true, true));
  // Checked without stepping time: with both flags set, the slot changes and the weapon is ready
  // before startSequence returns.
  EXPECT_EQ(weapons().currentWeapon(), 2);
  EXPECT_TRUE(inHand().ready());
}

TEST_F(Weapons, ThePlayersOwnSwitchReachesOnlyOwnedWeaponsWhenTheGameAsks) {
  floor();
  PlayerSettings settings = armed();
  settings.onlyOwnedWeapons = true;
  // Entry i of settings.weapons belongs to slot i + 1, so these two keys own slots 1 and 3. Slot 0
  // needs no key.
  engine.prefs().setInt(settings.weapons[0].key, 1);  // the starting weapon
  engine.prefs().setInt(settings.weapons[2].key, 1);  // one bought
  spawnPlayer({0, 0, 0}, 0, settings);
  frames(1);
  struct Case {
    int slot;
    bool reached;
  };
  // The cases share one player, so each starts where the one before it ended. From slot 1 the
  // weapon in hand goes 1, 3, 0, 0, 1.
  for (const Case c : {Case{2, false}, Case{3, true}, Case{0, true}, Case{6, false}, Case{1, true}}) {
    SCOPED_TRACE(c.slot);
    // Read before the key goes down, since a refused key must leave the player on this slot.
    const int before = weapons().targetWeapon();
    engine.input().setKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + c.slot), true);
    frames(1);
    // Released again so that the next case begins with a fresh press; the 0.7 s then covers a
    // whole put-away and draw.
    engine.input().setKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + c.slot), false);
    seconds(0.7);
    EXPECT_EQ(weapons().currentWeapon(), c.reached ? c.slot : before);
  }
}

// A behaviour wakes once, the first time its slot is shown. Going 1, 4, 1 therefore leaves the
// reference on slot 4, although slot 1 is in hand: it is not a way to find the current weapon.
TEST_F(Weapons, TheStaticReferenceFollowsTheBehaviourThatWokeLast) {
  spawnPlayer();
  frames(1);
  EXPECT_EQ(WeaponBehaviour::lastWoken(engine), weapons().behaviourInSlot(1));
  Component& host = *playerRef->get<Player>();
  host.startSequence(weapons().selectWeapon(4, true, true));
  EXPECT_EQ(WeaponBehaviour::lastWoken(engine), weapons().behaviourInSlot(4));
  host.startSequence(weapons().selectWeapon(1, true, true));  // woke before: not again
  EXPECT_EQ(WeaponBehaviour::lastWoken(engine), weapons().behaviourInSlot(4));
}

TEST_F(Weapons, AShotDamagesWhatTheCameraLooksAtAndTheMagazineEmptiesAndRefills) {
  floor();
  spawnPlayer({0, 0, 0});
  Enemy& enemy = spawnEnemy({0, 0, -10});
  // Enough hit points to outlast all the shots of this test, so the target never dies halfway.
  enemy.hitPoints = 1e6f;
  enemy.settings.shootingRange = 0;
  frames(2);
  player().externalControls = true;
  WeaponBehaviour& pistol = inHand();
  // One frame down and one frame up, so that each pull counts as a new press; a pistol ignores a
  // trigger that stays down.
  auto pull = [&] {
    player().controls.fire = true;
    frames(1);
    player().controls.fire = false;
    frames(1);
  };
  player().controls.look = {0, -2};  // down onto the torso
  frames(1);
  pull();
  EXPECT_EQ(pistol.shotsFired(), 1);
  EXPECT_FLOAT_EQ(enemy.hitPoints, 1e6f - pistol.stats.damage);
  EXPECT_TRUE(pistol.impacts().back().flesh);

  // A press within the fire interval is lost; held down, a pistol fires once.
  pull();
  EXPECT_EQ(pistol.shotsFired(), 1);
  // Waits out the fire interval left by the first shot, so the held trigger gives exactly one
  // more.
  seconds(0.3);
  player().controls.fire = true;
  seconds(1);
  player().controls.fire = false;
  frames(1);
  EXPECT_EQ(pistol.shotsFired(), 2);

  // Two of the twelve rounds are gone, so ten more pulls empty the magazine. The 0.25 s between
  // them keeps each press clear of the fire interval.
  while (pistol.shotsFired() < 12) {
    pull();
    seconds(0.25);
  }
  EXPECT_EQ(pistol.ammoInMagazine, 0);
  EXPECT_TRUE(pistol.reloading());  // started by itself
  // A pull during the reload is lost: the count stays at 12 and the reload still ends on time.
  pull();
  EXPECT_EQ(pistol.shotsFired(), 12);
  seconds(pistol.stats.reloadTime);
  EXPECT_FALSE(pistol.reloading());
  EXPECT_EQ(pistol.ammoInMagazine, pistol.stats.magazine);
  pull();
  EXPECT_EQ(pistol.shotsFired(), 13);
}

TEST_F(Weapons, AnAutomaticWeaponFiresAtItsRateWhileHeld) {
  rigStart.slot = 4;  // the rifle: 0.12 s
  floor();
  spawnPlayer();
  frames(2);
  player().externalControls = true;
  player().controls.fire = true;
  seconds(1.2);
  // Nine intervals of 0.12 s follow the first shot and end at 1.08 s; the eleventh shot would be
  // due at 1.2 s, as the window closes.
  EXPECT_EQ(inHand().shotsFired(), 10);  // at 0, 0.12, ... 1.08
}

struct AutoShootCase {
  const char* name;
  bool autoShoot;
  const char* tag;  // of the box ahead; nullptr for nothing at all
  float distance;
  int layer = 0;
  bool wallInFront = false;
  bool fires;
};

class AutoShoot : public Weapons, public ::testing::WithParamInterface<AutoShootCase> {};

// The first thing the ray meets decides: a wall at 5 hides flesh at 20. Flesh at 4900 still sets
// the weapon off and flesh at 5010 does not, so the limit is the ray's length and not the weapon's
// own range.
TEST_P(AutoShoot, FiresWhenTheCameraRayFirstMeetsFlesh) {
  const AutoShootCase& c = GetParam();
  rigStart.autoShoot = c.autoShoot;
  floor();
  spawnPlayer({0, 0, 0});
  if (c.tag) {
    Object& target = box("Target", {0, 1.6f, -c.distance}, {2, 2, 2});
    target.setTag(c.tag);
    target.setLayer(c.layer);
  }
  if (c.wallInFront) box("Wall", {0, 1.6f, -5}, {4, 4, 0.5f});
  frames(1);
  EXPECT_EQ(inHand().autoShoot, c.autoShoot);
  // Nobody presses fire here, so any shot comes from auto-shoot.
  seconds(1);
  EXPECT_EQ(inHand().shotsFired() > 0, c.fires);
}

INSTANTIATE_TEST_SUITE_P(Kit, AutoShoot,
                         ::testing::Values(AutoShootCase{"Flesh", true, "Flesh", 20, 0, false, true},
                                           AutoShootCase{"SomethingElse", true, "Untagged", 20, 0, false, false},
                                           AutoShootCase{"Nothing", true, nullptr, 0, 0, false, false},
                                           AutoShootCase{"FleshFarOutOfTheWeaponsRange", true, "Flesh", 4900, 0, false,
                                                         true},
                                           AutoShootCase{"FleshBeyond5000", true, "Flesh", 5010, 0, false, false},
                                           AutoShootCase{"FleshBehindAWall", true, "Flesh", 20, 0, true, false},
                                           AutoShootCase{"FleshOnIgnoreRaycast", true, "Flesh", 20, 2, false, false},
                                           AutoShootCase{"FlagOff", false, "Flesh", 20, 0, false, false}),
                         caseName<AutoShootCase>);

// Uses TEST_F on a parameterised fixture, which works as long as the body does not call
// GetParam(). Each weapon copies autoShootAtStart once, when it starts, so a later change reaches
// only weapons that have not been drawn yet.
TEST_F(AutoShoot, AWeaponTakesTheRigsSettingWhenItStarts) {
  rigStart.autoShoot = true;
  spawnPlayer();
  frames(1);
  EXPECT_TRUE(inHand().autoShoot);
  weapons().autoShootAtStart = false;  // as the pause menu's toggle sets it
  EXPECT_TRUE(inHand().autoShoot) << "started already";
  Component& host = *playerRef->get<Player>();
  host.startSequence(weapons().selectWeapon(3, true, true));
  // The weapon in slot 3 starts in this frame and reads the setting then.
  frames(1);
  EXPECT_FALSE(inHand().autoShoot);
  host.startSequence(weapons().selectWeapon(1, true, true));
  frames(1);
  EXPECT_TRUE(inHand().autoShoot) << "the first weapon keeps what it took";
}

TEST_F(AutoShoot, TheFlagCanBeChangedThroughTheStaticReference) {
  floor();
  spawnPlayer();
  box("Target", {0, 1.6f, -10}, {2, 2, 2}).setTag("Flesh");
  frames(1);
  seconds(0.5);
  EXPECT_EQ(inHand().shotsFired(), 0);
  // Slot 1 is the only weapon that has woken, so here the reference and the weapon in hand are the
  // same.
  ASSERT_TRUE(WeaponBehaviour::lastWoken(engine));
  WeaponBehaviour::lastWoken(engine)->autoShoot = true;
  seconds(0.5);
  EXPECT_GT(inHand().shotsFired(), 0);
}

TEST_F(Weapons, AmmoPickupsAddToALimitedReserveAndStopAtTheLargestCount) {
  spawnPlayer();
  frames(1);
  WeaponBehaviour& w = inHand();
  w.reserveAmmo = -1;
  w.addAmmo(30);
  EXPECT_EQ(w.reserveAmmo, -1) << "an unlimited reserve stays unlimited";
  w.reserveAmmo = 10;
  w.addAmmo(-5);
  EXPECT_EQ(w.reserveAmmo, 10) << "nothing is taken away";
  // 10 plus the largest int does not fit an int, so the reserve must stop at the maximum rather
  // than wrap to a negative count, where -1 would mean unlimited.
  w.addAmmo(std::numeric_limits<int>::max());
  EXPECT_EQ(w.reserveAmmo, std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace sp::kit::test
