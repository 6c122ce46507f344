#pragma once
// The enemies of the level in the runner's dump, and the script lines that read them
// (docs/scenarios.md): each one's pose, alert, whether the player has had it in view,
// and its first attack.
#include <functional>
#include <nlohmann/json_fwd.hpp>

#include "app/scenario.h"

namespace sp::sim {

// state["enemies"]: one entry for each enemy in play, dead ones included.
void describeEnemies(Engine& engine, nlohmann::json& state);
// `expect enemy ...`, `expect enemies ...` and `place OBJECT X Y Z [YAW]`.
void installEnemyScenario(ScenarioRunner& runner, std::function<Engine&()> engine);

}  // namespace sp::sim
