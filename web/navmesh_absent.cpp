// Temporary: the web build has no Recast/Detour until it loads the navigation meshes
// baked at build time. No mesh can be built, so levels run without one (agents stand,
// as NavAgent does without a mesh) and say so in the log.
#include "engine/navigation/navmesh.h"

namespace sp {

struct NavMesh::Impl {};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::build(std::span<const NavBox> /*boxes*/, const NavSettings& /*settings*/,
                                        std::string* error) {
  if (error) *error = "this build has no navigation";
  return nullptr;
}

std::optional<glm::vec3> NavMesh::closestPoint(glm::vec3 /*p*/, glm::vec3 /*searchExtents*/) const {
  return std::nullopt;
}
std::vector<glm::vec3> NavMesh::findPath(glm::vec3 /*from*/, glm::vec3 /*to*/) const {
  return {};
}
bool NavMesh::walkable(glm::vec3 /*a*/, glm::vec3 /*b*/) const {
  return false;
}
std::optional<glm::vec3> NavMesh::randomPoint(const std::function<float()>& /*rand01*/) const {
  return std::nullopt;
}
int NavMesh::polygonCount() const {
  return 0;
}
std::vector<glm::vec3> NavMesh::debugTriangles() const {
  return {};
}

}  // namespace sp
