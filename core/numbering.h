#pragma once
// The numbering shared by the front end and the levels: modes, level indices and
// their progress caps, weapon indices and the shooter kit's weapon slots.
#include <cstdint>
#include <limits>
#include <string_view>

namespace sp {

class Log;
class Prefs;

inline constexpr int kModeNone = 0;  // before a mode was ever chosen
inline constexpr int kModeShooting = 1;
inline constexpr int kModeZombies = 2;
inline constexpr int kModeBomb = 3;

inline constexpr bool isMode(int mode) {
  return mode >= kModeShooting && mode <= kModeBomb;
}

// Levels of a mode: 50, 50 and 20; a mode number outside 1..3 plays by Shooting's count.
inline constexpr int levelCount(int mode) {
  return mode == kModeBomb ? 20 : 50;
}
// The highest progress value (highest unlocked level index) of a mode: 49 or 19.
inline constexpr int progressCap(int mode) {
  return levelCount(mode) - 1;
}
// Winning the level with this index, in any mode, opens Zombies mode.
inline constexpr int kZombiesUnlockLevel = 10;

// The saved-state key that holds a mode's progress value; empty for no mode.
std::string_view progressKey(int mode);
// A mode's progress value as stored under `key`. Only a damaged store holds one below 0;
// it reads as a fresh mode (level 0 reached), with an error line that names `reader`,
// so that winning level 0 still unlocks level 1.
std::int32_t readProgress(Prefs& store, Log& log, std::string_view reader, std::string_view key);

// Weapons: index 0 is owned from the start; 1..5 are bought with coins.
inline constexpr int kWeaponCount = 6;
inline constexpr int kFirstBuyableWeapon = 1;
inline constexpr int kLastBuyableWeapon = 5;
// The kit's slot 0 is unarmed; a weapon's slot is its index + 1. A stored value that
// cannot be a weapon index (negative, or too large for a slot) gets weapon 0's slot,
// so the level's start and the bomb's hand-back agree on it.
inline constexpr int kUnarmedSlot = 0;
inline constexpr bool hasWeaponSlot(int weaponIndex) {
  return weaponIndex >= 0 && weaponIndex < std::numeric_limits<int>::max();
}
inline constexpr int weaponSlot(int weaponIndex) {
  return hasWeaponSlot(weaponIndex) ? weaponIndex + 1 : 1;
}

}  // namespace sp
