/*
 * Answers nearest-point, path, straight-line and random-point queries on a mesh of convex
 * polygons. NavMesh::create validates the data and moves it into an Impl, whose prepare() derives
 * bounds, islands and a lookup grid once; after that only scratch space changes. A query first
 * snaps its points to polygons through the grid. A path then goes through findCorridor, which
 * leaves a chain of polygons in `corridor`, and stringPull, which reads that chain and tightens it
 * into corner points, so the two must run in that order. Containment and crossing tests work on x,
 * z, with heights taken from the finer detail triangles.
 */
#include "engine/navigation/navmesh.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <glm/glm.hpp>
#include <limits>
#include <utility>

namespace sp {
namespace {

// Half sizes: a point finds the mesh up to 2 m to either side and 4 m above or below.
const glm::vec3 kDefaultExtents{2.0f, 4.0f, 2.0f};
// The polygon lookup grid: cells of this size, at most this many a side.
constexpr float kGridCell = 4.0f;
constexpr int kMaxGridSide = 256;
// A* scales its distance-to-goal estimate a hair below 1 so that it never
// overestimates through float error.
constexpr float kHeuristicScale = 0.999f;
// Marks an edge without a neighbour, and also a missing parent or polygon, so no polygon may have
// this index.
constexpr std::uint16_t kNone = kNavNoNeighbour;

// NaN and infinity would slip through the comparisons further on, so nearest() turns them away
// first.
bool finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Twice the signed area of abc on x, z; positive for the bake's winding.
float triArea2D(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  // With x, z pairs a = (0, 0), b = (0, 1), c = (1, 0) this gives 1 * 1 - 0 * 0 = 1; swapping b
  // and c gives -1. The funnel in stringPull rests on this sign.
  const float abx = b.x - a.x, abz = b.z - a.z, acx = c.x - a.x, acz = c.z - a.z;
  return acx * abz - abx * acz;
}

// The cross product on x, z. For an edge u of a polygon in the bake's winding, it is positive when
// v leans towards the inside.
float perp2D(glm::vec3 u, glm::vec3 v) {
  return u.z * v.x - u.x * v.z;
}

// Squared distance on x, z from p to segment ab, and where along it (0..1).
float distToSegment2D(glm::vec3 p, glm::vec3 a, glm::vec3 b, float& t) {
  const float abx = b.x - a.x, abz = b.z - a.z, dx = p.x - a.x, dz = p.z - a.z;
  // The squared length, which is what the dot product below must be divided by. For a = (0, 0), b
  // = (4, 0), p = (5, 1), t is 20 / 16, clamped to 1, and the result is 1 + 1 = 2. When a and b
  // coincide t stays 0 and the distance is the one to a.
  const float len = abx * abx + abz * abz;
  t = abx * dx + abz * dz;
  if (len > 0.0f) t /= len;
  t = std::clamp(t, 0.0f, 1.0f);
  const float ex = a.x + t * abx - p.x, ez = a.z + t * abz - p.z;
  return ex * ex + ez * ez;
}

// Counts the edges crossed by a ray from p towards +x: an odd number means inside. An edge level
// in z has both ends on the same side of p.z, so it fails the first test and never reaches the
// division by zero.
bool insidePolygon2D(glm::vec3 p, const glm::vec3* v, int n) {
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const glm::vec3 a = v[i], b = v[j];
    if ((a.z > p.z) != (b.z > p.z) && p.x < (b.x - a.x) * (p.z - a.z) / (b.z - a.z) + a.x) inside = !inside;
  }
  return inside;
}

// The height of triangle abc above p, when p lies over it.
bool heightOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c, float& h) {
  constexpr float kEps = 1e-6f;
  const glm::vec3 v0 = c - a, v1 = b - a, v2 = p - a;
  // u and v are the weights of c and b, still multiplied by denom. Dividing only once the point is
  // accepted keeps the edge tests free of rounding from a division. A sliver with almost no area
  // on x, z is refused, as its height would be meaningless.
  float denom = v0.x * v1.z - v0.z * v1.x;
  if (std::fabs(denom) < kEps) return false;
  float u = v1.z * v2.x - v1.x * v2.z;
  float v = v0.x * v2.z - v0.z * v2.x;
  // The sign of denom follows the winding; flipping all three lets the same tests serve triangles
  // wound either way.
  if (denom < 0.0f) denom = -denom, u = -u, v = -v;
  // Points exactly on an edge are accepted, so neighbouring triangles leave no gap between them. h
  // is left as it was on a refusal.
  if (u < 0.0f || v < 0.0f || u + v > denom) return false;
  h = a.y + (v0.y * u + v1.y * v) / denom;
  return true;
}

