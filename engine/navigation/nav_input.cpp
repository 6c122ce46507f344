/*
 * Reduces the level's boxes and the agent's settings to two separate 64-bit fingerprints, by
 * feeding each value as a 32-bit word, in a fixed order, through a running hash.
 */
#include "engine/navigation/nav_input.h"

#include <bit>

namespace sp {
namespace {

// FNV-1a, fed whole 32-bit words in little-endian byte order.
class Hasher {
 public:
  void add(std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      hash_ ^= (word >> (8 * i)) & 0xffu;
      hash_ *= 0x100000001b3ull;
    }
  }
  // -0 and 0 build the same mesh; every NaN is one value.
  void add(float v) {
    // -0 compares equal to 0, so this assignment clears its sign bit; other values pass through
    // unchanged.
    if (v == 0.0f) v = 0.0f;
    add(v != v ? 0x7fc00000u : std::bit_cast<std::uint32_t>(v));
  }
  void add(glm::vec3 v) { add(v.x), add(v.y), add(v.z); }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::uint64_t navGeometryHash(std::span<const NavBox> boxes) {
  Hasher h;
  h.add(static_cast<std::uint32_t>(boxes.size()));
  for (const NavBox& b : boxes) {
    h.add(b.center);
    h.add(b.halfExtents);
    h.add(b.yawRadians);
  }
  return h.value();
}

std::uint64_t navSettingsHash(const NavSettings& s) {
  Hasher h;
  // The hash depends on the order, so moving, adding or dropping a field here changes it even for
  // unchanged settings.
  for (const float v :
       {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlopeDeg, s.cellSize, s.cellHeight, s.minRegionArea,
        s.mergeRegionArea, s.maxEdgeLength, s.maxSimplificationError, s.detailSampleDistance, s.detailSampleMaxError})
    h.add(v);
  h.add(static_cast<std::uint32_t>(s.maxVertsPerPoly));
  return h.value();
}

}  // namespace sp
