#pragma once
// The same mesh data queried through Detour, as the game did before it had queries
// of its own: the answers that the tests hold NavMesh's against and the costs the
// benches compare. Not part of the game.
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/navigation/navmesh_data.h"

namespace sp {

class DetourReference {
 public:
  ~DetourReference();
  DetourReference(const DetourReference&) = delete;
  DetourReference& operator=(const DetourReference&) = delete;

  static std::unique_ptr<DetourReference> create(const NavMeshData& data, std::string* error);

  // As NavMesh's.
  std::optional<glm::vec3> closestPoint(glm::vec3 p, glm::vec3 searchExtents = {2, 4, 2}) const;
  std::vector<glm::vec3> findPath(glm::vec3 from, glm::vec3 to) const;
  bool walkable(glm::vec3 a, glm::vec3 b) const;
  std::optional<glm::vec3> randomPoint(const std::function<float()>& rand01) const;

 private:
  struct Impl;
  explicit DetourReference(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sp
