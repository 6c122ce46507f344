#pragma once
// Navigation mesh for bots and spawners, queried by our own code: A* over the
// polygons, then string pulling through the portals. The mesh itself is baked with
// Recast (engine/navigation/bake/) at build time and read from a .nav file; nothing
// here needs Recast or Detour, so the web build links this alone.
//
// Thread-safety: queries reuse scratch buffers, so even the const methods must not
// run concurrently. A NavMesh is used from the main thread only.
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/navigation/nav_input.h"
#include "engine/navigation/navmesh_data.h"

namespace sp {

class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // nullptr, and the fault in `error` when given, unless the data validates.
  static std::unique_ptr<NavMesh> create(NavMeshData data, std::string* error);

  // Nearest point on the mesh within the box of half size `searchExtents` around p.
  std::optional<glm::vec3> closestPoint(glm::vec3 p, glm::vec3 searchExtents = {2, 4, 2}) const;

  // Corner points of the shortest walk, start and end included, both snapped to the
  // mesh with closestPoint's default extents. Empty when either is off the mesh. When
  // `to` is on the mesh but cannot be reached, the path is partial: it ends at the
  // reachable point closest to `to`.
  std::vector<glm::vec3> findPath(glm::vec3 from, glm::vec3 to) const;

  // True when an agent can walk the straight line from a to b (both snapped to the
  // mesh) without leaving the mesh, and arrives on b's surface rather than on
  // another storey at the same x, z.
  bool walkable(glm::vec3 a, glm::vec3 b) const;

  // A point uniformly distributed over the mesh area, unreachable islands such as
  // roofs included. Draws three numbers from `rand01`, which should return values
  // in [0, 1); the same sequence gives the same point. Wrap a stateful generator in
  // std::ref, or std::function copies it and replays the same numbers. nullopt if
  // `rand01` is empty.
  std::optional<glm::vec3> randomPoint(const std::function<float()>& rand01) const;

  int polygonCount() const;

  // Detail-mesh triangles for debug drawing: three vertices per triangle,
  // counter-clockwise seen from above.
  std::vector<glm::vec3> debugTriangles() const;

  const NavMeshData& data() const;

 private:
  struct Impl;
  explicit NavMesh(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sp
