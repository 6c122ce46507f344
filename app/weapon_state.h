#pragma once
// The player's weapon in hand, for the runner's dump and its `expect weapon` lines.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp::sim {

// {slot, name, key, magazine, magazineSize, reserve (-1: no limit), reloading,
// reloadProgress, recoil, shotsFired, muzzleFlash}; null without a player, only the
// slot when unarmed.
nlohmann::json weaponState(Engine& engine);

// `expect weapon FIELD OP VALUE` (numbers), `expect weapon FIELD true|false`,
// `expect weapon FIELD TEXT`: "" when it holds, else what is wrong.
std::string expectWeapon(Engine& engine, const std::vector<std::string>& words);

}  // namespace sp::sim