// Compares in all three axes, with a tolerance of 1/16384 m, about 0.06 mm; the threshold is
// squared to avoid a root.
bool samePoint(glm::vec3 a, glm::vec3 b) {
  constexpr float kThreshold = (1.0f / 16384.0f) * (1.0f / 16384.0f);
  const glm::vec3 d = a - b;
  return glm::dot(d, d) < kThreshold;
}

// Where segment p0-p1 enters and leaves a convex polygon on x, z, with the edges it
// crosses (-1: it starts or ends inside). False when it misses the polygon.
bool clipSegmentToPolygon(glm::vec3 p0, glm::vec3 p1, const glm::vec3* v, int n, float& tmin, float& tmax, int& edgeIn,
                          int& edgeOut) {
  constexpr float kEps = 1e-6f;
  // Starts with the whole segment and narrows it edge by edge. Edge j runs from vertex j to the
  // next one, the same numbering as NavPoly::neighbours, so walkable can use edgeOut directly as
  // an index there.
  tmin = 0.0f, tmax = 1.0f, edgeIn = -1, edgeOut = -1;
  const glm::vec3 dir = p1 - p0;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const glm::vec3 edge = v[i] - v[j], diff = p0 - v[j];
    const float num = perp2D(edge, diff), den = perp2D(dir, edge);
    // Also the case for a segment of no length: every edge then counts as parallel, and the point
    // is inside when none of them has it on the outer side.
    if (std::fabs(den) < kEps) {
      if (num < 0.0f) return false;  // parallel and outside
      continue;
    }
    const float t = num / den;
    // Negative means the segment heads inwards over this edge. Going from x = -1 to x = 1 over an
    // edge at x = 0 with the inside at larger x, num / den gives t = 0.5 as the entry. The
    // comparisons are strict, so a segment that ends exactly on an edge has no exit edge and
    // counts as ending inside.
    if (den < 0.0f) {
      if (t > tmin) {
        tmin = t, edgeIn = j;
        if (tmin > tmax) return false;
      }
    } else if (t < tmax) {
      tmax = t, edgeOut = j;
      if (tmax < tmin) return false;
    }
  }
  return true;
}

}  // namespace

// Everything derived from the data is indexed by polygon or vertex number and filled by prepare(),
// which has to run before any query.
struct NavMesh::Impl {
  NavMeshData data;
  std::vector<glm::vec3> verts;
  std::vector<glm::vec3> polyMin, polyMax;  // detail heights included
  std::vector<std::uint32_t> island;        // polygons that reach each other share a number
  std::vector<double> cumulativeArea;       // running total of polygon areas, for randomPoint
  float storeyGap = 0.9f;
  // Polygons by the grid cells their bounds overlap.
  glm::vec2 gridOrigin{0.0f};
  // Cell width in metres; larger than kGridCell only when the mesh would need more than
  // kMaxGridSide cells along a side.
  float gridCell = kGridCell;
  int gridCols = 1, gridRows = 1;
  // Cell c owns the entries of cellPolys from cellStart[c] up to, but not including, cellStart[c +
  // 1], hence one element more than there are cells. A polygon appears in each cell its bounds
  // touch.
  std::vector<std::uint32_t> cellStart;
  std::vector<std::uint16_t> cellPolys;

  // Scratch, reused by every query: why the const methods are not thread-safe.
  struct Node {
    glm::vec3 pos{0.0f};
    float cost = 0.0f, total = 0.0f;
    // The number of the search that last wrote this node. A node with another number is stale,
    // which saves clearing all nodes before each path.
    std::uint32_t search = 0;
    std::uint16_t parent = kNone;
    bool closed = false;
  };
  struct OpenEntry {
    float total;
    std::uint16_t poly;
  };
  std::vector<Node> nodes;
  std::uint32_t search = 0;
  std::vector<OpenEntry> open;
  // The same stamping for nearest(): a polygon whose entry equals seenStamp has been tested in the
  // current lookup.
  std::vector<std::uint32_t> seen;
  std::uint32_t seenStamp = 0;
  std::vector<std::uint16_t> corridor;
  // The last two points looked up with the default extents, as found on the mesh: a
  // crowd asks for paths to the one player, and a walker tries many lines from where
  // it stands.
  struct Found {
    bool valid = false, found = false;
    glm::vec3 at{0.0f}, snapped{0.0f};
    std::uint16_t poly = kNone;
  };
  Found recent[2];
  bool nearestDefault(glm::vec3 p, std::uint16_t& poly, glm::vec3& snapped);

