#include "game/navmesh_cache.h"

#include "engine/log.h"
#include "engine/navigation/navmesh_file.h"
#include "game/content/map_nav.h"

namespace sp {

NavMeshCache::NavMeshCache(std::shared_ptr<const ContentSet> content, std::filesystem::path bakeDir, Rebake rebake)
    : content_(std::move(content)), bakeDir_(std::move(bakeDir)), rebake_(std::move(rebake)) {}

std::filesystem::path NavMeshCache::bakeFile(const std::filesystem::path& bakeDir, int mode) {
  std::filesystem::path name(content::modeFileName(mode));
  return bakeDir / name.replace_extension(".nav");
}

const NavMeshCache::Built& NavMeshCache::get(int mode, Log& log) {
  static const Built kNone{nullptr, "the mode has no map"};
  if (mode < 1 || mode > 3 || !content_->mode(mode)) return kNone;
  std::optional<Built>& slot = meshes_[static_cast<std::size_t>(mode - 1)];
  if (!slot) slot = load(mode, log);
  return *slot;
}

NavMeshCache::Built NavMeshCache::load(int mode, Log& log) const {
  const content::MapData& map = content_->mode(mode)->map;
  const std::vector<NavBox> boxes = content::navBoxes(map);
  const NavSettings settings = content::mapNavSettings();
  const std::filesystem::path file = bakeFile(bakeDir_, mode);

  Built built;
  std::string why;
  if (std::optional<NavMeshData> data = readNavMeshFile(file, &why)) {
    if (data->geometryHash != navGeometryHash(boxes))
      why = file.string() + ": stale, baked from other geometry than the map's";
    else if (data->settingsHash != navSettingsHash(settings))
      why = file.string() + ": stale, baked with other navigation settings";
    else if (auto mesh = NavMesh::create(std::move(*data), &why))
      built.mesh = std::move(mesh);
  }
  if (built.mesh) return built;
  if (!rebake_) {
    built.error = why + "; this build cannot bake a navigation mesh";
    return built;
  }
  std::string bakeError;
  built.mesh = rebake_(boxes, settings, &bakeError);
  if (built.mesh)
    log.warning("Navigation mesh of the map '" + map.name + "' baked at load time, not read from its bake: " + why);
  else
    built.error = why + "; baking it now failed: " + bakeError;
  return built;
}

}  // namespace sp
