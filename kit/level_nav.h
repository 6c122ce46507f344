#pragma once
// The navigation mesh of a level, built from its static box colliders.
#include <string>

#include "engine/navigation/navmesh.h"

namespace sp {
class Scene;
}

namespace sp::kit {

struct NavBuildOptions {
  NavSettings settings;
  // Boxes on inactive objects count too: a bomb or a group of barrels shown later is
  // still in the way.
  bool includeInactive = true;
};

// Collects the scene's enabled, non-trigger, non-movable BoxColliders, builds the mesh
// and sets Scene::navMesh. On failure the scene keeps no mesh, the log gets an error
// naming the cause (also put in `error` when given), and the result is false.
bool buildNavMesh(Scene& scene, const NavBuildOptions& options = {}, std::string* error = nullptr);

// The boxes buildNavMesh would use.
std::vector<NavBox> levelBoxes(const Scene& scene, bool includeInactive = true);

}  // namespace sp::kit