  void prepare();
  int polyVerts(std::size_t poly, glm::vec3* out) const;
  glm::vec3 detailVertex(std::size_t poly, int index) const;
  bool detailHeight(std::size_t poly, glm::vec3 p, float& h) const;
  glm::vec3 closestOnDetailEdges(std::size_t poly, glm::vec3 p, bool outlineOnly) const;
  glm::vec3 closestOnPoly(std::size_t poly, glm::vec3 p, bool* over) const;
  bool nearest(glm::vec3 p, glm::vec3 extents, std::uint16_t& poly, glm::vec3& snapped);
  int edgeTo(std::size_t poly, std::uint16_t neighbour) const;
  void findCorridor(std::uint16_t start, std::uint16_t end, glm::vec3 startPos, glm::vec3 endPos);
  std::vector<glm::vec3> stringPull(glm::vec3 startPos, glm::vec3 endPos) const;
};

int NavMesh::Impl::polyVerts(std::size_t poly, glm::vec3* out) const {
  const NavPoly& p = data.polys[poly];
  for (int j = 0; j < p.vertCount; ++j) out[j] = verts[p.verts[static_cast<std::size_t>(j)]];
  return p.vertCount;
}

// Detail triangles number the polygon's own corners first and its extra vertices after them. With
// 4 corners, index 3 is the last corner and index 5 is the second extra vertex, vertBase + 1.
glm::vec3 NavMesh::Impl::detailVertex(std::size_t poly, int index) const {
  const NavPoly& p = data.polys[poly];
  if (index < p.vertCount) return verts[p.verts[static_cast<std::size_t>(index)]];
  return data.detailVerts[data.details[poly].vertBase + static_cast<std::size_t>(index - p.vertCount)];
}

bool NavMesh::Impl::detailHeight(std::size_t poly, glm::vec3 p, float& h) const {
  const NavPolyDetail& det = data.details[poly];
  for (std::size_t t = det.triBase; t < det.triBase + det.triCount; ++t) {
    const NavDetailTri& tri = data.detailTris[t];
    if (heightOnTriangle(p, detailVertex(poly, tri[0]), detailVertex(poly, tri[1]), detailVertex(poly, tri[2]), h))
      return true;
  }
  return false;
}

// The closest point to p, measured on x, z, along the edges of the polygon's detail triangles.
// With outlineOnly, edges inside the polygon are passed over, so the result lies on its border, at
// detail height.
glm::vec3 NavMesh::Impl::closestOnDetailEdges(std::size_t poly, glm::vec3 p, bool outlineOnly) const {
  const NavPolyDetail& det = data.details[poly];
  float best = FLT_MAX, bestT = 0.0f;
  glm::vec3 from{0.0f}, to{0.0f};
  for (std::size_t t = det.triBase; t < det.triBase + det.triCount; ++t) {
    const NavDetailTri& tri = data.detailTris[t];
    const glm::vec3 v[3] = {detailVertex(poly, tri[0]), detailVertex(poly, tri[1]), detailVertex(poly, tri[2])};
    for (int k = 0, j = 2; k < 3; j = k++) {
      // tri[3] packs two flag bits per edge, edge j running from corner j to the next: edge 2 sits
      // in bits 4 and 5.
      const bool outline = ((tri[3] >> (2 * j)) & kNavDetailEdgeBoundary) != 0;
      // Inner edges are shared by two triangles: visit each once.
      if (!outline && (outlineOnly || tri[static_cast<std::size_t>(j)] < tri[static_cast<std::size_t>(k)])) continue;
      float along = 0.0f;
      const float d = distToSegment2D(p, v[j], v[k], along);
      if (d < best) best = d, bestT = along, from = v[j], to = v[k];
    }
  }
  if (best == FLT_MAX) {
    // No edge is flagged as outline: the polygon's own edges are.
    glm::vec3 pv[kNavMaxVertsPerPoly];
    const int n = polyVerts(poly, pv);
    for (int i = 0, j = n - 1; i < n; j = i++) {
      float along = 0.0f;
      const float d = distToSegment2D(p, pv[j], pv[i], along);
      if (d < best) best = d, bestT = along, from = pv[j], to = pv[i];
    }
  }
  return glm::mix(from, to, bestT);
}

// Over the polygon, x and z stay as they are and only the height changes; elsewhere the result is
// the nearest border point. `over` may be null when the caller has no use for the difference.
glm::vec3 NavMesh::Impl::closestOnPoly(std::size_t poly, glm::vec3 p, bool* over) const {
  glm::vec3 pv[kNavMaxVertsPerPoly];
  const int n = polyVerts(poly, pv);
  const bool inside = insidePolygon2D(p, pv, n);
  if (over) *over = inside;
  if (!inside) return closestOnDetailEdges(poly, p, true);
  glm::vec3 c = p;
  if (!detailHeight(poly, p, c.y)) c.y = closestOnDetailEdges(poly, p, false).y;  // on a seam, within float error
  return c;
}

