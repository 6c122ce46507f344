#pragma once
// The navigation meshes of the three modes' maps, each read on first use from the
// bake the build made of it (<bake dir>/<mode file's name>.nav; well under a
// millisecond). A bake that is missing, unreadable or stale (its hashes differ from
// the map's geometry or the settings as they are now) is never used: it is rebuilt on
// the spot where the build can bake, and the fact is logged; where it cannot (the web
// build), the level runs without a mesh and the log says why. The mesh holds the map's
// fixed geometry; props placed per level (barrels, bombs) are not part of it.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/navigation/navmesh.h"
#include "game/content_set.h"

namespace sp {

class Log;

class NavMeshCache {
 public:
  struct Built {
    std::shared_ptr<const NavMesh> mesh;
    std::string error;
  };
  // Bakes a mesh from boxes and settings; empty where the build has no baker.
  using Rebake = std::function<std::unique_ptr<NavMesh>(std::span<const NavBox>, const NavSettings&, std::string*)>;

  NavMeshCache(std::shared_ptr<const ContentSet> content, std::filesystem::path bakeDir, Rebake rebake);

  // The mesh of a mode's map (nullptr and an error when there is none). What the
  // first call found out about the bake goes to `log`.
  const Built& get(int mode, Log& log);

  // Where the build puts the bake of a mode's map.
  static std::filesystem::path bakeFile(const std::filesystem::path& bakeDir, int mode);

 private:
  Built load(int mode, Log& log) const;

  std::shared_ptr<const ContentSet> content_;
  std::filesystem::path bakeDir_;
  Rebake rebake_;
  std::array<std::optional<Built>, 3> meshes_;
};

// The baker of this build: Recast's on the desktop and headless, none on the web.
NavMeshCache::Rebake buildNavRebake();

}  // namespace sp
