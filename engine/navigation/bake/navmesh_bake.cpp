/*
 * Turns a set of solid boxes into navigation mesh data with Recast. Inputs and grid size are
 * checked first, because later steps convert them to int and allocate by them. The boxes then
 * become height spans, the spans become walkable regions, and contours of those regions become
 * polygons with height detail, which toData copies into NavMeshData. Each stage reads the result
 * of the one before, so their order is fixed. A failure at any stage gives an empty result and, if
 * the caller passed a string, a message in it.
 */
#include "engine/navigation/bake/navmesh_bake.h"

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

// Recast stores mesh vertices as unsigned short cell coordinates.
constexpr double kMaxGridSide = 0xfffe;
// A single mesh beyond this many columns costs hundreds of MB: such a level needs tiles.
constexpr double kMaxGridCells = double{1 << 24};
// Compact cells index their spans with 24 bits.
constexpr int kMaxSpans = (1 << 24) - 1;

// Each Recast object has its own free function, chosen here by pointer type, so the early returns
// in the bake release whatever was built so far.
struct RecastDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using Owned = std::unique_ptr<T, RecastDeleter>;

// Keeps Recast's warnings and errors so that a failed step can say why.
class BuildContext final : public rcContext {
 public:
  // Logging has to be on for doLog to be called; timing is not needed.
  BuildContext() : rcContext(true) { enableTimer(false); }
  const std::string& messages() const { return messages_; }

 protected:
  void doResetLog() override { messages_.clear(); }
  // Joins several messages with "; " so they fit in one error line. Progress messages are dropped,
  // as they would hide the reason for a failure.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_PROGRESS) return;
    if (!messages_.empty()) messages_ += "; ";
    messages_.append(msg, static_cast<std::size_t>(std::max(len, 0)));
  }

 private:
  std::string messages_;
};

// Short form for messages: 0.1 prints as 0.1, where std::to_string would give 0.100000.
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

// Returns an empty string for a usable box, otherwise the end of a sentence that the caller starts
// with "box 3 ". The negated comparisons refuse NaN as well as zero and negative sizes.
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
  // Height and radius round up and climb rounds down, so the agent on the grid is no smaller and
  // climbs no higher than asked, apart from the nudge. With cells of 0.1 a climb of 0.45 becomes
  // 4, and with cellSize 0.2 a radius of 0.35 becomes 2.
  constexpr float nudge = 1e-4f;
  return {static_cast<int>(std::ceil(s.agentHeight / s.cellHeight - nudge)),
          static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight + nudge)),
          static_cast<int>(std::ceil(s.agentRadius / s.cellSize - nudge))};
}

