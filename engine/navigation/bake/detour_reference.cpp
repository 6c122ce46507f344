/*
 * Builds a one-tile Detour mesh from NavMeshData and answers point, path, line and random-point
 * queries on it. create validates and converts the data, then prepares the query object, the
 * filter, the area table and the scratch buffers that later calls rely on. Path and line queries
 * first snap their ends to polygons through nearest, and return an empty or false result when an
 * end has none in reach. Those two queries write to shared buffers although they are const, so
 * calls on one object must not overlap.
 */
#include "engine/navigation/bake/detour_reference.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <glm/glm.hpp>

namespace sp {
namespace {

// Detail heights may rise a cell above the tile bounds; the query box keeps a margin.
constexpr float kBoundsMargin = 1.0f;
// Detour's node pool indexes nodes with unsigned short.
constexpr int kMaxSearchNodes = 0xffff;
// The polygons built in create and the query filter must share this bit, or the filter would
// reject the whole mesh.
constexpr unsigned short kWalkableFlag = 1;
const glm::vec3 kDefaultExtents{2.0f, 4.0f, 2.0f};

// Detour memory has to go back through Detour's own free functions, not delete; the pointer type
// picks the overload.
struct DetourDeleter {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(unsigned char* p) const { dtFree(p); }
};
template <class T>
using Owned = std::unique_ptr<T, DetourDeleter>;

glm::vec3 toVec(const float* p) {
  return {p[0], p[1], p[2]};
}

bool finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Detour's nearest-polygon rule (a point over a polygon counts as on it within the
// climb height), but only for closest points inside the search box: Detour takes any
// polygon whose bounds touch the box, however far its nearest point lies.
class NearestPoly final : public dtPolyQuery {
 public:
  // Keeps the search centre and the unclipped box; the box handed to queryPolygons may be smaller.
  NearestPoly(const dtNavMeshQuery& query, glm::vec3 center, glm::vec3 lo, glm::vec3 hi)
      : query_(query), center_(center), lo_(lo), hi_(hi) {}
  // Detour may deliver the polygons in several batches, so the best result lives in members and
  // carries over from one call to the next.
  void process(const dtMeshTile* tile, dtPoly** /*polys*/, dtPolyRef* refs, int count) override {
    for (int i = 0; i < count; ++i) {
      float closest[3];
      bool over = false;
      if (dtStatusFailed(query_.closestPointOnPoly(refs[i], &center_.x, closest, &over))) continue;
      const glm::vec3 c = toVec(closest);
      if (glm::any(glm::lessThan(c, lo_)) || glm::any(glm::greaterThan(c, hi_))) continue;
      float diff[3];
      dtVsub(diff, &center_.x, closest);
      float d = dtVlenSqr(diff);
      // With a climb of 0.4, a point 0.3 above the polygon counts as distance 0 and one 1.0 above
      // as 0.6 squared, 0.36. Without this a nearby polygon to the side could beat the floor right
      // below the point.
      if (over) {
        const float dy = std::fabs(diff[1]) - tile->header->walkableClimb;
        d = dy > 0.0f ? dy * dy : 0.0f;
      }
      // The strict comparison keeps the first polygon found when two are equally near, for example
      // two that both count as 0.
      if (d < bestDist) {
        bestDist = d;
        best = refs[i];
        dtVcopy(point, closest);
      }
    }
  }
  dtPolyRef best = 0;
  float bestDist = FLT_MAX;
  float point[3] = {0.0f, 0.0f, 0.0f};

 private:
  const dtNavMeshQuery& query_;
  glm::vec3 center_, lo_, hi_;
};

}  // namespace

// The query points into nav, so it is declared after it and destroyed before it. refs and
// cumulativeArea run in parallel, one entry per polygon. corridor and straight are scratch space,
// sized once in create and overwritten by each query that uses them.
struct DetourReference::Impl {
  Owned<dtNavMesh> nav;
  Owned<dtNavMeshQuery> query;
  dtQueryFilter filter;
  const dtMeshTile* tile = nullptr;
  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
  float storeyGap = 0.9f;
  std::vector<dtPolyRef> refs;
  std::vector<double> cumulativeArea;
  std::vector<dtPolyRef> corridor;
  std::vector<float> straight;

