#pragma once
// The navigation meshes of the three modes' maps, built once per run on a thread of
// their own while the player is still in the menus (a mesh takes tens of
// milliseconds; the menus take seconds). A level scene takes its mode's mesh, waiting
// only if it is not ready yet. The mesh holds the map's fixed geometry; props placed
// per level (barrels, bombs) are not part of it.
#include <array>
#include <future>
#include <memory>
#include <string>

#include "engine/navigation/navmesh.h"
#include "game/content_set.h"

namespace sp {

class NavMeshCache {
 public:
  struct Built {
    std::shared_ptr<const NavMesh> mesh;
    std::string error;
  };

  // Starts building the meshes of every mode that has content.
  explicit NavMeshCache(std::shared_ptr<const ContentSet> content);
  ~NavMeshCache();
  NavMeshCache(const NavMeshCache&) = delete;
  NavMeshCache& operator=(const NavMeshCache&) = delete;

  // The mesh of a mode's map (nullptr and an error when it could not be built).
  const Built& get(int mode);

  static std::vector<NavBox> boxesOf(const content::MapData& map);

 private:
  std::shared_ptr<const ContentSet> content_;
  std::array<std::shared_future<Built>, 3> builds_;
};

}  // namespace sp
