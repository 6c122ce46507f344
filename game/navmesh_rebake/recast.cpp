// Builds that link Recast rebake a stale or missing mesh on the spot.
#include "engine/navigation/bake/navmesh_bake.h"
#include "game/navmesh_cache.h"

namespace sp {

NavMeshCache::Rebake buildNavRebake() {
  return [](std::span<const NavBox> boxes, const NavSettings& settings, std::string* error) {
    return bakeNavMesh(boxes, settings, error);
  };
}

}  // namespace sp
