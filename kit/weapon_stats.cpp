#include "kit/weapon_stats.h"

#include "core/saved_state.h"

namespace sp::kit {

std::vector<WeaponStats> defaultWeapons() {
  //        name             key          dmg  interval range mag reload spread pellets auto
  return {
      {"Pistol", "pistol", 25, 0.25f, 60, 12, 1.2f, 1.0f, 1, false},
      {"Submachine gun", "smg", 16, 0.08f, 45, 30, 1.6f, 2.5f, 1, true},
      {"Shotgun", "shotgun", 14, 0.8f, 25, 6, 2.2f, 5.0f, 8, false},
      {"Assault rifle", "rifle", 30, 0.12f, 90, 30, 2.0f, 1.2f, 1, true},
      {"Sniper rifle", std::string(keys::Sniper), 95, 1.2f, 250, 5, 2.6f, 0.05f, 1, false},
      {"Machine gun", "lmg", 22, 0.1f, 80, 80, 3.5f, 3.0f, 1, true},
  };
}

GrenadeStats defaultGrenade() {
  return {};
}

}  // namespace sp::kit
