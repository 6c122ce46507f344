#pragma once
// The six weapons of the weapon panel and the kit, in weapon-index order
// (data/weapons.toml). Index 0 is owned from the start; 1 to 5 are bought.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "game/content/load_result.h"
#include "kit/weapon_stats.h"

namespace sp::content {

struct WeaponData {
  std::string key;         // its entry in weaponLockState: the saved-state key of ownership
  std::string name;        // shown on the panel
  int price = 0;           // coins
  float damage = 0;        // hit points per pellet
  float fireInterval = 0;  // seconds between shots
  float range = 0;         // metres
  int magazine = 0;
  float reloadSeconds = 0;
  float spreadDegrees = 0;   // cone half-angle
  int pellets = 1;           // rays per shot
  bool automatic = false;    // fires while the trigger is held
  Color color;               // the model's
  int reserve = 0;           // rounds besides the magazine when full
  float recoil = 0;          // degrees of kick per shot
  float recoilRecovery = 0;  // per second
  float shotPitch = 1;
  float shotLength = 0.3f;
  kit::WeaponModel model;  // its colour is `color`
};

// Exactly six weapons with distinct keys, one of them "sniper" (the daily reward's).
Loaded<std::vector<WeaponData>> loadWeapons(const std::filesystem::path& file);
Loaded<std::vector<WeaponData>> parseWeapons(std::string_view text, const std::string& sourceName);

// The weapon as the kit's player rig takes it.
kit::WeaponStats kitStats(const WeaponData& weapon);

// The keys in weapon-index order: the panel's weaponLockState.
std::vector<std::string> weaponKeys(const std::vector<WeaponData>& weapons);

}  // namespace sp::content
