#pragma once
// A navigation mesh as plain data: convex polygons with their neighbours across
// each edge, and per polygon a few triangles of height detail. The bake makes it,
// the .nav file stores it, NavMesh queries it. Vertices are whole cells above the
// mesh's lower corner, so that every copy of the mesh reads the same floats.
#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace sp {

inline constexpr int kNavMaxVertsPerPoly = 6;
inline constexpr std::uint16_t kNavNoNeighbour = 0xffff;
// Polygon and vertex indices are 16 bits, the sentinel excluded.
inline constexpr std::size_t kNavMaxPolys = 0xfffe;
inline constexpr std::size_t kNavMaxVerts = 0xfffe;

struct NavPoly {
  std::uint8_t vertCount = 0;
  std::array<std::uint16_t, kNavMaxVertsPerPoly> verts{};
  // Across edge j (verts[j] to verts[j + 1]): a polygon index or kNavNoNeighbour.
  std::array<std::uint16_t, kNavMaxVertsPerPoly> neighbours{};
};

// A polygon's height detail: its triangles index the polygon's own vertices first
// (0 .. vertCount - 1), then `vertCount` detail vertices from `vertBase`.
struct NavPolyDetail {
  std::uint32_t vertBase = 0;
  std::uint32_t triBase = 0;
  std::uint8_t vertCount = 0;
  std::uint8_t triCount = 0;
};

// Three vertex indices and the edge flags (bits 2k..2k+1 for edge k; bit 0 of a
// pair marks an edge on the polygon's outline).
using NavDetailTri = std::array<std::uint8_t, 4>;
inline constexpr std::uint8_t kNavDetailEdgeBoundary = 1;

struct NavMeshData {
  std::uint64_t geometryHash = 0;  // navGeometryHash of the boxes it was baked from
  std::uint64_t settingsHash = 0;  // navSettingsHash of the settings
  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
  float cellSize = 0.0f, cellHeight = 0.0f;
  float agentHeight = 0.0f, agentRadius = 0.0f, agentMaxClimb = 0.0f;
  std::vector<std::array<std::uint16_t, 3>> verts;  // cells: x, y (of cellHeight), z
  std::vector<NavPoly> polys;
  std::vector<NavPolyDetail> details;  // one per polygon
  std::vector<glm::vec3> detailVerts;
  std::vector<NavDetailTri> detailTris;

  glm::vec3 vertex(std::size_t i) const;
};

// Empty when the data is whole: counts, indices in range, adjacency symmetric,
// numbers finite. Otherwise the first fault, naming the polygon or vertex.
std::string validateNavMeshData(const NavMeshData& data);

}  // namespace sp
