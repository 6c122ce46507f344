#pragma once
// The player rig, as a template: an object tagged "Player" at the feet with the
// player, movement and weapons components, its capsule (movable, on the "Ignore
// Raycast" layer so that its own rays pass it) and an audio source; the main camera
// at eye height holding the weapon slots and the grenades; and the fade overlay.
//
//   Player                    Player, PlayerMovement, PlayerWeapons, CapsuleCollider, AudioSource
//     MainCamera              Camera
//       Weapons/Unarmed       slot 0
//       Weapons/<name>        slot i: WeaponBehaviour; its model's parts (Body, Grip, Barrel,
//                             Magazine, Stock, Sight) and the MuzzleFlash at the barrel's end
//                             (a ParticleSystem in its own space)
//       Grenades/<name>       GrenadeWeapon
//     FadeCanvas/FadeOverlay  Canvas; a full-screen black Image, hidden until death
#include <string>
#include <vector>

#include "engine/scene.h"
#include "kit/weapon_stats.h"

namespace sp::kit {

struct PlayerSettings {
  float maximumHitPoints = 100;
  float walkSpeed = 5.0f;
  float jumpSpeed = 5.5f;
  float gravity = 18.0f;
  float radius = 0.4f;
  float height = 1.8f;
  float eyeHeight = 1.6f;
  float stepHeight = 0.4f;
  float lookSensitivity = 1.0f;
  std::string deathMessage;  // see Player::deathMessage
  float putAwayTime = 0.2f;
  float drawTime = 0.35f;
  bool onlyOwnedWeapons = false;  // see PlayerWeapons
  // Slots 1 on, slot 0 being unarmed: the game passes its weapons.
  std::vector<WeaponStats> weapons;
  std::vector<GrenadeStats> grenades = {defaultGrenade()};
  int grenadeAmmo = 0;
};

Template playerTemplate(const PlayerSettings& settings = {});

// A weapon's model from its parts (Body, Grip, Barrel, Magazine, Stock, Sight) as children
// of `parent`: the body's centre at its origin, the barrel towards -z. The rig holds one
// in each slot; a shop shows one in a ModelView.
void buildWeaponModel(Object& parent, const WeaponModel& model);

// What the game decides for one copy of the rig, as it is created.
struct RigStart {
  int slot = 1;            // the weapon slot in hand
  bool autoShoot = false;  // the auto-shoot flag each of its weapons takes when it starts
};
// A copy of `rig` (the rig's template, or one without PlayerWeapons, which ignores
// `start`), given `start` before it wakes.
Object& instantiatePlayer(Scene& scene, const Template& rig, const RigStart& start, Vec3 position, Quat rotation);

}  // namespace sp::kit
