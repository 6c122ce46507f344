#pragma once
// Navigation mesh for bots and spawners: a single-tile Recast/Detour mesh built
// from the level's boxes. World convention: metres, Y up.
//
// Thread-safety: queries reuse scratch buffers and Detour's search state, so even
// the const methods must not run concurrently. A NavMesh is used from the main
// thread only; build() touches no shared state and may run on any thread.
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sp {

// A solid box of level geometry (floor, wall, building, cover). The rotation is
// about +Y only, right-handed, as glm::angleAxis(yawRadians, {0, 1, 0}). Nothing
// inside a box is walkable; a large enough top is, even where no path leads up.
struct NavBox {
  glm::vec3 center{0.0f};
  glm::vec3 halfExtents{0.5f};
  float yawRadians = 0.0f;
};

struct NavSettings {
  // The agent, in metres and degrees. Box tops are flat, so the slope limit only
  // matters once sloped geometry exists.
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlopeDeg = 45.0f;
  // Voxel size: horizontal, vertical.
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  // Walkable islands smaller than this are dropped (m²).
  float minRegionArea = 2.0f;
  // Regions smaller than this are merged into a neighbour when possible (m²).
  float mergeRegionArea = 8.0f;
  // Longest polygon border edge (m); 0 leaves edges unsplit.
  float maxEdgeLength = 12.0f;
  // How far a simplified border may stray from the voxel outline (in cells).
  float maxSimplificationError = 1.3f;
  // At most 6: Detour's limit.
  int maxVertsPerPoly = 6;
  // Height-detail sampling distance (m; 0 disables) and its allowed error (m).
  float detailSampleDistance = 1.2f;
  float detailSampleMaxError = 0.1f;
};

class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Deterministic: the same boxes and settings give the same mesh. On failure
  // (no boxes, a degenerate box, bad settings, a level too large for one tile, no
  // walkable surface, a failed build step) returns nullptr and, if `error` is
  // given, sets it to a message naming the cause.
  static std::unique_ptr<NavMesh> build(std::span<const NavBox> boxes, const NavSettings& settings, std::string* error);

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

 private:
  struct Impl;
  explicit NavMesh(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sp
