// The generated shapes: closed, facing outwards, one unit across.
#include "render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sp {
namespace {

struct V3 {
  float x, y, z;
};
V3 sub(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 cross(V3 a, V3 b) {
  // Swapping the arguments flips the sign, so the order of the edges passed in decides which way a
  // face points.
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A vertex is a run of kFloatsPerVertex floats, with the position in the first three and the
// normal in the next three.
V3 position(const MeshData& m, std::uint32_t i) {
  const float* v = &m.vertices[std::size_t{i} * MeshData::kFloatsPerVertex];
  return {v[0], v[1], v[2]};
}
V3 normal(const MeshData& m, std::uint32_t i) {
  const float* v = &m.vertices[std::size_t{i} * MeshData::kFloatsPerVertex];
  return {v[3], v[4], v[5]};
}

struct MeshCase {
  const char* name;
  MeshData mesh;
  V3 extent;
};

// A triangle's winding is turned into a direction by the cross product of two edges, then compared
// with the stored normal.
TEST(Meshes, FrontFacesPointTheWayTheirNormalsDo) {
  const MeshCase cases[] = {
      {"box", boxMesh(), {1, 1, 1}},
      {"sphere", sphereMesh(), {1, 1, 1}},
      {"cylinder", cylinderMesh(), {1, 1, 1}},
      {"capsule", capsuleMesh(2.5f), {1, 2.5f, 1}},
      {"short capsule", capsuleMesh(0.5f), {1, 1, 1}},  // never shorter than its caps
      {"quad", quadMesh(), {1, 1, 0}},
  };
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshData& m = c.mesh;
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    V3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (std::uint32_t i = 0; i < m.vertexCount(); ++i) {
      const V3 p = position(m, i), n = normal(m, i);
      EXPECT_NEAR(dot(n, n), 1.0f, 1e-4);
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    EXPECT_NEAR(hi.x - lo.x, c.extent.x, 1e-4);
    EXPECT_NEAR(hi.y - lo.y, c.extent.y, 1e-4);
    EXPECT_NEAR(hi.z - lo.z, c.extent.z, 1e-4);
    EXPECT_NEAR(hi.y + lo.y, 0.0f, 1e-4);  // centred
    int degenerate = 0;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      const std::uint32_t a = m.indices[t], b = m.indices[t + 1], d = m.indices[t + 2];
      // Asserted, not expected: a bad index must end the test before position() reads past the
      // vertices.
      ASSERT_LT(std::max({a, b, d}), m.vertexCount());
      const V3 face = cross(sub(position(m, b), position(m, a)), sub(position(m, d), position(m, a)));
      // The cross product is twice the area long, so its square below 1e-12 means an area under
      // 5e-7.
      if (dot(face, face) < 1e-12f) {
        ++degenerate;  // the poles of a sphere: zero area, never seen
        continue;
      }
      const V3 n = normal(m, a);
      // Only the first corner's normal is consulted; a positive product means it lies within 90
      // degrees of the face's direction.
      EXPECT_GT(dot(face, n), 0.0f) << "triangle " << t / 3 << " is wound inwards";
    }
    // Keeps the skip above from hollowing out the test: with 1200 indices, or 400 triangles, fewer
    // than 100 may be degenerate.
    EXPECT_LT(degenerate * 3, static_cast<int>(m.indices.size()) / 4);
  }
}

}  // namespace
}  // namespace sp
