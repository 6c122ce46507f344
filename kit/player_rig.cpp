/*
 * Assembles the player's object tree from PlayerSettings and builds weapon models out of boxes and
 * cylinders. playerTemplate returns a build function holding its own copy of the settings; run on
 * a root, it adds the components, then the camera with the weapon and grenade objects, then the
 * fade overlay. Each weapon slot goes through buildWeapon, which calls buildWeaponModel and hangs
 * the muzzle flash where the barrel ends. The order in which slots are appended is their
 * numbering, so the unarmed slot goes in first. instantiatePlayer wraps a template so that the
 * start choices are written after its build.
 */
#include "kit/player_rig.h"

#include <algorithm>
#include <string>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/ui/widgets.h"
#include "engine/visual.h"
#include "kit/damage.h"
#include "kit/effects.h"
#include "kit/player.h"
#include "kit/player_movement.h"
#include "kit/player_weapons.h"

namespace sp::kit {

namespace {

// One zero or negative dimension is enough to leave a part out: a stock of {0.04, 0.1, 0} is not
// built and adds nothing to the lengths worked out from it.
bool present(Vec3 size) {
  return size.x > 0 && size.y > 0 && size.z > 0;
}

Object& part(Object& parent, const char* name, Shape shape, Vec3 size, Vec3 at, Color color) {
  return addPart(parent, name, shape, at, size, color).object();
}

// A tube along the model's length (the mesh's cylinders stand along y).
Object& tube(Object& parent, const char* name, Vec3 size, Vec3 at, Color color) {
  // Sizes come in the model's axes with the length in z, so y and z are swapped for the mesh and
  // the quarter turn about x lays it down. A barrel of {0.03, 0.03, 0.4} is built as {0.03, 0.4,
  // 0.03}.
  Object& o = part(parent, name, Shape::Cylinder, {size.x, size.z, size.y}, at, color);
  o.transform().localRotation = glm::angleAxis(glm::radians(90.0f), Vec3{1, 0, 0});
  return o;
}

void buildWeapon(Object& slot, const WeaponStats& stats) {
  auto& w = slot.add<WeaponBehaviour>();
  w.stats = stats;
  w.fireSound = makeClip(stats.key + "_shot", stats.shotLength, stats.shotPitch);
  w.reloadSound = makeClip(stats.key + "_reload", stats.reloadTime);
  // Low on the right, clear of the crosshair, turned a little to show its side.
  // The rear end stays the same way off the eye, however long the weapon.
  const WeaponModel& m = stats.model;
  // A body 0.4 long with a stock of 0.2 has its rear end 0.4 behind the slot's origin. The slot
  // then sits at z = -0.87, which leaves that end 0.47 in front of the eye before the slight turn.
  const float rear = m.body.z * 0.5f + (present(m.stock) ? m.stock.z : 0.0f);
  slot.transform().localPosition = {0.17f, -0.17f, -0.47f - rear};
  slot.transform().localRotation = glm::angleAxis(glm::radians(8.0f), Vec3{0, 1, 0});
  buildWeaponModel(slot, stats.model);
  // At the barrel's end, wherever the model puts it.
  const float muzzle = m.body.z * 0.5f + (present(m.barrel) ? m.barrel.z : 0.0f);
  // WeaponBehaviour::awake finds this child by its name. Without a particle system there, showShot
  // returns early and draws neither flame nor tracers.
  Object& flash = slot.createChild("MuzzleFlash");
  // The height repeats barrelY in buildWeaponModel; change both together, or the flame leaves the
  // barrel's axis.
  flash.transform().localPosition = {0, m.body.y * 0.2f, -muzzle - 0.03f};
  auto& fire = flash.add<ParticleSystem>();
  setUpFlash(fire, 24);
  fire.localSpace = true;  // the flame stays on the muzzle as the gun kicks and turns
  // The flame grows with the bore: a barrel 0.05 wide gives 0.065. The lower bound of 0.02 gives a
  // weapon without a barrel 0.053.
  w.muzzleFlashSize = 0.045f + 0.4f * std::max(m.barrel.x, 0.02f);
}
}  // namespace

void buildWeaponModel(Object& slot, const WeaponModel& m) {
  const Vec3 b = m.body;
  part(slot, "Body", Shape::Box, b, Vec3{0}, m.color);
  // Before the tilt, the grip's centre lies 0.04 below the body's underside and half its height is
  // 0.045, so its top reaches 0.005 into the body and no gap shows.
  part(slot, "Grip", Shape::Box, {b.x * 0.8f, 0.09f, 0.045f}, {0, -b.y * 0.5f - 0.04f, b.z * 0.28f}, m.accent)
      .transform()
      .localRotation = glm::angleAxis(glm::radians(-15.0f), Vec3{1, 0, 0});
  const float barrelY = b.y * 0.2f;
  // Half the sum of two lengths makes the parts touch end to end: a body of 0.4 and a barrel of
  // 0.3 put the barrel's centre at z = -0.35, spanning -0.2 to -0.5. The magazine, stock and sight
  // are placed by the same rule.
  if (present(m.barrel)) tube(slot, "Barrel", m.barrel, {0, barrelY, -(b.z + m.barrel.z) * 0.5f}, m.accent);
  if (present(m.magazine))
    part(slot, "Magazine", Shape::Box, m.magazine, {0, -(b.y + m.magazine.y) * 0.5f, -b.z * 0.18f}, m.accent);
  if (present(m.stock)) part(slot, "Stock", Shape::Box, m.stock, {0, -b.y * 0.12f, (b.z + m.stock.z) * 0.5f}, m.color);
  if (present(m.sight)) {
    const Vec3 at{0, (b.y + m.sight.y) * 0.5f, -b.z * 0.05f};
    if (m.scope)
      tube(slot, "Sight", m.sight, at, m.accent);
    else
      part(slot, "Sight", Shape::Box, m.sight, at, m.accent);
  }
}

Object& instantiatePlayer(Scene& scene, const Template& rig, const RigStart& start, Vec3 position, Quat rotation) {
  // The weapons read these as they wake and start, so they are set inside the build.
  const Template configured{rig.name, [&rig, &start](Object& root) {
                              // The template's own build has to go first, since it is what adds
                              // the PlayerWeapons looked up next.
                              if (rig.build) rig.build(root);
                              if (auto* weapons = root.get<PlayerWeapons>()) {
                                weapons->startSlot = start.slot;
                                weapons->autoShootAtStart = start.autoShoot;
                              }
                            }};
  // The build holds references to `rig` and `start`, so `configured` must not be kept for use
  // after this call.
  return scene.instantiate(configured, position, rotation);
}

Template playerTemplate(const PlayerSettings& s) {
  // Captured by value: the template can be used long after the caller's settings, or the default
  // temporary, are gone.
  return {"Player", [s](Object& root) {
            root.setTag(std::string(kPlayerTag));
            root.setLayer(kLayerIgnoreRaycast);
            auto& player = root.add<Player>();
            player.hitPoints = player.maximumHitPoints = s.maximumHitPoints;
            player.lookSensitivity = s.lookSensitivity;
            player.deathMessage = s.deathMessage;
            player.hurtSound = makeClip("player_hurt", 0.3);
            player.deathSound = makeClip("player_death", 1.0);
            auto& movement = root.add<PlayerMovement>();
            movement.walkSpeed = s.walkSpeed;
            movement.jumpSpeed = s.jumpSpeed;
            movement.gravity = s.gravity;
            movement.footstepSound = makeClip("player_footstep", 0.2);
            movement.radius = s.radius;
            movement.height = s.height;
            movement.stepHeight = s.stepHeight;
            auto& weapons = root.add<PlayerWeapons>();
            weapons.putAwayTime = s.putAwayTime;
            weapons.drawTime = s.drawTime;
            weapons.onlyOwnedWeapons = s.onlyOwnedWeapons;
            auto& body = root.add<CapsuleCollider>();
            // The same radius and height go to PlayerMovement above; keep them equal, or the
            // player is hit in a different shape from the one that walks.
            body.radius = s.radius;
            body.height = s.height;
            // The root stands at the feet, so the capsule's centre is half its height up: 0.9 for
            // a height of 1.8.
            body.center = {0, s.height * 0.5f, 0};
            body.movable = true;
            root.add<AudioSource>();

            Object& eye = root.createChild("MainCamera");
            eye.setTag(kMainCameraTag);
            eye.transform().localPosition = {0, s.eyeHeight, 0};
            eye.add<Camera>();
            Object& rack = eye.createChild("Weapons");
            Object& unarmed = rack.createChild("Unarmed");
            unarmed.setActive(false);
            weapons.weaponSlots.emplace_back(&unarmed);
            for (const WeaponStats& stats : s.weapons) {
              Object& slot = rack.createChild(stats.name);
              buildWeapon(slot, stats);
              // Slots are built inactive; PlayerWeapons::awake switches on the one in hand.
              slot.setActive(false);
              weapons.weaponSlots.emplace_back(&slot);
            }
            Object& pouch = eye.createChild("Grenades");
            for (const GrenadeStats& stats : s.grenades) {
              Object& g = pouch.createChild(stats.name);
              auto& grenade = g.add<GrenadeWeapon>();
              grenade.stats = stats;
              grenade.ammo = s.grenadeAmmo;
              grenade.throwSound = makeClip("grenade_throw", 0.3);
              grenade.explosionSound = makeClip("grenade_explosion", 1.2);
              // The position in this list is the index that PlayerWeapons::currentGrenade selects
              // by.
              weapons.grenadeWeapons.emplace_back(&grenade);
            }

            Object& canvas = root.createChild("FadeCanvas");
            canvas.add<Canvas>().sortingOrder = 100;
            canvas.add<RectTransform>().stretch = true;
            Object& overlay = canvas.createChild("FadeOverlay");
            overlay.add<RectTransform>().stretch = true;
            auto& image = overlay.add<Image>();
            image.color = Color{0, 0, 0, 0};
            image.raycastTarget = false;
            overlay.setActive(false);
          }};
}

}  // namespace sp::kit
