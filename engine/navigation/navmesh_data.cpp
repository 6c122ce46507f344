/*
 * Turns cell coordinates into world positions and checks a whole mesh before anything indexes into
 * it. validateNavMeshData goes from the header to the vertices, the detail vertices and then the
 * polygons, and returns the first fault as text, an empty string meaning none. The order matters:
 * checkHeader proves there is one detail record per polygon, and checkPoly relies on that when it
 * reads details[i].
 */
#include "engine/navigation/navmesh_data.h"

#include <cmath>

namespace sp {
namespace {

bool finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string checkHeader(const NavMeshData& d) {
  if (!finite(d.boundsMin) || !finite(d.boundsMax)) return "the bounds are not finite";
  // Equal corners pass, so a flat mesh with boundsMin.y == boundsMax.y is accepted.
  if (!(d.boundsMin.x <= d.boundsMax.x && d.boundsMin.y <= d.boundsMax.y && d.boundsMin.z <= d.boundsMax.z))
    return "the bounds' lower corner lies above their upper corner";
  auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  if (!positive(d.cellSize) || !positive(d.cellHeight)) return "the cell size and height must be finite and > 0";
  if (!positive(d.agentHeight) || !std::isfinite(d.agentRadius) || !(d.agentRadius >= 0.0f) ||
      !std::isfinite(d.agentMaxClimb) || !(d.agentMaxClimb >= 0.0f))
    return "the agent's height must be > 0, its radius and climb >= 0, all finite";
  if (d.polys.empty()) return "there are no polygons";
  if (d.polys.size() > kNavMaxPolys) return std::to_string(d.polys.size()) + " polygons, more than 16-bit indices hold";
  if (d.verts.size() > kNavMaxVerts) return std::to_string(d.verts.size()) + " vertices, more than 16-bit indices hold";
  if (d.details.size() != d.polys.size())
    return std::to_string(d.details.size()) + " detail meshes for " + std::to_string(d.polys.size()) + " polygons";
  return {};
}

// Returns the fault without its subject; validateNavMeshData puts "polygon 3 " in front, giving
// "polygon 3 has no detail triangles".
std::string checkPoly(const NavMeshData& d, std::size_t i) {
  const NavPoly& p = d.polys[i];
  const int n = p.vertCount;
  // Must come first: the loops below index six-element arrays with j < n, and the edge wrap
  // divides by n.
  if (n < 3 || n > kNavMaxVertsPerPoly)
    return "has " + std::to_string(n) + " vertices; 3 to " + std::to_string(kNavMaxVertsPerPoly) + " are allowed";
  for (int j = 0; j < n; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    if (p.verts[jj] >= d.verts.size())
      return "vertex " + std::to_string(j) + " is " + std::to_string(p.verts[jj]) + ", out of range (" +
             std::to_string(d.verts.size()) + " vertices)";
  }
  for (int j = 0; j < n; ++j) {
    const std::uint16_t other = p.neighbours[static_cast<std::size_t>(j)];
    if (other == kNavNoNeighbour) continue;
    auto edge = [j] { return "edge " + std::to_string(j); };
    if (other >= d.polys.size())
      return edge() + " has neighbour " + std::to_string(other) + ", out of range (" + std::to_string(d.polys.size()) +
             " polygons)";
    if (other == i) return edge() + " names its own polygon as neighbour";
    const NavPoly& q = d.polys[other];
    // Edge j runs from a to b, the last one wrapping to vertex 0. The neighbour must hold the same
    // edge reversed: if this one runs from 4 to 7, the other must run from 7 to 4 and name polygon
    // i.
    const std::uint16_t a = p.verts[static_cast<std::size_t>(j)], b = p.verts[static_cast<std::size_t>((j + 1) % n)];
    bool back = false;
    // A neighbour with a higher index has not been checked yet, so its vertCount may be anything
    // up to 255. The clamp keeps k inside the arrays, and a count of 0 skips the loop and its
    // modulo.
    const int m = std::min<int>(q.vertCount, kNavMaxVertsPerPoly);
    for (int k = 0; k < m && !back; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      back = q.neighbours[kk] == i && q.verts[kk] == b && q.verts[static_cast<std::size_t>((k + 1) % m)] == a;
    }
    if (!back)
      return edge() + " has neighbour " + std::to_string(other) +
             ", which has no edge back to it along the same vertices";
  }
  const NavPolyDetail& det = d.details[i];
  // Summed in 64 bits, because a vertBase of 0xffffffff plus 1 would wrap to 0 in 32 bits and
  // pass.
  if (std::uint64_t{det.vertBase} + det.vertCount > d.detailVerts.size())
    return "its detail vertices " + std::to_string(det.vertBase) + " + " + std::to_string(det.vertCount) +
           " run past the " + std::to_string(d.detailVerts.size()) + " there are";
  if (det.triCount == 0) return "has no detail triangles";
  if (std::uint64_t{det.triBase} + det.triCount > d.detailTris.size())
    return "its detail triangles " + std::to_string(det.triBase) + " + " + std::to_string(det.triCount) +
           " run past the " + std::to_string(d.detailTris.size()) + " there are";
  // With 5 polygon vertices and 3 detail vertices, indices 0 to 4 mean the polygon's own and 5 to
  // 7 the detail ones, so 8 is the first bad index.
  const int local = n + det.vertCount;
  for (int t = 0; t < det.triCount; ++t) {
    const NavDetailTri& tri = d.detailTris[det.triBase + static_cast<std::size_t>(t)];
    for (int k = 0; k < 3; ++k)
      if (tri[static_cast<std::size_t>(k)] >= local)
        return "detail triangle " + std::to_string(t) + " uses vertex " +
               std::to_string(tri[static_cast<std::size_t>(k)]) + ", out of range (" + std::to_string(local) +
               " vertices)";
  }
  return {};
}

}  // namespace

// With boundsMin.x = -10 and cellSize = 0.25, cell 8 lies at x = -8. The index is not checked
// here.
glm::vec3 NavMeshData::vertex(std::size_t i) const {
  const auto& v = verts[i];
  return {boundsMin.x + static_cast<float>(v[0]) * cellSize, boundsMin.y + static_cast<float>(v[1]) * cellHeight,
          boundsMin.z + static_cast<float>(v[2]) * cellSize};
}

std::string validateNavMeshData(const NavMeshData& d) {
  if (std::string why = checkHeader(d); !why.empty()) return why;
  // A finite header is not enough: a cellSize of 1e35 times cell 65535 overflows a float to
  // infinity.
  for (std::size_t i = 0; i < d.verts.size(); ++i)
    if (!finite(d.vertex(i))) return "vertex " + std::to_string(i) + " is not a finite point";
  for (std::size_t i = 0; i < d.detailVerts.size(); ++i)
    if (!finite(d.detailVerts[i])) return "detail vertex " + std::to_string(i) + " is not finite";
  for (std::size_t i = 0; i < d.polys.size(); ++i)
    if (std::string why = checkPoly(d, i); !why.empty()) return "polygon " + std::to_string(i) + " " + why;
  return {};
}

}  // namespace sp