// The order matters: polyVerts reads `verts`, and the grid is laid out from the bounds, so both
// must be filled before they are used.
void NavMesh::Impl::prepare() {
  const std::size_t polyCount = data.polys.size();
  verts.resize(data.verts.size());
  for (std::size_t i = 0; i < verts.size(); ++i) verts[i] = data.vertex(i);
  // Half the agent's height, 0.9 m for an agent of 1.8 m: walkable treats a larger height
  // difference as another storey.
  storeyGap = 0.5f * data.agentHeight;

  polyMin.assign(polyCount, glm::vec3(FLT_MAX));
  polyMax.assign(polyCount, glm::vec3(-FLT_MAX));
  cumulativeArea.resize(polyCount);
  double total = 0.0;
  for (std::size_t i = 0; i < polyCount; ++i) {
    glm::vec3 pv[kNavMaxVertsPerPoly];
    const int n = polyVerts(i, pv);
    for (int j = 0; j < n; ++j) polyMin[i] = glm::min(polyMin[i], pv[j]), polyMax[i] = glm::max(polyMax[i], pv[j]);
    // Detail vertices can rise above or dip below the corners. Without them the bounds would be
    // too tight and nearest() would discard polygons it should test.
    const NavPolyDetail& det = data.details[i];
    for (std::size_t k = det.vertBase; k < det.vertBase + det.vertCount; ++k)
      polyMin[i] = glm::min(polyMin[i], data.detailVerts[k]), polyMax[i] = glm::max(polyMax[i], data.detailVerts[k]);
    // A fan of triangles around the first corner. These are doubled areas, which does no harm
    // since randomPoint uses only their proportions. The sum is kept in double so that small
    // polygons still count late in a large mesh.
    for (int j = 2; j < n; ++j) total += std::fabs(triArea2D(pv[0], pv[j - 1], pv[j]));
    cumulativeArea[i] = total;
  }

  // Islands: a flood over the neighbours.
  island.assign(polyCount, UINT32_MAX);
  std::vector<std::uint16_t> stack;
  std::uint32_t next = 0;
  for (std::size_t seed = 0; seed < polyCount; ++seed) {
    if (island[seed] != UINT32_MAX) continue;
    island[seed] = next;
    stack.assign(1, static_cast<std::uint16_t>(seed));
    while (!stack.empty()) {
      const NavPoly& p = data.polys[stack.back()];
      stack.pop_back();
      for (int j = 0; j < p.vertCount; ++j) {
        const std::uint16_t nb = p.neighbours[static_cast<std::size_t>(j)];
        // Numbered when pushed, not when popped, so that no polygon lands on the stack twice.
        if (nb != kNone && island[nb] == UINT32_MAX) island[nb] = next, stack.push_back(nb);
      }
    }
    ++next;
  }

  // The grid, over the polygons' footprint; a huge mesh gets coarser cells.
  glm::vec3 lo(FLT_MAX), hi(-FLT_MAX);
  for (std::size_t i = 0; i < polyCount; ++i) lo = glm::min(lo, polyMin[i]), hi = glm::max(hi, polyMax[i]);
  gridOrigin = {lo.x, lo.z};
  const float extent = std::max(hi.x - lo.x, hi.z - lo.z);
  // A mesh 2048 m across gets cells of 2048 / 256 = 8 m; anything up to 1024 m keeps the 4 m
  // cells.
  gridCell = std::max(kGridCell, extent / static_cast<float>(kMaxGridSide));
  auto side = [&](float span) { return std::clamp(static_cast<int>(span / gridCell) + 1, 1, kMaxGridSide); };
  gridCols = side(hi.x - lo.x);
  gridRows = side(hi.z - lo.z);
  // Positions off the grid go to its border cells. The limits are tested while the value is still
  // a float, because converting one that does not fit an int is undefined. nearest() must map
  // positions in the same way, or it would look in the wrong cells.
  auto cellOf = [&](float v, float origin, int count) {
    const float c = (v - origin) / gridCell;
    if (!(c > 0.0f)) return 0;
    if (c >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(c);
  };
  const auto cells = static_cast<std::size_t>(gridCols) * static_cast<std::size_t>(gridRows);
  cellStart.assign(cells + 1, 0);
  // The first pass counts the polygons of each cell, one slot further on; the running sum then
  // turns counts into starts. Counts of 2, 0 and 3 become 0, 2, 2, 5. The second pass writes the
  // entries, advancing a copy of the starts so that cellStart itself stays intact.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t i = 0; i < polyCount; ++i) {
      const int c0 = cellOf(polyMin[i].x, gridOrigin.x, gridCols), c1 = cellOf(polyMax[i].x, gridOrigin.x, gridCols);
      const int r0 = cellOf(polyMin[i].z, gridOrigin.y, gridRows), r1 = cellOf(polyMax[i].z, gridOrigin.y, gridRows);
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
          const auto cell =
              static_cast<std::size_t>(r) * static_cast<std::size_t>(gridCols) + static_cast<std::size_t>(c);
          if (pass == 0)
            ++cellStart[cell + 1];
          else
            cellPolys[fill[cell]++] = static_cast<std::uint16_t>(i);
        }
    }
    if (pass == 0) {
      for (std::size_t c = 0; c < cells; ++c) cellStart[c + 1] += cellStart[c];
      cellPolys.resize(cellStart.back());
    }
  }

  nodes.resize(polyCount);
  seen.assign(polyCount, 0);
  open.reserve(polyCount * 2);
  corridor.reserve(polyCount);
}

