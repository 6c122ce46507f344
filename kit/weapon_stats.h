#pragma once
// Weapon and grenade definitions: data the game passes in. A weapon's defaults are
// neutral, not a weapon of their own: the game fills every field from its data.
#include <string>

#include "engine/math.h"

namespace sp::kit {

// The first-person model, built from parts in the camera's space (metres, -z ahead):
// the body at the middle, the barrel out of its front, the magazine under it, the
// stock behind, the sight on top. A part of size zero is left out.
struct WeaponModel {
  Vec3 body{0.06f, 0.1f, 0.24f};
  Vec3 barrel{0.03f, 0.03f, 0.2f};  // across, across, length
  Vec3 magazine{0.0f};
  Vec3 stock{0.0f};
  Vec3 sight{0.0f};
  bool scope = false;  // the sight is a tube along the barrel, not a block
  Color color = Color::rgba8(40, 40, 45);
  Color accent = Color::rgba8(25, 25, 28);  // barrel, grip, magazine, sight
};

struct WeaponStats {
  std::string name;        // shown to the player
  std::string key;         // the weapon's ownership key ("sniper")
  float damage = 0;        // per pellet
  float fireInterval = 0;  // seconds between shots
  float range = 0;
  int magazine = 0;
  float reloadTime = 0;
  float spreadDegrees = 0;  // half-angle of the cone a pellet may leave in
  int pellets = 1;
  bool automatic = false;     // fires while held; otherwise once per press
  int reserveAmmo = -1;       // rounds outside the magazine, full; -1 for no limit
  float recoil = 0;           // degrees the view kicks up per shot
  float recoilRecovery = 10;  // per second: the share of the kick that settles back
  float shotPitch = 1;        // of its synthesised shot, against a plain one
  float shotLength = 0.3f;    // seconds the shot rings
  WeaponModel model;
};

struct GrenadeStats {
  std::string name = "Frag grenade";
  float fuse = 2.0f;  // seconds from the throw
  float radius = 6.0f;
  float damage = 150;  // at the centre, falling off to a quarter at the edge
  float throwSpeed = 13.0f;
  float throwLift = 3.5f;  // upward speed added to the throw
  float throwInterval = 1.0f;
};

GrenadeStats defaultGrenade();

}  // namespace sp::kit
