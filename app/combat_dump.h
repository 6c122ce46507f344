#pragma once
// The level's combat feedback for the runner: a block of the dump and `expect combat`.
#include <functional>
#include <nlohmann/json_fwd.hpp>

#include "app/scenario.h"

namespace sp {
class Engine;
}

namespace sp::sim {

// What the combat HUD and the impact effects show now; null outside a level.
nlohmann::json describeCombat(Engine& engine);

// target PART: aim at that part (Head, Torso, Legs) of the nearest living enemy
// turn DEGREES: turn the player round by that much, to the right
// expect combat marker body|headshot|kill|none
// expect combat direction ahead|behind|left|right
// expect combat crosshair open|closed
// expect combat hurtflash|lowhealth true|false
// expect combat spread|sparks|marks|puffs|noticecoins OP VALUE
void installCombatCommands(ScenarioRunner& runner, std::function<Engine&()> engine);

}  // namespace sp::sim
