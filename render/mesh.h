#pragma once
// The simple shapes as triangle meshes, centred on the origin, one unit across
// (a Visual's size scales them). GL-free. Counter-clockwise front faces.
#include <cstdint>
#include <vector>

namespace sp {

struct MeshData {
  std::vector<float> vertices;  // position xyz, normal xyz per vertex
  std::vector<std::uint32_t> indices;
  static constexpr int kFloatsPerVertex = 6;
  std::size_t vertexCount() const { return vertices.size() / kFloatsPerVertex; }
};

MeshData boxMesh();
MeshData sphereMesh(int segments = 24, int rings = 16);
MeshData cylinderMesh(int segments = 24);
// A capsule one unit across and `height` units tall (height >= 1: hemispheres included).
MeshData capsuleMesh(float height, int segments = 24, int ringsPerCap = 8);
// A unit square in the XY plane, facing +Z and -Z (both sides drawn).
MeshData quadMesh();

}  // namespace sp
