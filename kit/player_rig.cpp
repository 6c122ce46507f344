/*
 * Builds the player's object tree from settings and creates copies of it with a chosen starting
 * weapon. Building is deferred: the template holds a function that fills in an empty root, and
 * instantiatePlayer wraps that function to add its own values after the rig's. Object names and
 * the order of the slot lists matter, because the player, movement and weapons components find
 * their parts by path or index.
 */
#include "kit/player_rig.h"

#include <string>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/ui/widgets.h"
#include "engine/visual.h"
#include "kit/damage.h"
#include "kit/player.h"
#include "kit/player_movement.h"
#include "kit/player_weapons.h"

namespace sp::kit {

namespace {
// Fills one weapon slot with its behaviour, a plain box as its model and a hidden glowing sphere
// as its muzzle flash. The sound clips are named from the weapon's key, and the reload clip lasts
// as long as the reload.
void buildWeapon(Object& slot, const WeaponStats& stats) {
  auto& w = slot.add<WeaponBehaviour>();
  w.stats = stats;
  w.fireSound = makeClip(stats.key + "_shot", 0.3);
  w.reloadSound = makeClip(stats.key + "_reload", stats.reloadTime);
  slot.transform().localPosition = {0.25f, -0.22f, -0.45f};
  auto& model = slot.add<Visual>();
  // A range of 100 gives a depth of 0.25 + 0.25 = 0.5.
  model.size = {0.08f, 0.12f, 0.25f + stats.range / 400.0f};  // longer reach, longer barrel
  model.color = Color::rgba8(40, 40, 45);
  Object& flash = slot.createChild("MuzzleFlash");
  flash.transform().localPosition = {0, 0.02f, -0.5f};
  auto& glow = flash.add<Visual>();
  glow.shape = Shape::Sphere;
  glow.size = Vec3(0.12f);
  glow.color = Color::rgba8(255, 220, 120);
  glow.emissive = true;
  flash.setActive(false);
}
}  // namespace

Object& instantiatePlayer(Scene& scene, const Template& rig, const RigStart& start, Vec3 position, Quat rotation) {
  // The weapons read these as they wake and start, so they are set inside the build.
  const Template configured{rig.name, [&rig, &start](Object& root) {
                              // The rig builds first, since its weapons component has to exist
                              // before the start values can be written to it.
                              if (rig.build) rig.build(root);
                              if (auto* weapons = root.get<PlayerWeapons>()) {
                                weapons->startSlot = start.slot;
                                weapons->autoShootAtStart = start.autoShoot;
                              }
                            }};
  return scene.instantiate(configured, position, rotation);
}

Template playerTemplate(const PlayerSettings& s) {
  // The settings are captured by value: the template outlives the caller's argument, which may be
  // a temporary.
  return {"Player", [s](Object& root) {
            root.setTag(std::string(kPlayerTag));
            root.setLayer(kLayerIgnoreRaycast);
            auto& player = root.add<Player>();
            // The player starts at full health.
            player.hitPoints = player.maximumHitPoints = s.maximumHitPoints;
            player.lookSensitivity = s.lookSensitivity;
            player.hurtSound = makeClip("player_hurt", 0.3);
            player.deathSound = makeClip("player_death", 1.0);
            auto& movement = root.add<PlayerMovement>();
            movement.walkSpeed = s.walkSpeed;
            movement.jumpSpeed = s.jumpSpeed;
            movement.gravity = s.gravity;
            movement.radius = s.radius;
            movement.height = s.height;
            movement.stepHeight = s.stepHeight;
            auto& weapons = root.add<PlayerWeapons>();
            weapons.putAwayTime = s.putAwayTime;
            weapons.drawTime = s.drawTime;
            weapons.onlyOwnedWeapons = s.onlyOwnedWeapons;
            auto& body = root.add<CapsuleCollider>();
            // Radius and height are the same ones the movement gets, so the collider matches the
            // capsule that is moved through the level.
            body.radius = s.radius;
            body.height = s.height;
            // The root sits at the feet, so the centre is half the height up: 0.9 for a height of
            // 1.8.
            body.center = {0, s.height * 0.5f, 0};
            body.movable = true;
            root.add<AudioSource>();

            // PlayerMovement looks this child up by name to pitch it, and what hangs below it
            // follows the view.
            Object& eye = root.createChild("MainCamera");
            eye.setTag(kMainCameraTag);
            eye.transform().localPosition = {0, s.eyeHeight, 0};
            eye.add<Camera>();
            Object& rack = eye.createChild("Weapons");
            Object& unarmed = rack.createChild("Unarmed");
            unarmed.setActive(false);
            // Has to go in first to become slot 0; the weapons then take slots 1 on in the order
            // of the settings.
            weapons.weaponSlots.emplace_back(&unarmed);
            for (const WeaponStats& stats : s.weapons) {
              Object& slot = rack.createChild(stats.name);
              buildWeapon(slot, stats);
              slot.setActive(false);
              weapons.weaponSlots.emplace_back(&slot);
            }
            Object& pouch = eye.createChild("Grenades");
            for (const GrenadeStats& stats : s.grenades) {
              Object& g = pouch.createChild(stats.name);
              auto& grenade = g.add<GrenadeWeapon>();
              grenade.stats = stats;
              // Each grenade type starts with the full count; it is not shared out among them.
              grenade.ammo = s.grenadeAmmo;
              grenade.throwSound = makeClip("grenade_throw", 0.3);
              grenade.explosionSound = makeClip("grenade_explosion", 1.2);
              weapons.grenadeWeapons.emplace_back(&grenade);
            }

            // Player finds the overlay by the path FadeCanvas/FadeOverlay, so renaming either
            // object would lose the fade.
            Object& canvas = root.createChild("FadeCanvas");
            canvas.add<Canvas>().sortingOrder = 100;
            canvas.add<RectTransform>().stretch = true;
            Object& overlay = canvas.createChild("FadeOverlay");
            overlay.add<RectTransform>().stretch = true;
            auto& image = overlay.add<Image>();
            image.color = Color{0, 0, 0, 0};
            // A full-screen image would otherwise catch the pointer meant for the interface
            // beneath it.
            image.raycastTarget = false;
            overlay.setActive(false);
          }};
}

}  // namespace sp::kit
