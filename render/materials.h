#pragma once
// The surfaces' textures, made by our own code when the renderer starts: noise and
// patterns, one square RGBA picture per Material that tiles seamlessly. They are near
// grey with a mean lightness of kMaterialMean, so a Visual's colour, which tints them,
// stays the surface's average colour. GL-free: tests read them headless.
#include <cstdint>
#include <vector>

#include "engine/visual.h"

namespace sp {

inline constexpr int kMaterialCount = 12;
inline constexpr float kMaterialMean = 0.8f;

// How a material's texture lies on a shape.
enum class MaterialMapping {
  Metres,  // box-projected in the object's own metres, one tile every `tileMetres`
  Face,    // each face of a box shows the whole texture once (a crate's planks and frame)
  Around,  // round the object's Y axis, the whole height once (a barrel's hoops)
};

struct MaterialLook {
  MaterialMapping mapping = MaterialMapping::Metres;
  float tileMetres = 1;  // Metres: the size of one tile; Around: times round the object
};

MaterialLook materialLook(Material m);

// `size` x `size` RGBA texels, rows from v = 0. Plain is white. The same every time.
std::vector<std::uint8_t> materialTexture(Material m, int size);

// A grey noise that tiles, for the sky's clouds: one byte a texel.
std::vector<std::uint8_t> cloudNoise(int size);

// The interface's vignette: clear in the middle, deepening towards the edges, most in the
// corners. One byte (its cover) a texel.
std::vector<std::uint8_t> vignetteMask(int size);

}  // namespace sp
