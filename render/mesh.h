#pragma once
// The simple shapes as triangle meshes, centred on the origin, one unit across
// (a Visual's size scales them). GL-free. Counter-clockwise front faces.
#include <cstdint>
#include <vector>

namespace sp {

// Each vertex also carries a texture coordinate across its face (0 to 1) and the unit
// shape's axes that the coordinate's u and v run along, weighted so that a dot product
// with the shape's size gives the metres one unit of u or v spans.
struct MeshData {
  std::vector<float> vertices;  // position xyz, normal xyz, uv, u's axes xyz, v's axes xyz
  std::vector<std::uint32_t> indices;
  static constexpr int kFloatsPerVertex = 14;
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