// Returns the first problem found, or an empty string. The cell sizes are tested first because the
// checks below divide by them.
std::string checkSettings(const NavSettings& s) {
  auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0.0f; };
  if (!positive(s.cellSize) || !positive(s.cellHeight))
    return "cellSize and cellHeight must be finite and greater than 0";
  if (!nonNegative(s.agentRadius) || !positive(s.agentHeight) || !nonNegative(s.agentMaxClimb))
    return "agentRadius and agentMaxClimb must be >= 0 and agentHeight > 0, all finite";
  if (!(s.agentMaxSlopeDeg >= 0.0f && s.agentMaxSlopeDeg < 90.0f)) return "agentMaxSlopeDeg must be in [0, 90)";
  // Has to come before toCells, whose casts to int need a quotient of limited size.
  if (s.agentHeight / s.cellHeight > 255.0f || s.agentMaxClimb / s.cellHeight > 255.0f ||
      s.agentRadius / s.cellSize > 255.0f)
    return "the agent spans more than 255 cells; raise cellSize or cellHeight";
  if (toCells(s).height < 3) return "agentHeight must span at least 3 cells of cellHeight";
  if (s.maxVertsPerPoly < 3 || s.maxVertsPerPoly > kNavMaxVertsPerPoly)
    return "maxVertsPerPoly must be in [3, " + std::to_string(kNavMaxVertsPerPoly) + "]";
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
  // The vec2 here holds world x and z. At a yaw of 90 degrees c is 0 and s is 1, so the box's
  // local +X points along world -Z.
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
  // Heights are counted in cells above the grid's lower bound, rounding the bottom down and the
  // top up. With ch 0.1, a box from 0.25 to 0.52 fills cells 2 to 6. The clamp to smin + 1 gives
  // even a very flat box one cell of height.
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
    // With cells of 0.5, the range 1.0 to 2.0 gives cells 2 and 3; ending exactly on the border at
    // 2.0 does not claim cell 4. A range wholly outside the grid comes out with first above last,
    // so the loops over it do nothing.
    const int first = static_cast<int>(std::floor((a - origin) * ics));
    const int last = std::max(first, static_cast<int>(std::ceil((b - origin) * ics)) - 1);
    return std::pair{std::max(first, 0), std::min(last, count - 1)};
  };

  // The y of these 2D points is world z, hence bmin[2] and the grid's height.
  const auto [row0, row1] = cellRange(lo.y, hi.y, hf.bmin[2], hf.height);
  for (int row = row0; row <= row1; ++row) {
    // The footprint's x extent within this row's strip [z0, z1].
    const float z0 = hf.bmin[2] + static_cast<float>(row) * hf.cs, z1 = z0 + hf.cs;
    // Starts inverted, so the first point included sets both ends. The widest points of a convex
    // shape within a strip are either its corners inside the strip or the places where its edges
    // cross the strip's borders, so gathering those two kinds is enough.
    float x0 = FLT_MAX, x1 = -FLT_MAX;
    auto include = [&](float x) { x0 = std::min(x0, x), x1 = std::max(x1, x); };
    for (std::size_t i = 0; i < quad.size(); ++i) {
      const glm::vec2 a = quad[i], b = quad[(i + 1) % quad.size()];
      if (a.y >= z0 && a.y <= z1) include(a.x);
      // An edge counts as crossing when its ends lie on different sides of the border. That also
      // guarantees b.y differs from a.y, so the division is defined; edges running along the
      // border are covered by their corners.
      for (const float zl : {z0, z1})
        if ((a.y < zl) != (b.y < zl)) include(a.x + (zl - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    // No corner or crossing fell into this row, so there is nothing to fill.
    if (x0 > x1) continue;
    const auto [col0, col1] = cellRange(x0, x1, hf.bmin[0], hf.width);
    // Recast merges the span with those it overlaps or touches in the same column, so a box
    // standing on a floor forms one solid with it. The threshold decides when the merged spans,
    // their tops being close enough, also combine their area ids.
    for (int col = col0; col <= col1; ++col)
      if (!rcAddSpan(&ctx, hf, col, row, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                     RC_WALKABLE_AREA, mergeThreshold))
        return false;
  }
  return true;
}

// Recast's polygons and height detail as our mesh data. Detail submeshes repeat
// their polygon's vertices first; the data keeps only the extra ones.
template <class Fail>
std::optional<NavMeshData> toData(const rcPolyMesh& pm, const rcPolyMeshDetail& dm, const NavSettings& settings,
                                  std::uint64_t geometryHash, std::uint64_t settingsHash, Fail fail) {
  NavMeshData d;
  d.geometryHash = geometryHash;
  d.settingsHash = settingsHash;
  d.boundsMin = {pm.bmin[0], pm.bmin[1], pm.bmin[2]};
  d.boundsMax = {pm.bmax[0], pm.bmax[1], pm.bmax[2]};
  d.cellSize = pm.cs;
  d.cellHeight = pm.ch;
  d.agentHeight = settings.agentHeight;
  d.agentRadius = settings.agentRadius;
  d.agentMaxClimb = settings.agentMaxClimb;
  const auto nverts = static_cast<std::size_t>(pm.nverts), npolys = static_cast<std::size_t>(pm.npolys);
  const auto nvp = static_cast<std::size_t>(pm.nvp);
  d.verts.resize(nverts);
  // Vertices stay in whole cells relative to boundsMin, as Recast stores them; cellSize and
  // cellHeight turn them back into metres.
  for (std::size_t i = 0; i < nverts; ++i) d.verts[i] = {pm.verts[i * 3], pm.verts[i * 3 + 1], pm.verts[i * 3 + 2]};
  d.polys.resize(npolys);
  d.details.resize(npolys);
  for (std::size_t i = 0; i < npolys; ++i) {
    // Every polygon is walkable ground: the boxes go in with one area only.
    const unsigned short* src = &pm.polys[i * nvp * 2];
    NavPoly& p = d.polys[i];
    // A row holds nvp vertices followed by nvp neighbours, and a null index ends a shorter
    // polygon. With nvp 6, a quad uses slots 0 to 3 and finds its neighbours in slots 6 to 9.
    while (p.vertCount < nvp && src[p.vertCount] != RC_MESH_NULL_IDX) {
      p.verts[p.vertCount] = src[p.vertCount];
      const unsigned short nb = src[nvp + p.vertCount];
      // Recast's null index, 0xffff, has this bit set too, so plain outer edges also become
      // kNavNoNeighbour.
      p.neighbours[p.vertCount] = (nb & 0x8000) != 0 ? kNavNoNeighbour : nb;  // 0x8000: a tile border
      ++p.vertCount;
    }
    const unsigned int* m = &dm.meshes[i * 4];
    const unsigned int vertBase = m[0], vertCount = m[1], triBase = m[2], triCount = m[3];
    // The first test protects the unsigned subtraction in the second from wrapping round. The
    // limit of 255 comes from the 8-bit counts in NavPolyDetail.
    if (vertCount < p.vertCount || vertCount - p.vertCount > 255 || triCount > 255 || triCount == 0)
      return fail("polygon " + std::to_string(i) + " has " + std::to_string(vertCount) + " detail vertices and " +
                  std::to_string(triCount) + " detail triangles; 1 to 255 extra of each fit");
    NavPolyDetail& det = d.details[i];
    // The base is renumbered because the polygon's own corners are left out. For two quads with 1
    // and 2 extra vertices, Recast's bases are 0 and 5, while these are 0 and 1.
    det.vertBase = static_cast<std::uint32_t>(d.detailVerts.size());
    det.vertCount = static_cast<std::uint8_t>(vertCount - p.vertCount);
    det.triBase = static_cast<std::uint32_t>(d.detailTris.size());
    det.triCount = static_cast<std::uint8_t>(triCount);
    for (unsigned int k = vertBase + p.vertCount; k < vertBase + vertCount; ++k)
      d.detailVerts.emplace_back(dm.verts[k * 3], dm.verts[k * 3 + 1], dm.verts[k * 3 + 2]);
    // Triangle indices count within their own polygon, corners first, so they are copied unchanged
    // even though the corners are not stored again.
    for (unsigned int t = triBase; t < triBase + triCount; ++t)
      d.detailTris.push_back({dm.tris[t * 4], dm.tris[t * 4 + 1], dm.tris[t * 4 + 2], dm.tris[t * 4 + 3]});
  }
  // Checks the converted data with the same function that DetourReference applies before it loads
  // a mesh.
  if (const std::string why = validateNavMeshData(d); !why.empty()) return fail("the baked mesh is malformed: " + why);
  return d;
}

}  // namespace

// The result depends on the boxes and settings alone, and both are hashed into it. Lengths in the
// settings are metres; Recast's configuration wants most of them in cells.
std::optional<NavMeshData> bakeNavMeshData(std::span<const NavBox> boxes, const NavSettings& settings,
                                           std::string* error) {
  BuildContext ctx;
  auto fail = [&](const std::string& why) -> std::optional<NavMeshData> {
    if (error) *error = "navmesh: " + why;
    return std::nullopt;
  };
  // Adds what Recast logged to the name of the step. The context is not reset between steps, so
  // earlier warnings appear in the message too.
  auto failStep = [&](const char* step) {
    return fail(std::string(step) + " failed" + (ctx.messages().empty() ? std::string{} : ": " + ctx.messages()));
  };
  // Clears text left from an earlier call, so a successful bake leaves the string empty.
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
  // The cap keeps the float within int range before the cast, so a huge setting simply means a
  // huge limit.
  cfg.maxEdgeLen = static_cast<int>(std::min(settings.maxEdgeLength / settings.cellSize, 1e8f));
  cfg.maxSimplificationError = settings.maxSimplificationError;
  const float cellArea = settings.cellSize * settings.cellSize;
  // Areas divide by the area of one cell: 2 square metres at cellSize 0.5 is 2 / 0.25 = 8 cells.
  cfg.minRegionArea = static_cast<int>(std::min(settings.minRegionArea / cellArea, 1e8f));
  cfg.mergeRegionArea = static_cast<int>(std::min(settings.mergeRegionArea / cellArea, 1e8f));
  cfg.maxVertsPerPoly = settings.maxVertsPerPoly;
  cfg.detailSampleDist = settings.detailSampleDistance;
  cfg.detailSampleMaxError = settings.detailSampleMaxError;
  // Starts inverted so that the first corner sets both bounds. Using the turned footprint rather
  // than the half extents makes room for the corners of yawed boxes.
  glm::vec3 lo(FLT_MAX), hi(-FLT_MAX);
  for (const NavBox& box : boxes) {
    for (const glm::vec2& q : footprint(box)) {
      lo = glm::min(lo, glm::vec3(q.x, box.center.y - box.halfExtents.y, q.y));
      hi = glm::max(hi, glm::vec3(q.x, box.center.y + box.halfExtents.y, q.y));
    }
  }
  // Each box passed its own check, but adding a large extent to a large centre can still give
  // infinity.
  if (!finite(lo) || !finite(hi)) return fail("the level's bounds overflow a float");
  rcVcopy(cfg.bmin, &lo.x);
  rcVcopy(cfg.bmax, &hi.x);

  // Checked in double before Recast multiplies them as int.
  const double gridW = (double{cfg.bmax[0]} - cfg.bmin[0]) / cfg.cs + 0.5;
  // Adding 0.5 and truncating below rounds to the nearest cell count: 10.2 m at cellSize 0.25 is
  // 40.8 cells, so 41.3 and then 41.
  const double gridH = (double{cfg.bmax[2]} - cfg.bmin[2]) / cfg.cs + 0.5;
  const double gridY = (double{cfg.bmax[1]} - cfg.bmin[1]) / cfg.ch;
  if (!(gridW <= kMaxGridSide && gridH <= kMaxGridSide && gridW * gridH <= kMaxGridCells))
    return fail("level of " + str(cfg.bmax[0] - cfg.bmin[0]) + " x " + str(cfg.bmax[2] - cfg.bmin[2]) +
                " m is too large for one tile at cellSize " + str(cfg.cs) + " (limit " +
                std::to_string(static_cast<long>(kMaxGridCells)) + " cells)");
  // Taller levels would have their upper spans clamped to the top of the range in addBoxSpans,
  // squashing separate floors together.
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
  // This filter can make spans walkable again, while the next two take walkability away at ledges
  // and under low ceilings. It therefore runs first, or it could undo their work.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
  if (rcGetHeightFieldSpanCount(&ctx, *solid) > kMaxSpans)
    return fail("too many walkable spans for one tile; raise cellSize");

  Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return failStep("building the compact heightfield");
  // The compact field replaces the solid one, so its memory is returned before the heavier steps.
  solid.reset();
  // Shrinks the walkable area by the agent's radius, so paths can treat the agent as a point and
  // still keep its body clear of walls.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return failStep("eroding by the agent radius");
  // rcBuildRegions grows its regions from these distances, so they must be there first.
  if (!rcBuildDistanceField(&ctx, *chf)) return failStep("building the distance field");
  // The border size is 0 because the whole level is a single tile with no neighbours to line up
  // with.
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return failStep("building regions");

  Owned<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return failStep("tracing contours");
  // Reported here as a plain lack of floor, before an empty set reaches the polygon step. The
  // later test on npolys covers contours that yield no polygon.
  if (contours->nconts == 0) return fail("no walkable surface: nothing is large enough for the agent");

  Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return failStep("building polygons");
  contours.reset();
  Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  // Needs the compact field once more to sample floor heights, which is why chf outlives the
  // contours.
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return failStep("building the detail mesh");
  chf.reset();

  if (pmesh->npolys == 0) return fail("no walkable surface: nothing is large enough for the agent");
  if (pmesh->nvp > kNavMaxVertsPerPoly)
    return fail("polygons have " + std::to_string(pmesh->nvp) + " vertices, at most " +
                std::to_string(kNavMaxVertsPerPoly) + " are allowed");
  // Polygons refer to vertices and neighbours by 16-bit index, so larger counts could not be
  // addressed.
  if (static_cast<std::size_t>(pmesh->nverts) > kNavMaxVerts)
    return fail(std::to_string(pmesh->nverts) + " vertices exceed 16-bit indices");
  if (static_cast<std::size_t>(pmesh->npolys) > kNavMaxPolys)
    return fail(std::to_string(pmesh->npolys) + " polygons exceed 16-bit indices");
  return toData(*pmesh, *dmesh, settings, navGeometryHash(boxes), navSettingsHash(settings), fail);
}

// Bakes and then hands the data over to NavMesh by move. A failed bake returns null with its
// message already in error.
std::unique_ptr<NavMesh> bakeNavMesh(std::span<const NavBox> boxes, const NavSettings& settings, std::string* error) {
  std::optional<NavMeshData> data = bakeNavMeshData(boxes, settings, error);
  if (!data) return nullptr;
  return NavMesh::create(std::move(*data), error);
}

}  // namespace sp
