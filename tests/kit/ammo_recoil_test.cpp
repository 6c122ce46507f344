// A weapon's reserve (reloads draw on it, pickups fill it back up), its recoil (the
// view kicks and settles), its model's pose (kick, reload dip) and the HUD's count.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "kit/ammo_text.h"
#include "kit/pickup.h"
#include "kit/player_weapons.h"
#include "kit_fixture.h"

namespace sp::kit::test {
namespace {

// A pistol with a small reserve and a sharp kick: 6 rounds a magazine, 10 in reserve.
PlayerSettings carried() {
  PlayerSettings s = armed();
  WeaponStats& pistol = s.weapons[0];
  pistol.magazine = 6;
  pistol.reserveAmmo = 10;
  pistol.reloadTime = 1.0f;
  pistol.fireInterval = 0.1f;
  pistol.recoil = 3.0f;
  pistol.recoilRecovery = 8.0f;
  s.weapons[1].reserveAmmo = 40;  // the SMG, never drawn here
  return s;
}

class Carried : public KitWorld {
 protected:
  void SetUp() override {
    floor();
    spawnPlayer({0, 0, 0}, 0, carried());
    frames(1);
    player().externalControls = true;
  }
  PlayerWeapons& weapons() { return *playerRef->get<PlayerWeapons>(); }
  WeaponBehaviour& pistol() { return *weapons().behaviourInSlot(1); }
  WeaponBehaviour& smg() { return *weapons().behaviourInSlot(2); }
  float pitch() {
    const Vec3 f = Camera::main(engine)->forward();
    return glm::degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
  }
  // Pulls the trigger once and lets it go.
  void shoot() {
    player().controls.fire = true;
    frames(1);
    player().controls.fire = false;
    seconds(0.15);
  }
  void emptyMagazine() {
    while (pistol().ammoInMagazine > 0) shoot();
  }
};

TEST_F(Carried, ReloadsDrawOnTheReserveUntilNothingIsLeft) {
  struct Step {
    int magazine, reserve;
  };
  // 6 + 10: a full refill, then the last 4, then nothing more to load.
  for (const Step want : {Step{6, 4}, Step{4, 0}}) {
    emptyMagazine();
    EXPECT_TRUE(pistol().reloading());
    seconds(1.05);
    EXPECT_EQ(pistol().ammoInMagazine, want.magazine);
    EXPECT_EQ(pistol().reserveAmmo, want.reserve);
  }
  emptyMagazine();
  EXPECT_FALSE(pistol().reloading());
  EXPECT_FALSE(pistol().hasAmmo());
  const int fired = pistol().shotsFired();
  shoot();
  EXPECT_EQ(pistol().shotsFired(), fired);

  // A reload of a part-empty magazine takes only what is missing.
  pistol().addAmmo(10);
  shoot();
  shoot();
  player().controls.reload = true;
  frames(1);
  player().controls.reload = false;
  seconds(1.05);
  EXPECT_EQ(pistol().ammoInMagazine, 6);
  EXPECT_EQ(pistol().reserveAmmo, 4);
}

TEST_F(Carried, AnAmmoPickupRestoresTheReserveAndIsLeftWhenNothingFits) {
  struct Case {
    const char* name;
    int weaponIndex;  // -1: the one in hand
    bool ownsSmg;
    int amount;
    bool taken;
    int pistolReserve, smgReserve;
  };
  // Both start with 2 rounds of reserve; full is 10 for the pistol, 40 for the SMG.
  const Case cases[] = {
      {"FillsTheOneInHandUpToFull", -1, false, 100, true, 10, 2},
      {"AddsLessThanFull", -1, false, 3, true, 5, 2},
      {"GoesToTheWeaponItNames", 1, true, 100, true, 2, 40},
      {"ForAWeaponNotOwnedGoesToTheOneInHand", 1, false, 100, true, 10, 2},
      {"NothingOfIt", -1, false, 0, false, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    weapons().onlyOwnedWeapons = true;
    engine.prefs().setInt("smg", c.ownsSmg ? 1 : 0);
    pistol().reserveAmmo = smg().reserveAmmo = 2;
    Object& crate = scene().createObject("AmmoCrate");
    auto& item = crate.add<ItemPickup>();
    item.kind = ItemPickup::Kind::Ammo;
    item.weaponIndex = c.weaponIndex;
    item.amount = c.amount;
    frames(1);
    EXPECT_EQ(item.collect(), c.taken);
    EXPECT_EQ(pistol().reserveAmmo, c.pistolReserve);
    EXPECT_EQ(smg().reserveAmmo, c.smgReserve);
    Ref<Object> crateRef(&crate);
    frames(1);
    EXPECT_EQ(static_cast<bool>(crateRef), !c.taken) << "a pickup not taken stays for later";
    if (Object* o = crateRef.get()) o->destroy();
  }
  // Full already: the crate stays.
  pistol().reserveAmmo = 10;
  auto& item = scene().createObject("AmmoCrate").add<ItemPickup>();
  item.kind = ItemPickup::Kind::Ammo;
  item.amount = 50;
  frames(1);
  EXPECT_FALSE(item.collect());
}

TEST_F(Carried, AShotKicksTheViewUpAndItSettlesBack) {
  player().controls.look = {0, -5};
  frames(1);
  const float aimed = pitch();
  player().controls.fire = true;
  frames(1);
  player().controls.fire = false;
  EXPECT_NEAR(pitch() - aimed, 3.0f, 0.5f) << "one kick, less a frame's settling";
  EXPECT_GT(pistol().recoil(), 2.5f);
  seconds(0.2);
  EXPECT_LT(pitch() - aimed, 1.0f);
  seconds(1);
  EXPECT_NEAR(pitch(), aimed, 0.01f);
  EXPECT_EQ(pistol().recoil(), 0.0f);

  // The player's own look while it settles is kept.
  shoot();
  player().controls.look = {0, 4};
  frames(1);
  seconds(1.5);
  EXPECT_NEAR(pitch(), aimed + 4, 0.05f);
}

TEST_F(Carried, TheModelKicksWithAShotAndDipsThroughAReload) {
  Transform& model = pistol().transform();
  const Vec3 rest = model.localPosition;
  player().controls.fire = true;
  frames(1);
  player().controls.fire = false;
  EXPECT_GT(model.localPosition->z, rest.z) << "pushed back";
  seconds(1.5);
  EXPECT_NEAR(glm::length(model.localPosition.get() - rest), 0.0f, 1e-3f);

  emptyMagazine();
  ASSERT_TRUE(pistol().reloading());
  seconds(0.4);  // about half way
  EXPECT_GT(pistol().reloadProgress(), 0.3f);
  EXPECT_LT(model.localPosition->y, rest.y - 0.1f);
  seconds(0.7);
  EXPECT_FALSE(pistol().reloading());
  EXPECT_NEAR(model.localPosition->y, rest.y, 1e-3f);
}

TEST_F(Carried, TheMuzzleFlashSitsAtTheBarrelsEnd) {
  for (int slot = 1; slot < weapons().slotCount(); ++slot) {
    Object& w = weapons().behaviourInSlot(slot)->object();
    const Object* barrel = w.find("Barrel");
    const Object* flash = w.find("MuzzleFlash");
    ASSERT_TRUE(barrel && flash) << "slot " << slot;
    const WeaponModel& m = weapons().behaviourInSlot(slot)->stats.model;
    const float end = barrel->transform().localPosition->z - m.barrel.z / 2;
    EXPECT_NEAR(flash->transform().localPosition->z, end, 0.05f) << "slot " << slot;
  }
}

TEST_F(Carried, TheHudCountShowsMagazineAndReserveAndTheReload) {
  Object& panel = scene().createObject("Ammo");
  auto& text = panel.add<Text>();
  auto& ammo = panel.add<AmmoText>();
  Object& label = panel.createChild("Reloading");
  ammo.reloadingLabel = Ref<Object>(label);
  ammo.reloadingColor = kBlack;
  frames(1);
  EXPECT_EQ(text.text, "6 / 10");
  shoot();
  EXPECT_EQ(text.text, "5 / 10");
  text.text = "changed";  // written only when the numbers change
  frames(2);
  EXPECT_EQ(text.text, "changed");
  emptyMagazine();
  frames(1);
  EXPECT_EQ(text.text, "0 / 10");
  EXPECT_TRUE(label.activeSelf());
  EXPECT_EQ(text.color, kBlack);
  seconds(1.05);
  EXPECT_EQ(text.text, "6 / 4");
  EXPECT_FALSE(label.activeSelf());
  EXPECT_EQ(AmmoText::format(30, -1), "30") << "no limit, no reserve shown";
}

}  // namespace
}  // namespace sp::kit::test
