/*
 * Builds each unit shape by appending vertices and indices to a Builder of its own and returning
 * the mesh inside it. Round shapes describe their outline as a bottom-to-top profile that revolve
 * sweeps about Y, with disc closing the cylinder; the box and quad place their corners directly.
 * Indices count from the start of the whole mesh, so parts can be added one after another.
 */
#include "render/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sp {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Vec2f {
  float u, v;
};
struct Axes {
  float ux, uy, uz, vx, vy, vz;
};
// Round a shape of revolution: u once round (pi diameters), v up its height.
constexpr Axes kAround{kPi, 0, 0, 0, 1, 0};

struct Builder {
  MeshData m;
  // The values must match MeshData's layout and its 14 floats a vertex, because vertexCount
  // divides by that number and the index returned here comes from it.
  std::uint32_t vertex(float x, float y, float z, float nx, float ny, float nz, Vec2f uv = {0, 0},
                       Axes axes = kAround) {
    m.vertices.insert(m.vertices.end(),
                      {x, y, z, nx, ny, nz, uv.u, uv.v, axes.ux, axes.uy, axes.uz, axes.vx, axes.vy, axes.vz});
    return static_cast<std::uint32_t>(m.vertexCount() - 1);
  }
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
  // Corners must go round the outline counter-clockwise as seen from the front; both triangles
  // then keep that winding.
  void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    tri(a, b, c);
    tri(a, c, d);
  }
};

// A surface of revolution about Y from a profile of (radius, y, normal radial, normal y)
// points, bottom to top.
struct ProfilePoint {
  float r, y, nr, ny;
};
// The profile must not be empty and segments must be at least 1. The first column is repeated at
// the end, so 24 segments make 25 columns: the two share a position but need u = 0 and u = 1.
void revolve(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
  const auto base = static_cast<std::uint32_t>(b.m.vertexCount());
  const auto columns = static_cast<std::uint32_t>(segments + 1);
  // The floor keeps a flat profile from dividing by zero.
  const float bottom = profile.front().y, height = std::max(profile.back().y - bottom, 1e-6f);
  // v runs the profile's height in units of the unit shape's: the axes weigh it so.
  const Axes axes{kPi, 0, 0, 0, height, 0};
  for (const ProfilePoint& p : profile) {
    for (int s = 0; s <= segments; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(segments);
      const float a = 2 * kPi * t;
      // The minus sign runs the angle towards -Z, so that u crossed with v points outwards and the
      // quads below face out.
      const float cx = std::cos(a), sz = -std::sin(a);
      b.vertex(p.r * cx, p.y, p.r * sz, p.nr * cx, p.ny, p.nr * sz, {t, (p.y - bottom) / height}, axes);
    }
  }
  for (std::uint32_t row = 0; row + 1 < profile.size(); ++row)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      // With base 0, 25 columns, row 1 and s = 2, the corners are 27 and 28, with 52 and 53 above
      // them.
      const std::uint32_t i0 = base + row * columns + s, i1 = i0 + 1;
      const std::uint32_t j0 = i0 + columns, j1 = j0 + 1;
      b.quad(i0, i1, j1, j0);
    }
}

// The sign of ny picks the winding, so the front follows the normal. The rim has vertices of its
// own because its normals differ from the side's.
void disc(Builder& b, float y, float ny, int segments) {
  constexpr Axes flat{1, 0, 0, 0, 0, 1};
  const std::uint32_t centre = b.vertex(0, y, 0, 0, ny, 0, {0.5f, 0.5f}, flat);
  const auto first = static_cast<std::uint32_t>(b.m.vertexCount());
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    const float x = 0.5f * std::cos(a), z = -0.5f * std::sin(a);
    b.vertex(x, y, z, 0, ny, 0, {x + 0.5f, z + 0.5f}, flat);
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
    if (ny > 0)
      b.tri(centre, first + s, first + s + 1);
    else
      b.tri(centre, first + s + 1, first + s);
  }
}

