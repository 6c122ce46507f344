#include "game/navmesh_cache.h"

#include <glm/gtc/constants.hpp>

namespace sp {

std::vector<NavBox> NavMeshCache::boxesOf(const content::MapData& map) {
  std::vector<NavBox> boxes;
  boxes.reserve(map.boxes.size());
  for (const auto& b : map.boxes) boxes.push_back({b.center, b.size * 0.5f, glm::radians(b.yawDegrees)});
  return boxes;
}

namespace {
// The web has no threads: there a mesh is built when a level first asks for it.
#ifdef __EMSCRIPTEN__
constexpr std::launch kBuildPolicy = std::launch::deferred;
#else
constexpr std::launch kBuildPolicy = std::launch::async;
#endif
}  // namespace

NavMeshCache::NavMeshCache(std::shared_ptr<const ContentSet> content) : content_(std::move(content)) {
  for (int mode = 1; mode <= 3; ++mode) {
    const content::ModeContent* data = content_->mode(mode);
    if (!data) continue;
    // The thread reads only the content, which nothing changes while it runs.
    builds_[static_cast<std::size_t>(mode - 1)] = std::async(kBuildPolicy, [boxes = boxesOf(data->map)] {
                                                    Built built;
                                                    built.mesh = NavMesh::build(boxes, NavSettings{}, &built.error);
                                                    return built;
                                                  }).share();
  }
}

NavMeshCache::~NavMeshCache() {
  for (auto& b : builds_)
    if (b.valid() && b.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) b.wait();
}

const NavMeshCache::Built& NavMeshCache::get(int mode) {
  static const Built kNone{nullptr, "the mode has no map"};
  if (mode < 1 || mode > 3 || !builds_[static_cast<std::size_t>(mode - 1)].valid()) return kNone;
  return builds_[static_cast<std::size_t>(mode - 1)].get();
}

}  // namespace sp
