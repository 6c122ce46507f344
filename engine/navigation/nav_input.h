#pragma once
// What a navigation mesh is made from: the level's solid boxes and the agent's
// settings. Both are hashed into a baked mesh's file, so that a change to either
// shows the bake as stale. World convention: metres, Y up.
#include <cstdint>
#include <glm/vec3.hpp>
#include <span>

namespace sp {

// A solid box of level geometry (floor, wall, building, cover). The rotation is
// about +Y only, right-handed, as glm::angleAxis(yawRadians, {0, 1, 0}). Nothing
// inside a box is walkable; a large enough top is, even where no path leads up.
struct NavBox {
  glm::vec3 center{0.0f};
  glm::vec3 halfExtents{0.5f};
  float yawRadians = 0.0f;
};

struct NavSettings {
  // The agent, in metres and degrees. Box tops are flat, so the slope limit only
  // matters once sloped geometry exists.
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlopeDeg = 45.0f;
  // Voxel size: horizontal, vertical.
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  // Walkable islands smaller than this are dropped (m²).
  float minRegionArea = 2.0f;
  // Regions smaller than this are merged into a neighbour when possible (m²).
  float mergeRegionArea = 8.0f;
  // Longest polygon border edge (m); 0 leaves edges unsplit.
  float maxEdgeLength = 12.0f;
  // How far a simplified border may stray from the voxel outline (in cells).
  float maxSimplificationError = 1.3f;
  // At most 6 (kNavMaxVertsPerPoly).
  int maxVertsPerPoly = 6;
  // Height-detail sampling distance (m; 0 disables) and its allowed error (m).
  float detailSampleDistance = 1.2f;
  float detailSampleMaxError = 0.1f;
};

// Stable across runs and machines: the exact bits of every value, in order.
std::uint64_t navGeometryHash(std::span<const NavBox> boxes);
std::uint64_t navSettingsHash(const NavSettings& settings);

}  // namespace sp