bool NavMesh::Impl::nearest(glm::vec3 p, glm::vec3 extents, std::uint16_t& poly, glm::vec3& snapped) {
  // Written as a negated comparison so that NaN extents are refused too. Zero extents are allowed.
  if (!finite(p) || !(extents.x >= 0.0f && extents.y >= 0.0f && extents.z >= 0.0f)) return false;
  const glm::vec3 lo = p - extents, hi = p + extents;
  auto cellOf = [&](float v, float origin, int count) {
    const float c = (v - origin) / gridCell;
    if (!(c > 0.0f)) return 0;
    if (c >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(c);
  };
  // When the counter wraps to 0 the old stamps could match again, so they are cleared and counting
  // restarts at 1.
  if (++seenStamp == 0) std::fill(seen.begin(), seen.end(), 0), seenStamp = 1;
  const int c0 = cellOf(lo.x, gridOrigin.x, gridCols), c1 = cellOf(hi.x, gridOrigin.x, gridCols);
  const int r0 = cellOf(lo.z, gridOrigin.y, gridRows), r1 = cellOf(hi.z, gridOrigin.y, gridRows);
  float best = FLT_MAX;
  bool found = false;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const auto cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(gridCols) + static_cast<std::size_t>(c);
      for (std::uint32_t k = cellStart[cell]; k < cellStart[cell + 1]; ++k) {
        const std::uint16_t i = cellPolys[k];
        if (seen[i] == seenStamp) continue;
        seen[i] = seenStamp;
        // A cheap rejection by bounds before the exact and costlier closest point.
        if (glm::any(glm::lessThan(polyMax[i], lo)) || glm::any(glm::greaterThan(polyMin[i], hi))) continue;
        bool over = false;
        const glm::vec3 q = closestOnPoly(i, p, &over);
        // Only closest points inside the box count, not polygons that merely touch it.
        if (glm::any(glm::lessThan(q, lo)) || glm::any(glm::greaterThan(q, hi))) continue;
        // Standing over a polygon counts as on it within the climb height.
        const glm::vec3 diff = p - q;
        float d = glm::dot(diff, diff);
        // With a climb of 0.4 m, a point 0.3 m above a polygon scores 0, and one 1 m above scores
        // 0.6 * 0.6 = 0.36. A polygon 0.5 m to the side at the same height scores 0.25, so it
        // would win over the second but not the first.
        if (over) {
          const float dy = std::fabs(diff.y) - data.agentMaxClimb;
          d = dy > 0.0f ? dy * dy : 0.0f;
        }
        // Equal scores go to the lower polygon number, so the answer does not depend on the order
        // in which cells are visited.
        if (d < best || (d == best && found && i < poly)) best = d, poly = i, snapped = q, found = true;
      }
    }
  return found;
}

// Compares positions exactly and remembers failures as well as finds. The outputs are written only
// on success.
bool NavMesh::Impl::nearestDefault(glm::vec3 p, std::uint16_t& poly, glm::vec3& snapped) {
  // The mesh never changes: a point found once is found the same way again.
  Found* hit = recent[0].valid && recent[0].at == p   ? &recent[0]
               : recent[1].valid && recent[1].at == p ? &recent[1]
                                                      : nullptr;
  if (!hit) {
    // The newest point is kept in front and the older one drops out. When findPath is called with
    // a new start and the same target, the start pushes the target to the second slot, then the
    // target's lookup moves it back to the front, so it survives for the next caller.
    recent[1] = recent[0];
    hit = &recent[0];
    *hit = Found{.valid = true, .at = p};
    hit->found = nearest(p, kDefaultExtents, hit->poly, hit->snapped);
  } else if (hit == &recent[1]) {
    std::swap(recent[0], recent[1]);
    hit = &recent[0];
  }
  if (!hit->found) return false;
  poly = hit->poly;
  snapped = hit->snapped;
  return true;
}

int NavMesh::Impl::edgeTo(std::size_t poly, std::uint16_t neighbour) const {
  const NavPoly& p = data.polys[poly];
  for (int j = 0; j < p.vertCount; ++j)
    if (p.neighbours[static_cast<std::size_t>(j)] == neighbour) return j;
  return -1;
}

