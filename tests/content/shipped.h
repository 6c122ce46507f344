/*
 * Gathers the weapons, enemies, three modes, objectives and texts into one constant object that
 * tests share by reference. Loading carries on past a file that fails: its errors are appended to
 * one string and its member keeps the default value, so a test has to find that string empty
 * before it relies on the rest. Weapons are loaded before the modes because the mode loader is
 * given their keys.
 */
#pragma once
// The data files as shipped, loaded once per test process from $SP_DATA_DIR.
#include <array>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/numbering.h"
#include "game/content/enemies.h"
#include "game/content/mode_content.h"
#include "game/content/objectives.h"
#include "game/content/texts.h"
#include "game/content/weapons.h"

namespace sp::content::test {

struct Shipped {
  std::vector<WeaponData> weapons;
  Enemies enemies;
  std::array<ModeContent, 3> modes;  // Shooting, Zombies, Bomb
  std::vector<std::string> objectives;
  Texts texts;
  std::string errors;  // empty when everything loaded

  // Precondition: m lies between kModeShooting and kModeBomb, since operator[] checks no bounds.
  const ModeContent& mode(int m) const { return modes[static_cast<std::size_t>(m - kModeShooting)]; }
};

inline const Shipped& shipped() {
  // A local static is initialised by the first call, and once only even if threads race to it.
  static const Shipped all = [] {
    Shipped s;
    const auto dir = dataDir();
    auto weapons = loadWeapons(dir / "weapons.toml");
    s.errors += describe(weapons.errors);
    if (weapons.data) s.weapons = *weapons.data;
    auto enemies = loadEnemies(dir / "enemies.toml");
    s.errors += describe(enemies.errors);
    if (enemies.data) s.enemies = std::move(*enemies.data);
    const auto keys = weaponKeys(s.weapons);
    for (int m = kModeShooting; m <= kModeBomb; ++m) {
      auto mode = loadMode(dir / "modes" / modeFileName(m), m, keys);
      s.errors += describe(mode.errors);
      if (mode.data) s.modes[static_cast<std::size_t>(m - kModeShooting)] = std::move(*mode.data);
    }
    auto objectives = loadObjectives(dir / "objectives.toml");
    s.errors += describe(objectives.errors);
    if (objectives.data) s.objectives = *objectives.data;
    auto texts = loadTexts(dir / "texts.toml");
    s.errors += describe(texts.errors);
    if (texts.data) s.texts = *texts.data;
    return s;
  }();
  return all;
}

inline const char* modeName(int m) {
  return m == kModeShooting ? "Shooting" : m == kModeZombies ? "Zombies" : "Bomb";
}

}  // namespace sp::content::test
