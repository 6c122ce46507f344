// Builds without Recast (the web game) only read the meshes baked with the game.
#include "game/navmesh_cache.h"

namespace sp {

NavMeshCache::Rebake buildNavRebake() {
  return {};
}

}  // namespace sp