  bool nearest(glm::vec3 p, glm::vec3 extents, dtPolyRef& ref, glm::vec3& snapped) const;
  bool closestReachable(dtPolyRef startRef, const float* startPos, const float* target, dtPolyRef& bestRef,
                        float* bestPos);
};

bool DetourReference::Impl::nearest(glm::vec3 p, glm::vec3 extents, dtPolyRef& ref, glm::vec3& snapped) const {
  // Written as a negated condition so that NaN extents are refused along with negative ones.
  if (!finite(p) || !(extents.x >= 0.0f && extents.y >= 0.0f && extents.z >= 0.0f)) return false;
  // Clip the box to the mesh: it then finds the same polygons, while Detour's tile
  // walk stays one tile long and its float-to-int lookups stay in range for any p.
  const glm::vec3 lo = glm::max(p - extents, boundsMin - kBoundsMargin);
  const glm::vec3 hi = glm::min(p + extents, boundsMax + kBoundsMargin);
  // After clipping, lo above hi on some axis means that the box misses the mesh altogether.
  if (glm::any(glm::greaterThan(lo, hi))) return false;
  const glm::vec3 boxCenter = 0.5f * (lo + hi), boxHalf = 0.5f * (hi - lo);
  // The filter gets the caller's full box, not the clipped one, so the limit on the closest point
  // stays what the caller asked for.
  NearestPoly nearestPoly(*query, p, p - extents, p + extents);
  if (dtStatusFailed(query->queryPolygons(&boxCenter.x, &boxHalf.x, &filter, &nearestPoly)) || nearestPoly.best == 0)
    return false;
  ref = nearestPoly.best;
  snapped = toVec(nearestPoly.point);
  return true;
}

// A* gives up at the polygon whose entry point is nearest the goal, which need not
// hold the nearest point; scanning every reachable polygon finds the true one.
bool DetourReference::Impl::closestReachable(dtPolyRef startRef, const float* startPos, const float* target,
                                             dtPolyRef& bestRef, float* bestPos) {
  // The radius is finite but so large that distance cuts nothing off; the search spreads from
  // startRef over polygon links, up to the size of corridor. It overwrites the path stored there,
  // which is why findPath has to search again afterwards.
  int count = 0;
  const dtStatus status = query->findPolysAroundCircle(startRef, startPos, FLT_MAX / 4, &filter, corridor.data(),
                                                       nullptr, nullptr, &count, static_cast<int>(corridor.size()));
  if (dtStatusFailed(status) || count == 0) return false;
  float bestDist = FLT_MAX;
  for (int i = 0; i < count; ++i) {
    float p[3];
    if (dtStatusFailed(query->closestPointOnPoly(corridor[static_cast<std::size_t>(i)], target, p, nullptr))) continue;
    const float d = dtVdistSqr(p, target);
    if (d < bestDist) {
      bestDist = d;
      bestRef = corridor[static_cast<std::size_t>(i)];
      dtVcopy(bestPos, p);
    }
  }
  return bestDist < FLT_MAX;
}

DetourReference::DetourReference(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl type, which the header
// only declares.
DetourReference::~DetourReference() = default;

// Returns null on failure and fills error if one was given. Validation comes first because the
// conversion below indexes vertices, polygons and details without further checks.
std::unique_ptr<DetourReference> DetourReference::create(const NavMeshData& d, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<DetourReference> {
    if (error) *error = "detour: " + why;
    return nullptr;
  };
  if (const std::string why = validateNavMeshData(d); !why.empty()) return fail(why);
  constexpr int nvp = kNavMaxVertsPerPoly;
  const std::size_t npolys = d.polys.size();
  // Each polygon takes 2 * nvp slots, first its vertices and then the neighbour across each edge.
  // Unused slots keep RC_MESH_NULL_IDX, which is how Detour finds where a shorter polygon ends.
  std::vector<unsigned short> verts, polys(npolys * nvp * 2, RC_MESH_NULL_IDX);
  for (const auto& v : d.verts) verts.insert(verts.end(), v.begin(), v.end());
  std::vector<unsigned char> areas(npolys, RC_WALKABLE_AREA);
  std::vector<unsigned short> flags(npolys, kWalkableFlag);
  // Detour's detail submeshes repeat their polygon's vertices first.
  std::vector<unsigned int> meshes;
  std::vector<float> detailVerts;
  std::vector<unsigned char> detailTris;
  for (std::size_t i = 0; i < npolys; ++i) {
    const NavPoly& p = d.polys[i];
    const NavPolyDetail& det = d.details[i];
    for (int j = 0; j < p.vertCount; ++j) {
      polys[i * nvp * 2 + static_cast<std::size_t>(j)] = p.verts[static_cast<std::size_t>(j)];
      polys[i * nvp * 2 + nvp + static_cast<std::size_t>(j)] = p.neighbours[static_cast<std::size_t>(j)];
    }
    // Four numbers per polygon: first vertex, vertex count, first triangle, triangle count. A
    // polygon with 4 corners and 2 extra detail vertices gets a count of 6. This must run before
    // the vertices are appended, while the size of detailVerts still gives the first one.
    meshes.insert(meshes.end(), {static_cast<unsigned int>(detailVerts.size() / 3), p.vertCount + det.vertCount + 0u,
                                 det.triBase, det.triCount + 0u});
    for (int j = 0; j < p.vertCount; ++j) {
      const glm::vec3 v = d.vertex(p.verts[static_cast<std::size_t>(j)]);
      detailVerts.insert(detailVerts.end(), {v.x, v.y, v.z});
    }
    for (std::size_t k = det.vertBase; k < det.vertBase + det.vertCount; ++k)
      detailVerts.insert(detailVerts.end(), {d.detailVerts[k].x, d.detailVerts[k].y, d.detailVerts[k].z});
  }
  for (const NavDetailTri& t : d.detailTris) detailTris.insert(detailTris.end(), t.begin(), t.end());

  dtNavMeshCreateParams params{};
  params.verts = verts.data();
  params.vertCount = static_cast<int>(d.verts.size());
  params.polys = polys.data();
  params.polyAreas = areas.data();
  params.polyFlags = flags.data();
  params.polyCount = static_cast<int>(npolys);
  params.nvp = nvp;
  params.detailMeshes = meshes.data();
  params.detailVerts = detailVerts.data();
  params.detailVertsCount = static_cast<int>(detailVerts.size() / 3);
  params.detailTris = detailTris.data();
  params.detailTriCount = static_cast<int>(d.detailTris.size());
  params.walkableHeight = d.agentHeight;
  params.walkableRadius = d.agentRadius;
  params.walkableClimb = d.agentMaxClimb;
  rcVcopy(params.bmin, &d.boundsMin.x);
  rcVcopy(params.bmax, &d.boundsMax.x);
  params.cs = d.cellSize;
  params.ch = d.cellHeight;
  params.buildBvTree = true;
  unsigned char* rawData = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &rawData, &dataSize)) return fail("creating the mesh data failed");
  // Held here until init succeeds, so that a failed init frees the buffer on return. After success
  // it must be released, or both owners would free it.
  Owned<unsigned char> data(rawData);

