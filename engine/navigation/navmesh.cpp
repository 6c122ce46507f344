#include "engine/navigation/navmesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>
#include <utility>

namespace sp {
namespace {

// Detour stores mesh vertices as unsigned short cell coordinates.
constexpr double kMaxGridSide = 0xfffe;
// A single tile beyond this many columns costs hundreds of MB: such a level needs tiles.
constexpr double kMaxGridCells = double{1 << 24};
// Compact cells index their spans with 24 bits.
constexpr int kMaxSpans = (1 << 24) - 1;
// Detour's 32-bit polygon refs keep at least 10 salt bits for a single tile.
constexpr int kMaxPolys = 1 << 22;
// Detail heights may rise a cell above the tile bounds; the query box keeps a margin.
constexpr float kBoundsMargin = 1.0f;
// Detour's node pool indexes nodes with unsigned short.
constexpr int kMaxSearchNodes = 0xffff;
constexpr unsigned short kWalkableFlag = 1;
const glm::vec3 kDefaultExtents{2.0f, 4.0f, 2.0f};

struct RecastDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(unsigned char* p) const { dtFree(p); }
};
template <class T>
using Owned = std::unique_ptr<T, RecastDeleter>;

// Keeps Recast's warnings and errors so that a failed step can say why.
class BuildContext final : public rcContext {
 public:
  BuildContext() : rcContext(true) { enableTimer(false); }
  const std::string& messages() const { return messages_; }

 protected:
  void doResetLog() override { messages_.clear(); }
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_PROGRESS) return;
    if (!messages_.empty()) messages_ += "; ";
    messages_.append(msg, static_cast<std::size_t>(std::max(len, 0)));
  }

 private:
  std::string messages_;
};

std::string str(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

std::string str(glm::vec3 v) {
  return "(" + str(v.x) + ", " + str(v.y) + ", " + str(v.z) + ")";
}

bool finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string checkBox(const NavBox& box) {
  if (!finite(box.center)) return "has a non-finite center " + str(box.center);
  const glm::vec3 e = box.halfExtents;
  if (!finite(e) || !(e.x > 0.0f) || !(e.y > 0.0f) || !(e.z > 0.0f))
    return "has half extents " + str(e) + "; each must be finite and greater than 0";
  if (!std::isfinite(box.yawRadians)) return "has a non-finite yaw " + str(box.yawRadians);
  return {};
}

struct Cells {
  int height = 0, climb = 0, radius = 0;
};

// Metres to cells; the nudge keeps 1.8 / 0.1 from landing on 19 or 0.4 / 0.1 on 3.
Cells toCells(const NavSettings& s) {
  constexpr float nudge = 1e-4f;
  return {static_cast<int>(std::ceil(s.agentHeight / s.cellHeight - nudge)),
          static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight + nudge)),
          static_cast<int>(std::ceil(s.agentRadius / s.cellSize - nudge))};
}

std::string checkSettings(const NavSettings& s) {
  auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0.0f; };
  if (!positive(s.cellSize) || !positive(s.cellHeight))
    return "cellSize and cellHeight must be finite and greater than 0";
  if (!nonNegative(s.agentRadius) || !positive(s.agentHeight) || !nonNegative(s.agentMaxClimb))
    return "agentRadius and agentMaxClimb must be >= 0 and agentHeight > 0, all finite";
  if (!(s.agentMaxSlopeDeg >= 0.0f && s.agentMaxSlopeDeg < 90.0f)) return "agentMaxSlopeDeg must be in [0, 90)";
  if (s.agentHeight / s.cellHeight > 255.0f || s.agentMaxClimb / s.cellHeight > 255.0f ||
      s.agentRadius / s.cellSize > 255.0f)
    return "the agent spans more than 255 cells; raise cellSize or cellHeight";
  if (toCells(s).height < 3) return "agentHeight must span at least 3 cells of cellHeight";
  if (s.maxVertsPerPoly < 3 || s.maxVertsPerPoly > DT_VERTS_PER_POLYGON)
    return "maxVertsPerPoly must be in [3, " + std::to_string(DT_VERTS_PER_POLYGON) + "]";
  if (!nonNegative(s.minRegionArea) || !nonNegative(s.mergeRegionArea) || !nonNegative(s.maxEdgeLength) ||
      !nonNegative(s.maxSimplificationError) || !nonNegative(s.detailSampleMaxError) ||
      !nonNegative(s.detailSampleDistance))
    return "region, edge and detail settings must be finite and >= 0";
  if (s.detailSampleDistance > 0.0f && s.detailSampleDistance < s.cellSize)
    return "detailSampleDistance must be 0 or at least cellSize";
  return {};
}

