#pragma once
// Weapon and grenade definitions: data the game passes in. A weapon's defaults are
// neutral, not a weapon of their own: the game fills every field from its data.
#include <string>

namespace sp::kit {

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
  bool automatic = false;  // fires while held; otherwise once per press
  int reserveAmmo = -1;    // rounds outside the magazine; -1 for no limit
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
