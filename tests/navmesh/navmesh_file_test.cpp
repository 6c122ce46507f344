/*
 * Checks that a baked navigation mesh survives encoding, decoding and a trip through disk
 * unchanged, and that damaged input is refused with a message naming the place. The tests start
 * from the small mesh that smallMesh bakes. Damage is done in one of two ways: by editing the
 * NavMeshData before it is encoded, or by changing the encoded bytes at offsets that Layout works
 * out from the same data. Layout therefore has to follow the encoder's byte order, and a change of
 * format means a change there too.
 */
#include "engine/navigation/navmesh_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/navigation/bake/navmesh_bake.h"

namespace sp {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Not opened as a file: decodeNavMesh gets it as a label, and its errors are expected to begin
// with it.
constexpr const char* kName = "maps/yard.nav";

// A floor split by a wall with a gap: a few polygons with neighbours on both sides.
NavMeshData smallMesh() {
  // Boxes are a centre and half extents, so the floor is 12 m wide with its top at y = 0, and the
  // wall covers z from -5 to 3.
  const std::vector<NavBox> boxes{{{0, -0.5f, 0}, {6, 0.5f, 6}}, {{0, 1.5f, -1}, {0.2f, 1.5f, 4}}};
  std::string error;
  auto data = bakeNavMeshData(boxes, NavSettings{}, &error);
  EXPECT_TRUE(data) << error;
  // gtest's ASSERT macros cannot be used in a function that returns a value, so a failed bake is
  // only recorded and an empty mesh goes back to the caller.
  return data ? *data : NavMeshData{};
}

// Where things are in the encoded file, for corrupting them.
struct Layout {
  static constexpr std::size_t kVertCount = 72, kPolyCount = 76, kVerts = 88;
  std::size_t polys = 0, details = 0, detailVerts = 0;
  explicit Layout(const NavMeshData& d) {
    // A vertex takes 6 bytes, three 16-bit coordinates, so 10 vertices would put the first polygon
    // at 88 + 60 = byte 148.
    polys = kVerts + 6 * d.verts.size();
    details = polys;
    // A polygon record is its vertex count in one byte, then 4 bytes per vertex: 13 bytes for a
    // triangle, 25 for six vertices.
    for (const NavPoly& p : d.polys) details += 1 + 4 * std::size_t{p.vertCount};
    detailVerts = details + 10 * d.polys.size();
  }
};

// Writes the lowest byte first whatever the host's order: put32(b, 8, 2) leaves 02 00 00 00 in
// bytes 8 to 11. Those bytes must already exist, as nothing here grows the vector.
void put32(std::vector<std::byte>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::byte>(v >> (8 * i));
}

// A polygon edge with a neighbour, and one without.
std::pair<std::size_t, std::size_t> sharedAndOpenEdge(const NavMeshData& d, bool shared) {
  for (std::size_t i = 0; i < d.polys.size(); ++i)
    for (std::size_t j = 0; j < d.polys[i].vertCount; ++j)
      if ((d.polys[i].neighbours[j] != kNavNoNeighbour) == shared) return {i, j};
  // ADD_FAILURE does not stop the test, so a pair still has to be returned.
  ADD_FAILURE() << "no such edge";
  return {0, 0};
}

TEST(NavMeshFile, RoundTripKeepsEveryByteAndTheBakeIsDeterministic) {
  const NavMeshData data = smallMesh();
  ASSERT_GT(data.polys.size(), 2u);
  const std::vector<std::byte> bytes = encodeNavMesh(data);
  EXPECT_EQ(bytes, encodeNavMesh(smallMesh())) << "two bakes of the same boxes differ";
  std::string error;
  const auto back = decodeNavMesh(bytes, kName, &error);
  ASSERT_TRUE(back) << error;
  // Comparing re-encoded bytes covers all that the format stores in one check.
  EXPECT_EQ(encodeNavMesh(*back), bytes);

  const auto dir = std::filesystem::path(testing::TempDir()) / "navmesh_file_test";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(writeNavMeshFile(dir / "a.nav", data, &error)) << error;
  const auto read = readNavMeshFile(dir / "a.nav", &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(encodeNavMesh(*read), bytes);
  EXPECT_FALSE(readNavMeshFile(dir / "missing.nav", &error));
  EXPECT_NE(error.find("missing.nav: no such file"), std::string::npos) << error;
}

TEST(NavMeshFile, DamagedOrHostileFilesAreRefusedWithTheirPlace) {
  // A case fills in either edit or corrupt; the one left empty tests false and must not be called.
  struct Case {
    const char* name;
    std::function<void(NavMeshData&)> edit;                // before encoding
    std::function<void(std::vector<std::byte>&)> corrupt;  // after
    const char* expected;
  };
  const NavMeshData base = smallMesh();
  const Layout at(base);
  // Plain copies: lambdas cannot capture structured bindings on clang 14.
  const std::size_t sharedPoly = sharedAndOpenEdge(base, true).first, se = sharedAndOpenEdge(base, true).second;
  const std::size_t op = sharedAndOpenEdge(base, false).first, oe = sharedAndOpenEdge(base, false).second;
  // Builds the corruption for a given length: kVerts + 5 leaves 5 of the first vertex's 6 bytes,
  // and polys + 7 stops inside polygon 0, whose record has at least 13.
  auto truncate = [](std::size_t size) { return [size](std::vector<std::byte>& b) { b.resize(size); }; };
  const Case cases[] = {
      {"empty", {}, truncate(0), "no SPNAVMSH magic"},
      {"another file's magic", {}, [](auto& b) { b[0] = std::byte{'X'}; }, "no SPNAVMSH magic"},
      {"a newer format", {}, [](auto& b) { put32(b, 8, 2); }, "byte 8: format version 2"},
      {"cut in the header", {}, truncate(40), "truncated"},
      {"cut in the vertices", {}, truncate(Layout::kVerts + 5), "truncated"},
      {"cut in the polygons", {}, truncate(at.polys + 7), "truncated"},
      {"cut by its last byte", {}, [](auto& b) { b.pop_back(); }, "bytes, the file has"},
      {"a byte too many", {}, [](auto& b) { b.push_back(std::byte{0}); }, "bytes, the file has"},
      {"a vertex count past the end",
       {},
       [](auto& b) { put32(b, Layout::kVertCount, 60000); },
       "byte 72: the vertex count"},
      {"a polygon count of 4 billion", {}, [](auto& b) { put32(b, Layout::kPolyCount, 0xffffffffu); }, "byte 76"},
      {"no polygons", {}, [](auto& b) { put32(b, Layout::kPolyCount, 0); }, "byte"},
      {"a polygon of 7 vertices", {}, [&](auto& b) { b[at.polys] = std::byte{7}; }, "polygon 0 has 7 vertices"},
      {"a polygon of 2 vertices", {}, [&](auto& b) { b[at.polys] = std::byte{2}; }, "polygon 0 has 2 vertices"},
      {"a vertex out of range", [](NavMeshData& d) { d.polys[0].verts[1] = 60000; }, {}, "polygon 0 vertex 1 is 60000"},
      {"a neighbour out of range",
       [&](NavMeshData& d) { d.polys[sharedPoly].neighbours[se] = 60000; },
       {},
       "neighbour 60000, out of range"},
      {"a neighbour that is itself",
       [&](NavMeshData& d) { d.polys[op].neighbours[oe] = static_cast<std::uint16_t>(op); },
       {},
       "its own polygon"},
      {"a one-way neighbour",
       [&](NavMeshData& d) { d.polys[op].neighbours[oe] = static_cast<std::uint16_t>(op == 0 ? 1 : 0); },
       {},
       "no edge back"},
      {"NaN bounds", [](NavMeshData& d) { d.boundsMin.y = kNaN; }, {}, "bounds are not finite"},
      {"bounds inside out", [](NavMeshData& d) { d.boundsMax.x = d.boundsMin.x - 1; }, {}, "lower corner"},
      {"a NaN cell size", [](NavMeshData& d) { d.cellSize = kNaN; }, {}, "cell size"},
      {"a negative climb", [](NavMeshData& d) { d.agentMaxClimb = -1; }, {}, "agent"},
      {"a vertex beyond float range",
       [](NavMeshData& d) {
         // 60000 cells of 1e35 come to 6e39, beyond the float maximum of about 3.4e38, though the
         // cell size alone is finite.
         d.cellSize = 1e35f, d.verts[0] = {60000, 0, 0};
       },
       {},
       "vertex 0 is not a finite point"},
      {"a NaN detail vertex",
       [](NavMeshData& d) {
         d.detailVerts.insert(d.detailVerts.begin(), glm::vec3(kNaN, 0, 0));
         // The vertex inserted at the front moves the others up by one, so the bases must follow;
         // polygon 0 is then pointed at the NaN.
         for (NavPolyDetail& det : d.details) det.vertBase += 1;
         d.details[0].vertBase = 0, d.details[0].vertCount = 1;
       },
       {},
       "detail vertex 0 is not finite"},
      {"detail vertices past the end",
       [](NavMeshData& d) { d.details[1].vertBase = 0xfffffff0u; },
       {},
       "polygon 1 its detail vertices"},
      {"detail triangles past the end",
       [](NavMeshData& d) { d.details[0].triCount = 255; },
       {},
       "polygon 0 its detail triangles"},
      {"no detail triangles", [](NavMeshData& d) { d.details[0].triCount = 0; }, {}, "no detail triangles"},
      {"a detail triangle out of range",
       [](NavMeshData& d) { d.detailTris[d.details[0].triBase][2] = 200; },
       {},
       "detail triangle 0 uses vertex 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshData data = base;
    if (c.edit) c.edit(data);
    std::vector<std::byte> bytes = encodeNavMesh(data);
    if (c.corrupt) c.corrupt(bytes);
    std::string error;
    EXPECT_FALSE(decodeNavMesh(bytes, kName, &error));
    // rfind from position 0 can match only at the start, which makes this a starts-with check.
    EXPECT_EQ(error.rfind(std::string(kName) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // Byte corruption leaves data itself intact, so only the edited cases can also be tried on
    // NavMesh::create.
    if (c.edit) {
      EXPECT_EQ(NavMesh::create(data, &error), nullptr);
      EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace sp