  auto impl = std::make_unique<Impl>();
  impl->nav.reset(dtAllocNavMesh());
  if (!impl->nav || dtStatusFailed(impl->nav->init(data.get(), dataSize, DT_TILE_FREE_DATA)))
    return fail("initialising the mesh failed");
  static_cast<void>(data.release());  // the mesh frees it now
  const int polyCount = static_cast<int>(npolys);
  // Small meshes still get 64 nodes: 10 polygons give 64, 500 give 500.
  const int searchNodes = std::clamp(polyCount, 64, kMaxSearchNodes);
  impl->query.reset(dtAllocNavMeshQuery());
  if (!impl->query || dtStatusFailed(impl->query->init(impl->nav.get(), searchNodes)))
    return fail("initialising the query failed");
  impl->filter.setIncludeFlags(kWalkableFlag);
  impl->filter.setExcludeFlags(0);
  const dtNavMesh& nav = *impl->nav;
  impl->tile = nav.getTile(0);
  impl->boundsMin = toVec(impl->tile->header->bmin);
  impl->boundsMax = toVec(impl->tile->header->bmax);
  // Half the agent's height separates one floor from the next in walkable: 1.8 m gives 0.9.
  impl->storeyGap = 0.5f * d.agentHeight;
  const dtPolyRef base = nav.getPolyRefBase(impl->tile);
  // Running total of polygon areas, each summed as a triangle fan around its first vertex.
  // dtTriArea2D returns twice the signed area on the ground plane; fabs drops the sign, and the
  // factor of two cancels because randomPoint scales its pick by the same total.
  double total = 0.0;
  for (int i = 0; i < impl->tile->header->polyCount; ++i) {
    const dtPoly& poly = impl->tile->polys[i];
    const float* v0 = &impl->tile->verts[poly.verts[0] * 3];
    for (int j = 2; j < poly.vertCount; ++j)
      total +=
          std::fabs(dtTriArea2D(v0, &impl->tile->verts[poly.verts[j - 1] * 3], &impl->tile->verts[poly.verts[j] * 3]));
    impl->refs.push_back(base | static_cast<dtPolyRef>(i));
    impl->cumulativeArea.push_back(total);
  }
  // Room for a path through all the polygons. The corner buffer adds two points for the start and
  // the end, with three floats per point.
  impl->corridor.resize(static_cast<std::size_t>(std::max(polyCount, searchNodes)));
  impl->straight.resize((impl->corridor.size() + 2) * 3);
  return std::unique_ptr<DetourReference>(new DetourReference(std::move(impl)));
}

