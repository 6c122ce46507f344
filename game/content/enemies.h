#pragma once
// The two enemies and how they grow harder over a mode's levels (data/enemies.toml).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/load_result.h"
#include "kit/enemy.h"

namespace sp::content {

// A factor on one stat: `first` at a mode's first level, first + change at its last.
struct Growth {
  float kit::EnemySettings::*stat = nullptr;
  float first = 1;
  float change = 0;
};

struct EnemyData {
  kit::EnemySettings base;
  std::vector<Growth> growth;

  // The enemy at level index `level` of a mode of `levels` levels.
  kit::EnemySettings atLevel(int level, int levels) const;
};

struct Enemies {
  EnemyData soldier;
  EnemyData zombie;
};

Loaded<Enemies> loadEnemies(const std::filesystem::path& file);
Loaded<Enemies> parseEnemies(std::string_view text, const std::string& sourceName);

}  // namespace sp::content