// A* from polygon to polygon, each step costing the distance between the midpoints
// of the edges it crosses. Leaves the polygons walked in `corridor`; when `end` is not
// reached, they lead to the polygon whose edge came closest to it.
void NavMesh::Impl::findCorridor(std::uint16_t start, std::uint16_t end, glm::vec3 startPos, glm::vec3 endPos) {
  // Should the counter wrap, stale nodes could pass for current ones, so they are all reset.
  if (++search == 0) {
    for (Node& n : nodes) n.search = 0;
    search = 1;
  }
  // The standard heap functions put the largest element on top; this reversed order makes it the
  // cheapest one, and the lower polygon number on a tie, so equal routes are always settled the
  // same way.
  auto later = [](const OpenEntry& a, const OpenEntry& b) {
    return a.total > b.total || (a.total == b.total && a.poly > b.poly);
  };
  Node& first = nodes[start];
  first = {startPos, 0.0f, glm::distance(startPos, endPos) * kHeuristicScale, search, kNone, false};
  open.clear();
  open.push_back({first.total, start});
  std::uint16_t closest = start;
  float closestEstimate = first.total;
  std::uint16_t last = kNone;
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), later);
    const OpenEntry top = open.back();
    open.pop_back();
    Node& node = nodes[top.poly];
    // The heap cannot update an entry in place, so a cheaper route adds a second one and the old
    // one is recognised here by its outdated total.
    if (node.closed || top.total != node.total) continue;  // superseded by a cheaper entry
    node.closed = true;
    if (top.poly == end) {
      last = end;
      break;
    }
    const NavPoly& p = data.polys[top.poly];
    for (int j = 0; j < p.vertCount; ++j) {
      const std::uint16_t nb = p.neighbours[static_cast<std::size_t>(j)];
      if (nb == kNone || nb == node.parent) continue;
      Node& next = nodes[nb];
      const bool fresh = next.search != search;
      // On first contact the node is placed at the midpoint of the edge crossed. It stays there
      // even if a cheaper route later enters by another edge.
      if (fresh) {
        const glm::vec3 a = verts[p.verts[static_cast<std::size_t>(j)]];
        const glm::vec3 b = verts[p.verts[static_cast<std::size_t>((j + 1) % p.vertCount)]];
        next = {(a + b) * 0.5f, 0.0f, FLT_MAX, search, kNone, false};
      }
      float cost = node.cost + glm::distance(node.pos, next.pos);
      float heuristic = 0.0f;
      if (nb == end)
        cost += glm::distance(next.pos, endPos);
      else
        heuristic = glm::distance(next.pos, endPos) * kHeuristicScale;
      // For the end polygon the last leg is already part of the cost and the estimate is 0, so its
      // total is the full length of the route.
      const float total = cost + heuristic;
      // A cheaper route also reopens a polygon that was already closed.
      if (!fresh && total >= next.total) continue;
      next.parent = top.poly, next.cost = cost, next.total = total, next.closed = false;
      open.push_back({total, nb});
      std::push_heap(open.begin(), open.end(), later);
      if (heuristic < closestEstimate) closestEstimate = heuristic, closest = nb;
    }
  }
  corridor.clear();
  // Follows the parents back to the start, whose parent is kNone, then turns the list round. The
  // size limit ends the walk even if the parents formed a loop.
  for (std::uint16_t at = last == kNone ? closest : last; at != kNone && corridor.size() < nodes.size();
       at = nodes[at].parent)
    corridor.push_back(at);
  std::reverse(corridor.begin(), corridor.end());
}