std::optional<glm::vec3> DetourReference::closestPoint(glm::vec3 p, glm::vec3 searchExtents) const {
  dtPolyRef ref = 0;
  glm::vec3 snapped;
  if (!impl_->nearest(p, searchExtents, ref, snapped)) return std::nullopt;
  return snapped;
}

// Returns the corners from start to end, both snapped to the mesh. When the goal cannot be
// reached, the path leads to the reachable point nearest to it instead.
std::vector<glm::vec3> DetourReference::findPath(glm::vec3 from, glm::vec3 to) const {
  Impl& m = *impl_;
  dtPolyRef startRef = 0, endRef = 0;
  glm::vec3 start, end;
  if (!m.nearest(from, kDefaultExtents, startRef, start) || !m.nearest(to, kDefaultExtents, endRef, end)) return {};
  const int maxPath = static_cast<int>(m.corridor.size());
  int count = 0;
  dtStatus status =
      m.query->findPath(startRef, endRef, &start.x, &end.x, &m.filter, m.corridor.data(), &count, maxPath);
  if (dtStatusFailed(status) || count == 0) return {};
  // Detour reports success for a partial path too; a last polygon other than endRef gives it away.
  if (m.corridor[static_cast<std::size_t>(count - 1)] != endRef) {
    // Copied because closestReachable writes its result into end while it still measures distances
    // to the target.
    glm::vec3 target = end;
    if (!m.closestReachable(startRef, &start.x, &target.x, endRef, &end.x)) return {};
    status = m.query->findPath(startRef, endRef, &start.x, &end.x, &m.filter, m.corridor.data(), &count, maxPath);
    if (dtStatusFailed(status) || count == 0) return {};
  }
  int corners = 0;
  status = m.query->findStraightPath(&start.x, &end.x, m.corridor.data(), count, m.straight.data(), nullptr, nullptr,
                                     &corners, static_cast<int>(m.straight.size() / 3));
  if (dtStatusFailed(status)) return {};
  std::vector<glm::vec3> path;
  path.reserve(static_cast<std::size_t>(corners));
  for (int i = 0; i < corners; ++i) path.push_back(toVec(&m.straight[static_cast<std::size_t>(i) * 3]));
  return path;
}

