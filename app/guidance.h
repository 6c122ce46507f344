#pragma once
// What the runner reports and expects of the player's guidance in a level: the
// minimap's dots, walls and markers, and the typed defuse hint of Bomb mode.
#include <nlohmann/json_fwd.hpp>

#include "app/scenario.h"

namespace sp {
class Engine;
}

namespace sp::sim {

// state["minimap"] and state["defuseHint"], when the level has them.
void describeGuidance(Engine& engine, nlohmann::json& state);
// expect minimap dots|walls OP N, expect minimap marker OBJECT shown|hidden|rim,
// expect hint none|walkup|aim|defusing.
void addGuidanceExpectations(ScenarioRunner& runner, Host& host);

}  // namespace sp::sim