// Appends rings + 1 points, from pole to equator for the bottom half and equator to pole for the
// top, which keeps the profile rising.
void hemisphere(std::vector<ProfilePoint>& profile, float centreY, bool top, int rings) {
  for (int i = 0; i <= rings; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rings);
    const float phi = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;  // bottom to top
    const float nr = std::cos(phi), ny = std::sin(phi);
    profile.push_back({0.5f * nr, centreY + 0.5f * ny, nr, ny});
  }
}

}  // namespace

MeshData boxMesh() {
  Builder b;
  // Each face: normal, then two axes spanning it (u x v = normal).
  const float faces[6][9] = {{1, 0, 0, 0, 0, -1, 0, 1, 0}, {-1, 0, 0, 0, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 0, 0, 0, -1},
                             {0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 1, 1, 0, 0, 0, 1, 0},  {0, 0, -1, -1, 0, 0, 0, 1, 0}};
  for (const auto& f : faces) {
    std::uint32_t idx[4];
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The axes serve to measure lengths, so signs are dropped: the +X face's u axis (0, 0, -1)
    // becomes (0, 0, 1).
    const Axes axes{std::fabs(f[3]), std::fabs(f[4]), std::fabs(f[5]),
                    std::fabs(f[6]), std::fabs(f[7]), std::fabs(f[8])};
    for (int c = 0; c < 4; ++c) {
      const float u = corners[c][0] * 0.5f, v = corners[c][1] * 0.5f;
      // Half the normal reaches the face, then u and v move to the corner: the first on +X is
      // (0.5, -0.5, 0.5). Faces share no vertices, since their normals differ.
      idx[c] = b.vertex(f[0] * 0.5f + f[3] * u + f[6] * v, f[1] * 0.5f + f[4] * u + f[7] * v,
                        f[2] * 0.5f + f[5] * u + f[8] * v, f[0], f[1], f[2], {u + 0.5f, v + 0.5f}, axes);
    }
    b.quad(idx[0], idx[1], idx[2], idx[3]);
  }
  return b.m;
}

// Rows are evenly spaced by angle, but v follows height: y = -0.25 gives v = 0.25.
MeshData sphereMesh(int segments, int rings) {
  Builder b;
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= rings; ++i) {
    const float phi = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
  }
  revolve(b, profile, segments);
  return b.m;
}

MeshData cylinderMesh(int segments) {
  Builder b;
  revolve(b, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, segments);
  disc(b, 0.5f, 1, segments);
  disc(b, -0.5f, -1, segments);
  return b.m;
}

// No side is added: the quads between the two equator rows form it. Height 2 puts the cap centres
// at -0.5 and 0.5 and the tips at -1 and 1. Heights below 1 count as 1, a sphere.
MeshData capsuleMesh(float height, int segments, int ringsPerCap) {
  Builder b;
  const float half = std::max(height, 1.0f) / 2 - 0.5f;  // centre of each cap
  std::vector<ProfilePoint> profile;
  hemisphere(profile, -half, false, ringsPerCap);
  hemisphere(profile, half, true, ringsPerCap);
  revolve(b, profile, segments);
  return b.m;
}

// The two sides need separate vertices for their opposite normals, and the back reverses the
// corner order to face -Z.
MeshData quadMesh() {
  Builder b;
  for (float side : {1.0f, -1.0f}) {
    constexpr Axes flat{1, 0, 0, 0, 1, 0};
    const std::uint32_t a = b.vertex(-0.5f, -0.5f, 0, 0, 0, side, {0, 0}, flat);
    const std::uint32_t c = b.vertex(0.5f, -0.5f, 0, 0, 0, side, {1, 0}, flat);
    const std::uint32_t d = b.vertex(0.5f, 0.5f, 0, 0, 0, side, {1, 1}, flat);
    const std::uint32_t e = b.vertex(-0.5f, 0.5f, 0, 0, 0, side, {0, 1}, flat);
    if (side > 0)
      b.quad(a, c, d, e);
    else
      b.quad(a, e, d, c);
  }
  return b.m;
}

}  // namespace sp
