#pragma once
// A map as the navigation mesh sees it: its boxes and the agent's settings, the same
// for the bake at build time and for the check at run time.
#include <vector>

#include "engine/navigation/nav_input.h"
#include "game/content/mode_content.h"

namespace sp::content {

std::vector<NavBox> navBoxes(const MapData& map);

// Every mode's map is walked by the same human-sized agent.
inline NavSettings mapNavSettings() {
  return {};
}

}  // namespace sp::content