// The funnel: the taut string from start to end through the corridor's portals.
std::vector<glm::vec3> NavMesh::Impl::stringPull(glm::vec3 startPos, glm::vec3 endPos) const {
  std::vector<glm::vec3> path;
  auto append = [&path](glm::vec3 p) {
    if (path.empty() || !samePoint(path.back(), p)) path.push_back(p);
  };
  // The path has at least one point: a start and end that coincide are merged by append. With a
  // single polygon in the corridor it is just the two ends, as a convex polygon needs no corners.
  append(startPos);
  const std::size_t count = corridor.size();
  if (count > 1) {
    glm::vec3 apex = startPos, left = startPos, right = startPos;
    std::size_t apexIndex = 0, leftIndex = 0, rightIndex = 0;
    // Each restart moves the apex on; the bound only guards against a malformed mesh.
    std::size_t steps = 4 * count + 16;
    for (std::size_t i = 0; i < count && steps > 0; ++i, --steps) {
      // After the last polygon both sides of the portal are the end point itself, which closes the
      // funnel on it.
      glm::vec3 portalLeft = endPos, portalRight = endPos;
      if (i + 1 < count) {
        const NavPoly& p = data.polys[corridor[i]];
        const int e = edgeTo(corridor[i], corridor[i + 1]);
        if (e < 0) break;
        portalLeft = verts[p.verts[static_cast<std::size_t>(e)]];
        portalRight = verts[p.verts[static_cast<std::size_t>((e + 1) % p.vertCount)]];
        float t = 0.0f;
        // Standing on the first portal, the start would see it as a line without width and the
        // side tests would mean nothing, so that portal is skipped.
        if (i == 0 && distToSegment2D(apex, portalLeft, portalRight, t) < 0.001f * 0.001f) continue;
      }
      // The new right side narrows the funnel, or keeps it as it is; a side that would widen it is
      // ignored. It may be taken as long as it does not cross the left side. A side that coincides
      // with the apex has no direction yet and accepts any point.
      if (triArea2D(apex, right, portalRight) <= 0.0f) {
        if (samePoint(apex, right) || triArea2D(apex, left, portalRight) > 0.0f) {
          right = portalRight, rightIndex = i;
        } else {
          // The right side has swung past the left one, so the string bends round the left corner.
          // That corner becomes a path point and the new apex, and the scan goes back to the
          // portal it came from; the loop's increment then resumes at the one after.
          apex = left, apexIndex = leftIndex;
          append(apex);
          right = left = apex, rightIndex = leftIndex = apexIndex;
          i = apexIndex;
          continue;
        }
      }
      // The mirror image of the right side, with the signs reversed.
      if (triArea2D(apex, left, portalLeft) >= 0.0f) {
        if (samePoint(apex, left) || triArea2D(apex, right, portalLeft) < 0.0f) {
          left = portalLeft, leftIndex = i;
        } else {
          apex = right, apexIndex = rightIndex;
          append(apex);
          right = left = apex, rightIndex = leftIndex = apexIndex;
          i = apexIndex;
          continue;
        }
      }
    }
  }
  append(endPos);
  return path;
}

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr can only delete Impl where the full type is known.
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::create(NavMeshData data, std::string* error) {
  // prepare() and the queries index the arrays without checking, so data that fails validation
  // must not get past this point.
  if (std::string why = validateNavMeshData(data); !why.empty()) {
    if (error) *error = "navmesh: " + why;
    return nullptr;
  }
  if (error) error->clear();
  auto impl = std::make_unique<Impl>();
  impl->data = std::move(data);
  impl->prepare();
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

std::optional<glm::vec3> NavMesh::closestPoint(glm::vec3 p, glm::vec3 searchExtents) const {
  std::uint16_t poly = kNone;
  glm::vec3 snapped;
  // Goes past the two remembered points, since those hold only for the default extents.
  if (!impl_->nearest(p, searchExtents, poly, snapped)) return std::nullopt;
  return snapped;
}

std::vector<glm::vec3> NavMesh::findPath(glm::vec3 from, glm::vec3 to) const {
  // The method is const but the scratch inside Impl changes; the pointer's constness does not
  // extend to what it points at.
  Impl& m = *impl_;
  std::uint16_t startPoly = kNone, endPoly = kNone;
  glm::vec3 start, end;
  if (!m.nearestDefault(from, startPoly, start) || !m.nearestDefault(to, endPoly, end)) return {};
  if (m.island[startPoly] != m.island[endPoly]) {
    // Unreachable: walk instead to the reachable point closest to the target.
    const glm::vec3 target = end;
    float best = FLT_MAX;
    // Tries each polygon of the start's island, so an unreachable target costs time in proportion
    // to the size of the mesh.
    for (std::size_t i = 0; i < m.data.polys.size(); ++i) {
      if (m.island[i] != m.island[startPoly]) continue;
      const glm::vec3 q = m.closestOnPoly(i, target, nullptr);
      const glm::vec3 d = q - target;
      if (const float dist = glm::dot(d, d); dist < best) best = dist, endPoly = static_cast<std::uint16_t>(i), end = q;
    }
  }
  m.findCorridor(startPoly, endPoly, start, end);
  if (m.corridor.empty() || m.corridor.back() != endPoly) return {};
  return m.stringPull(start, end);
}

bool NavMesh::walkable(glm::vec3 a, glm::vec3 b) const {
  Impl& m = *impl_;
  std::uint16_t poly = kNone, endPoly = kNone;
  glm::vec3 aPos, bPos;
  if (!m.nearestDefault(a, poly, aPos) || !m.nearestDefault(b, endPoly, bPos)) return false;
  // Walk the polygons the line crosses on x, z until it ends inside one.
  for (std::size_t steps = 0; steps <= m.data.polys.size(); ++steps) {
    glm::vec3 pv[kNavMaxVertsPerPoly];
    const int n = m.polyVerts(poly, pv);
    float tmin = 0.0f, tmax = 0.0f;
    int edgeIn = -1, edgeOut = -1;
    // Clips the whole line again for each polygon, from its original start, so rounding does not
    // build up along the way.
    if (!clipSegmentToPolygon(aPos, bPos, pv, n, tmin, tmax, edgeIn, edgeOut)) return false;
    if (edgeOut < 0) {
      // The line runs on x, z only: make sure it ended on b's storey, not above or below it.
      return std::fabs(m.closestOnPoly(poly, bPos, nullptr).y - bPos.y) < m.storeyGap;
    }
    const std::uint16_t next = m.data.polys[poly].neighbours[static_cast<std::size_t>(edgeOut)];
    if (next == kNone) return false;  // a wall
    poly = next;
  }
  return false;
}

std::optional<glm::vec3> NavMesh::randomPoint(const std::function<float()>& rand01) const {
  const Impl& m = *impl_;
  // A mesh without area has nothing to draw from.
  if (!rand01 || !(m.cumulativeArea.back() > 0.0)) return std::nullopt;
  auto unit = [&rand01] {
    const float r = rand01();
    if (!(r >= 0.0f)) return 0.0f;  // also NaN
    // Keeps the value below 1, so that the pick stays under the total area.
    return std::min(r, std::nextafter(1.0f, 0.0f));
  };
  const double pick = unit() * m.cumulativeArea.back();
  // Finds the first polygon whose running total exceeds the pick. With totals 2, 2 and 8, a pick
  // of 2 lands on the third; the second has no area and can never be chosen.
  const auto it = std::upper_bound(m.cumulativeArea.begin(), m.cumulativeArea.end(), pick);
  const auto poly = std::min(static_cast<std::size_t>(it - m.cumulativeArea.begin()), m.cumulativeArea.size() - 1);
  glm::vec3 pv[kNavMaxVertsPerPoly];
  const int n = m.polyVerts(poly, pv);
  // Each point takes three draws in a fixed order: polygon, triangle, then distance from the first
  // corner. Changing the order would change the points that a seeded generator yields.
  const float s = unit();
  const float t = unit();
  // A triangle of the fan by area, then a point uniform in it.
  float areas[kNavMaxVertsPerPoly] = {};
  float areaSum = 0.0f;
  for (int i = 2; i < n; ++i) areas[i] = triArea2D(pv[0], pv[i - 1], pv[i]), areaSum += std::max(0.001f, areas[i]);
  const float threshold = s * areaSum;
  // These defaults, the last triangle with u = 1, hold when rounding or tiny triangles leave the
  // threshold beyond every range.
  float acc = 0.0f, u = 1.0f;
  int tri = n - 1;
  for (int i = 2; i < n; ++i) {
    if (threshold >= acc && threshold < acc + areas[i]) {
      // The place within the chosen triangle's range is itself uniform, so it serves as the second
      // coordinate without another draw. For areas 2 and 6 and s = 0.5, the threshold is 4, giving
      // the second triangle and u = 2 / 6. A triangle without positive area cannot pass the test
      // above, so the division is never by zero.
      u = (threshold - acc) / areas[i];
      tri = i;
      break;
    }
    acc += areas[i];
  }
  // The area within a fraction v of the way from the first corner grows as v squared; the root
  // evens that out. A draw of 0.25 gives v = 0.5, and that nearer half does hold a quarter of the
  // area. Without it, points would crowd round pv[0].
  const float v = std::sqrt(t);
  const glm::vec3 p = (1.0f - v) * pv[0] + ((1.0f - u) * v) * pv[tri - 1] + (u * v) * pv[tri];
  // Lift onto the detail surface.
  return m.closestOnPoly(poly, p, nullptr);
}

int NavMesh::polygonCount() const {
  return static_cast<int>(impl_->data.polys.size());
}

// The reference is into this mesh and is valid only as long as the mesh lives.
const NavMeshData& NavMesh::data() const {
  return impl_->data;
}

// Returns a flat list with three points to a triangle, taken from the detail surface and not from
// the coarser polygons.
std::vector<glm::vec3> NavMesh::debugTriangles() const {
  const Impl& m = *impl_;
  std::vector<glm::vec3> out;
  out.reserve(m.data.detailTris.size() * 3);
  for (std::size_t i = 0; i < m.data.polys.size(); ++i) {
    const NavPolyDetail& det = m.data.details[i];
    for (std::size_t t = det.triBase; t < det.triBase + det.triCount; ++t) {
      const NavDetailTri& tri = m.data.detailTris[t];
      glm::vec3 v[3] = {m.detailVertex(i, tri[0]), m.detailVertex(i, tri[1]), m.detailVertex(i, tri[2])};
      // Counter-clockwise seen from above: (b - a) x (c - a) points up.
      const float up = (v[2].x - v[0].x) * (v[1].z - v[0].z) - (v[1].x - v[0].x) * (v[2].z - v[0].z);
      // Swapping two corners reverses the winding and leaves the triangle itself unchanged.
      if (up < 0.0f) std::swap(v[1], v[2]);
      out.insert(out.end(), v, v + 3);
    }
  }
  return out;
}

}  // namespace sp
