#pragma once
// How the front end's screens stand, for the runner: a block of the dump and
// `expect menu` / `expect opaque`.
#include <functional>
#include <nlohmann/json_fwd.hpp>

#include "app/scenario.h"

namespace sp {
class Engine;
}

namespace sp::sim {

// {tabs: [{path, selected}], levelPage, levelPages, weapons: [{index, state, selected,
// label, model, parts}]}, each part only where its screen is loaded; null with none.
nlohmann::json describeMenu(Engine& engine);

// expect menu tab OBJECT                          the tab strip holding OBJECT has it selected
// expect menu page N [of M]                       the level list in view shows page N (from 1) of M
// expect menu weapon INDEX owned|locked|selected|unselected
// expect opaque OBJECT true|false                 its image hides what lies behind it
void installMenuExpectations(ScenarioRunner& runner, std::function<Engine&()> engine);

}  // namespace sp::sim