// Footprint corners on (x, z), in order around the box.
std::array<glm::vec2, 4> footprint(const NavBox& box) {
  const float c = std::cos(box.yawRadians), s = std::sin(box.yawRadians);
  const glm::vec2 ax = box.halfExtents.x * glm::vec2(c, -s);  // local +X in the world
  const glm::vec2 az = box.halfExtents.z * glm::vec2(s, c);   // local +Z in the world
  const glm::vec2 o(box.center.x, box.center.z);
  return {o - ax - az, o + ax - az, o + ax + az, o - ax + az};
}

// Boxes go into the heightfield as solid columns, not as triangles: Recast reads
// triangles as surfaces, which leaves a box hollow with walkable floor inside it,
// and one span per covered cell is far cheaper than clipping twelve triangles.
// Coverage is conservative, like Recast's rasteriser: every cell the footprint
// overlaps, so thin or yawed walls leave no holes.
bool addBoxSpans(rcContext& ctx, rcHeightfield& hf, const NavBox& box, int mergeThreshold) {
  const float ics = 1.0f / hf.cs, ich = 1.0f / hf.ch;
  const float bottom = (box.center.y - box.halfExtents.y - hf.bmin[1]) * ich;
  const float top = (box.center.y + box.halfExtents.y - hf.bmin[1]) * ich;
  const int smin = std::clamp(static_cast<int>(std::floor(bottom)), 0, RC_SPAN_MAX_HEIGHT - 1);
  const int smax = std::clamp(static_cast<int>(std::ceil(top)), smin + 1, RC_SPAN_MAX_HEIGHT);

  const auto quad = footprint(box);
  glm::vec2 lo = quad[0], hi = quad[0];
  for (const glm::vec2& q : quad) lo = glm::min(lo, q), hi = glm::max(hi, q);
  // Cells [first, last] whose interior meets [a, b]; one cell when the range is thin.
  auto cellRange = [ics](float a, float b, float origin, int count) {
    const int first = static_cast<int>(std::floor((a - origin) * ics));
    const int last = std::max(first, static_cast<int>(std::ceil((b - origin) * ics)) - 1);
    return std::pair{std::max(first, 0), std::min(last, count - 1)};
  };

  const auto [row0, row1] = cellRange(lo.y, hi.y, hf.bmin[2], hf.height);
  for (int row = row0; row <= row1; ++row) {
    // The footprint's x extent within this row's strip [z0, z1].
    const float z0 = hf.bmin[2] + static_cast<float>(row) * hf.cs, z1 = z0 + hf.cs;
    float x0 = FLT_MAX, x1 = -FLT_MAX;
    auto include = [&](float x) { x0 = std::min(x0, x), x1 = std::max(x1, x); };
    for (std::size_t i = 0; i < quad.size(); ++i) {
      const glm::vec2 a = quad[i], b = quad[(i + 1) % quad.size()];
      if (a.y >= z0 && a.y <= z1) include(a.x);
      for (const float zl : {z0, z1})
        if ((a.y < zl) != (b.y < zl)) include(a.x + (zl - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    if (x0 > x1) continue;
    const auto [col0, col1] = cellRange(x0, x1, hf.bmin[0], hf.width);
    for (int col = col0; col <= col1; ++col)
      if (!rcAddSpan(&ctx, hf, col, row, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                     RC_WALKABLE_AREA, mergeThreshold))
        return false;
  }
  return true;
}

glm::vec3 toVec(const float* p) {
  return {p[0], p[1], p[2]};
}

// Detour's nearest-polygon rule (a point over a polygon counts as on it within the
// climb height), but only for closest points inside the search box: Detour takes any
// polygon whose bounds touch the box, however far its nearest point lies.
class NearestPoly final : public dtPolyQuery {
 public:
  NearestPoly(const dtNavMeshQuery& query, glm::vec3 center, glm::vec3 lo, glm::vec3 hi)
      : query_(query), center_(center), lo_(lo), hi_(hi) {}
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
      if (over) {
        const float dy = std::fabs(diff[1]) - tile->header->walkableClimb;
        d = dy > 0.0f ? dy * dy : 0.0f;
      }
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

struct NavMesh::Impl {
  Owned<dtNavMesh> nav;
  Owned<dtNavMeshQuery> query;
  dtQueryFilter filter;
  const dtMeshTile* tile = nullptr;
  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
  // Two snapped points on the same x, z but this far apart in y are on different storeys.
  float storeyGap = 0.9f;
  // Per polygon: its ref and the running total of polygon areas, for randomPoint.
  std::vector<dtPolyRef> refs;
  std::vector<double> cumulativeArea;
  // Scratch for queries; why the const methods are not thread-safe.
  std::vector<dtPolyRef> corridor;
  std::vector<float> straight;

  bool nearest(glm::vec3 p, glm::vec3 extents, dtPolyRef& ref, glm::vec3& snapped) const;
  bool closestReachable(dtPolyRef startRef, const float* startPos, const float* target, dtPolyRef& bestRef,
                        float* bestPos);
};

bool NavMesh::Impl::nearest(glm::vec3 p, glm::vec3 extents, dtPolyRef& ref, glm::vec3& snapped) const {
  if (!finite(p) || !(extents.x >= 0.0f && extents.y >= 0.0f && extents.z >= 0.0f)) return false;
  // Clip the box to the mesh: it then finds the same polygons, while Detour's tile
  // walk stays one tile long and its float-to-int lookups stay in range for any p.
  const glm::vec3 lo = glm::max(p - extents, boundsMin - kBoundsMargin);
  const glm::vec3 hi = glm::min(p + extents, boundsMax + kBoundsMargin);
  if (glm::any(glm::greaterThan(lo, hi))) return false;
  const glm::vec3 boxCenter = 0.5f * (lo + hi), boxHalf = 0.5f * (hi - lo);
  NearestPoly nearestPoly(*query, p, p - extents, p + extents);
  if (dtStatusFailed(query->queryPolygons(&boxCenter.x, &boxHalf.x, &filter, &nearestPoly)) || nearestPoly.best == 0)
    return false;
  ref = nearestPoly.best;
  snapped = toVec(nearestPoly.point);
  return true;
}

// A* gives up at the polygon whose entry point is nearest the goal, which need not
// hold the nearest point; scanning every reachable polygon finds the true one.
bool NavMesh::Impl::closestReachable(dtPolyRef startRef, const float* startPos, const float* target, dtPolyRef& bestRef,
                                     float* bestPos) {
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

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::build(std::span<const NavBox> boxes, const NavSettings& settings,
                                        std::string* error) {
  BuildContext ctx;
  auto fail = [&](const std::string& why) -> std::unique_ptr<NavMesh> {
    if (error) *error = "navmesh: " + why;
    return nullptr;
  };
  auto failStep = [&](const char* step) {
    return fail(std::string(step) + " failed" + (ctx.messages().empty() ? std::string{} : ": " + ctx.messages()));
  };
  if (error) error->clear();

  if (boxes.empty()) return fail("no boxes to build from");
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const std::string why = checkBox(boxes[i]);
    if (!why.empty()) return fail("box " + std::to_string(i) + " " + why);
  }
  if (const std::string why = checkSettings(settings); !why.empty()) return fail(why);

  const Cells cells = toCells(settings);
  rcConfig cfg{};
  cfg.cs = settings.cellSize;
  cfg.ch = settings.cellHeight;
  cfg.walkableHeight = cells.height;
  cfg.walkableClimb = cells.climb;
  cfg.walkableRadius = cells.radius;
  cfg.maxEdgeLen = static_cast<int>(std::min(settings.maxEdgeLength / settings.cellSize, 1e8f));
  cfg.maxSimplificationError = settings.maxSimplificationError;
  const float cellArea = settings.cellSize * settings.cellSize;
  cfg.minRegionArea = static_cast<int>(std::min(settings.minRegionArea / cellArea, 1e8f));
  cfg.mergeRegionArea = static_cast<int>(std::min(settings.mergeRegionArea / cellArea, 1e8f));
  cfg.maxVertsPerPoly = settings.maxVertsPerPoly;
  cfg.detailSampleDist = settings.detailSampleDistance;
  cfg.detailSampleMaxError = settings.detailSampleMaxError;
  glm::vec3 lo(FLT_MAX), hi(-FLT_MAX);
  for (const NavBox& box : boxes) {
    for (const glm::vec2& q : footprint(box)) {
      lo = glm::min(lo, glm::vec3(q.x, box.center.y - box.halfExtents.y, q.y));
      hi = glm::max(hi, glm::vec3(q.x, box.center.y + box.halfExtents.y, q.y));
    }
  }
  if (!finite(lo) || !finite(hi)) return fail("the level's bounds overflow a float");
  rcVcopy(cfg.bmin, &lo.x);
  rcVcopy(cfg.bmax, &hi.x);

  // Checked in double before Recast multiplies them as int.
  const double gridW = (double{cfg.bmax[0]} - cfg.bmin[0]) / cfg.cs + 0.5;
  const double gridH = (double{cfg.bmax[2]} - cfg.bmin[2]) / cfg.cs + 0.5;
  const double gridY = (double{cfg.bmax[1]} - cfg.bmin[1]) / cfg.ch;
  if (!(gridW <= kMaxGridSide && gridH <= kMaxGridSide && gridW * gridH <= kMaxGridCells))
    return fail("level of " + str(cfg.bmax[0] - cfg.bmin[0]) + " x " + str(cfg.bmax[2] - cfg.bmin[2]) +
                " m is too large for one tile at cellSize " + str(cfg.cs) + " (limit " +
                std::to_string(static_cast<long>(kMaxGridCells)) + " cells)");
  if (!(gridY <= RC_SPAN_MAX_HEIGHT))
    return fail("level is " + str(cfg.bmax[1] - cfg.bmin[1]) + " m tall, more than " +
                std::to_string(RC_SPAN_MAX_HEIGHT) + " cells of cellHeight " + str(cfg.ch));
  cfg.width = static_cast<int>(gridW);
  cfg.height = static_cast<int>(gridH);

  Owned<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return failStep("creating the heightfield");
  for (const NavBox& box : boxes)
    if (!addBoxSpans(ctx, *solid, box, cfg.walkableClimb)) return failStep("rasterising the boxes");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
  if (rcGetHeightFieldSpanCount(&ctx, *solid) > kMaxSpans)
    return fail("too many walkable spans for one tile; raise cellSize");

  Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return failStep("building the compact heightfield");
  solid.reset();
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return failStep("eroding by the agent radius");
  if (!rcBuildDistanceField(&ctx, *chf)) return failStep("building the distance field");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return failStep("building regions");

  Owned<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return failStep("tracing contours");
  if (contours->nconts == 0) return fail("no walkable surface: nothing is large enough for the agent");

  Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return failStep("building polygons");
  contours.reset();
  Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return failStep("building the detail mesh");
  chf.reset();

  if (pmesh->npolys == 0) return fail("no walkable surface: nothing is large enough for the agent");
  if (pmesh->nvp > DT_VERTS_PER_POLYGON)
    return fail("polygons have " + std::to_string(pmesh->nvp) + " vertices, Detour allows " +
                std::to_string(DT_VERTS_PER_POLYGON));
  if (pmesh->nverts >= 0xffff) return fail(std::to_string(pmesh->nverts) + " vertices exceed Detour's 16-bit indices");
  if (pmesh->npolys > kMaxPolys)
    return fail(std::to_string(pmesh->npolys) + " polygons exceed a single tile's " + std::to_string(kMaxPolys));
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = settings.agentHeight;
  params.walkableRadius = settings.agentRadius;
  params.walkableClimb = settings.agentMaxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* rawData = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &rawData, &dataSize)) return fail("creating the Detour mesh data failed");
  Owned<unsigned char> data(rawData);

  auto impl = std::make_unique<Impl>();
  impl->nav.reset(dtAllocNavMesh());
  if (!impl->nav || dtStatusFailed(impl->nav->init(data.get(), dataSize, DT_TILE_FREE_DATA)))
    return fail("initialising the Detour mesh failed");
  static_cast<void>(data.release());  // the mesh frees it now

  const int polyCount = pmesh->npolys;
  const int searchNodes = std::clamp(polyCount, 64, kMaxSearchNodes);
  impl->query.reset(dtAllocNavMeshQuery());
  if (!impl->query || dtStatusFailed(impl->query->init(impl->nav.get(), searchNodes)))
    return fail("initialising the Detour query failed");
  impl->filter.setIncludeFlags(kWalkableFlag);
  impl->filter.setExcludeFlags(0);

  const dtNavMesh& nav = *impl->nav;
  impl->tile = nav.getTile(0);
  impl->boundsMin = toVec(impl->tile->header->bmin);
  impl->boundsMax = toVec(impl->tile->header->bmax);
  impl->storeyGap = 0.5f * settings.agentHeight;
  const dtPolyRef base = nav.getPolyRefBase(impl->tile);
  double total = 0.0;
  impl->refs.reserve(static_cast<std::size_t>(polyCount));
  impl->cumulativeArea.reserve(static_cast<std::size_t>(polyCount));
  for (int i = 0; i < impl->tile->header->polyCount; ++i) {
    const dtPoly& poly = impl->tile->polys[i];
    if (poly.getType() != DT_POLYTYPE_GROUND) continue;
    const float* v0 = &impl->tile->verts[poly.verts[0] * 3];
    for (int j = 2; j < poly.vertCount; ++j)
      total +=
          std::fabs(dtTriArea2D(v0, &impl->tile->verts[poly.verts[j - 1] * 3], &impl->tile->verts[poly.verts[j] * 3]));
    impl->refs.push_back(base | static_cast<dtPolyRef>(i));
    impl->cumulativeArea.push_back(total);
  }
  impl->corridor.resize(static_cast<std::size_t>(std::max(polyCount, searchNodes)));
  impl->straight.resize((impl->corridor.size() + 2) * 3);
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

std::optional<glm::vec3> NavMesh::closestPoint(glm::vec3 p, glm::vec3 searchExtents) const {
  dtPolyRef ref = 0;
  glm::vec3 snapped;
  if (!impl_->nearest(p, searchExtents, ref, snapped)) return std::nullopt;
  return snapped;
}

std::vector<glm::vec3> NavMesh::findPath(glm::vec3 from, glm::vec3 to) const {
  Impl& m = *impl_;
  dtPolyRef startRef = 0, endRef = 0;
  glm::vec3 start, end;
  if (!m.nearest(from, kDefaultExtents, startRef, start) || !m.nearest(to, kDefaultExtents, endRef, end)) return {};
  const int maxPath = static_cast<int>(m.corridor.size());
  int count = 0;
  dtStatus status =
      m.query->findPath(startRef, endRef, &start.x, &end.x, &m.filter, m.corridor.data(), &count, maxPath);
  if (dtStatusFailed(status) || count == 0) return {};
  if (m.corridor[static_cast<std::size_t>(count - 1)] != endRef) {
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

bool NavMesh::walkable(glm::vec3 a, glm::vec3 b) const {
  Impl& m = *impl_;
  dtPolyRef aRef = 0, bRef = 0;
  glm::vec3 aPos, bPos;
  if (!m.nearest(a, kDefaultExtents, aRef, aPos) || !m.nearest(b, kDefaultExtents, bRef, bPos)) return false;
  float t = 0.0f;
  float normal[3];
  int count = 0;
  const dtStatus status = m.query->raycast(aRef, &aPos.x, &bPos.x, &m.filter, &t, normal, m.corridor.data(), &count,
                                           static_cast<int>(m.corridor.size()));
  if (dtStatusFailed(status) || dtStatusDetail(status, DT_BUFFER_TOO_SMALL) || t != FLT_MAX || count == 0) return false;
  // The ray runs in x, z only: make sure it ended on b's storey, not above or below it.
  float p[3];
  if (dtStatusFailed(m.query->closestPointOnPoly(m.corridor[static_cast<std::size_t>(count - 1)], &bPos.x, p, nullptr)))
    return false;
  return std::fabs(p[1] - bPos.y) < m.storeyGap;
}

std::optional<glm::vec3> NavMesh::randomPoint(const std::function<float()>& rand01) const {
  const Impl& m = *impl_;
  if (!rand01 || m.cumulativeArea.empty() || !(m.cumulativeArea.back() > 0.0)) return std::nullopt;
  auto unit = [&rand01] {
    const float r = rand01();
    if (!(r >= 0.0f)) return 0.0f;  // also NaN
    return std::min(r, std::nextafter(1.0f, 0.0f));
  };
  const double pick = unit() * m.cumulativeArea.back();
  const auto it = std::upper_bound(m.cumulativeArea.begin(), m.cumulativeArea.end(), pick);
  const auto index = std::min(static_cast<std::size_t>(it - m.cumulativeArea.begin()), m.refs.size() - 1);
  const dtPolyRef ref = m.refs[index];

  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  m.nav->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
  float pts[DT_VERTS_PER_POLYGON * 3];
  float triAreas[DT_VERTS_PER_POLYGON];
  for (int j = 0; j < poly->vertCount; ++j) dtVcopy(&pts[j * 3], &tile->verts[poly->verts[j] * 3]);
  const float s = unit();
  const float t = unit();
  float p[3];
  dtRandomPointInConvexPoly(pts, poly->vertCount, triAreas, s, t, p);
  // Lift onto the detail surface.
  float onMesh[3];
  if (dtStatusFailed(m.query->closestPointOnPoly(ref, p, onMesh, nullptr))) return std::nullopt;
  return toVec(onMesh);
}

int NavMesh::polygonCount() const {
  return impl_->tile->header->polyCount;
}

std::vector<glm::vec3> NavMesh::debugTriangles() const {
  const dtMeshTile& tile = *impl_->tile;
  std::vector<glm::vec3> out;
  out.reserve(static_cast<std::size_t>(tile.header->detailTriCount) * 3);
  for (int i = 0; i < tile.header->polyCount; ++i) {
    const dtPoly& poly = tile.polys[i];
    if (poly.getType() != DT_POLYTYPE_GROUND) continue;
    const dtPolyDetail& detail = tile.detailMeshes[i];
    for (int j = 0; j < detail.triCount; ++j) {
      const unsigned char* tri = &tile.detailTris[(detail.triBase + static_cast<unsigned>(j)) * 4];
      glm::vec3 v[3];
      for (int k = 0; k < 3; ++k) {
        v[k] = tri[k] < poly.vertCount ? toVec(&tile.verts[poly.verts[tri[k]] * 3])
                                       : toVec(&tile.detailVerts[(detail.vertBase + tri[k] - poly.vertCount) * 3]);
      }
      // Counter-clockwise seen from above: (b - a) x (c - a) points up.
      const float up = (v[2].x - v[0].x) * (v[1].z - v[0].z) - (v[1].x - v[0].x) * (v[2].z - v[0].z);
      if (up < 0.0f) std::swap(v[1], v[2]);
      out.insert(out.end(), v, v + 3);
    }
  }
  return out;
}

}  // namespace sp