// True when a straight walk from a to b meets no wall and ends on the same storey as b.
bool DetourReference::walkable(glm::vec3 a, glm::vec3 b) const {
  Impl& m = *impl_;
  dtPolyRef aRef = 0, bRef = 0;
  glm::vec3 aPos, bPos;
  if (!m.nearest(a, kDefaultExtents, aRef, aPos) || !m.nearest(b, kDefaultExtents, bRef, bPos)) return false;
  float t = 0.0f;
  float normal[3];
  int count = 0;
  const dtStatus status = m.query->raycast(aRef, &aPos.x, &bPos.x, &m.filter, &t, normal, m.corridor.data(), &count,
                                           static_cast<int>(m.corridor.size()));
  // Raycast leaves t at FLT_MAX when it reaches the end without hitting a wall. A truncated
  // corridor is refused as well, since its last polygon would not be the one where the ray ended.
  if (dtStatusFailed(status) || dtStatusDetail(status, DT_BUFFER_TOO_SMALL) || t != FLT_MAX || count == 0) return false;
  float p[3];
  if (dtStatusFailed(m.query->closestPointOnPoly(m.corridor[static_cast<std::size_t>(count - 1)], &bPos.x, p, nullptr)))
    return false;
  // The ray is followed on the ground plane and ignores height, so it can finish under or over b.
  // With a gap of 0.9, an end 3 m below b on a bridge gives false.
  return std::fabs(p[1] - bPos.y) < m.storeyGap;
}

std::optional<glm::vec3> DetourReference::randomPoint(const std::function<float()>& rand01) const {
  const Impl& m = *impl_;
  if (!rand01 || m.cumulativeArea.empty() || !(m.cumulativeArea.back() > 0.0)) return std::nullopt;
  // Forces the caller's number into [0, 1): NaN and negatives become 0, and 1 becomes the largest
  // float below it, so the pick stays under the total area.
  auto unit = [&rand01] {
    const float r = rand01();
    if (!(r >= 0.0f)) return 0.0f;
    return std::min(r, std::nextafter(1.0f, 0.0f));
  };
  const double pick = unit() * m.cumulativeArea.back();
  // Finds the first running total above the pick, so larger polygons come up more often. With
  // totals 4, 4, 10 a pick of 3.9 gives index 0 and a pick of 4 gives index 2; the polygon without
  // area is skipped.
  const auto it = std::upper_bound(m.cumulativeArea.begin(), m.cumulativeArea.end(), pick);
  const auto index = std::min(static_cast<std::size_t>(it - m.cumulativeArea.begin()), m.refs.size() - 1);
  const dtPolyRef ref = m.refs[index];
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  // The reference needs no checking by Detour, as create built it from this same tile.
  m.nav->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
  float pts[DT_VERTS_PER_POLYGON * 3];
  float triAreas[DT_VERTS_PER_POLYGON];
  for (int j = 0; j < poly->vertCount; ++j) dtVcopy(&pts[j * 3], &tile->verts[poly->verts[j] * 3]);
  const float s = unit();
  const float t = unit();
  float p[3];
  dtRandomPointInConvexPoly(pts, poly->vertCount, triAreas, s, t, p);
  // The random point lies on the flat polygon; this step moves it to the height of the detail
  // surface.
  float onMesh[3];
  if (dtStatusFailed(m.query->closestPointOnPoly(ref, p, onMesh, nullptr))) return std::nullopt;
  return toVec(onMesh);
}

}  // namespace sp
