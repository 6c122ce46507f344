#pragma once
// What a renderer needs to draw an object: a simple shape, its size and its colour or
// picture. The renderer reads these; nothing in the game depends on them.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/math.h"

namespace sp {

class Object;

enum class Shape { Box, Sphere, Capsule, Cylinder, Quad };

// What a surface is made of: the renderer gives each its own generated texture, tinted by
// the Visual's colour. Plain is an untextured face (UI props, flashes).
enum class Material { Plain, Concrete, Brick, Plaster, Sand, Asphalt, Wood, Metal, Crate, Barrel, Fabric, Grass };

inline constexpr std::array<std::string_view, 12> kMaterialNames{
    "plain", "concrete", "brick", "plaster", "sand", "asphalt", "wood", "metal", "crate", "barrel", "fabric", "grass"};

inline std::string_view materialName(Material m) {
  return kMaterialNames.at(static_cast<std::size_t>(m));
}
inline std::optional<Material> materialFromName(std::string_view name) {
  for (std::size_t i = 0; i < kMaterialNames.size(); ++i)
    if (kMaterialNames[i] == name) return static_cast<Material>(i);
  return std::nullopt;
}

class Visual : public Component {
 public:
  Shape shape = Shape::Box;
  Vec3 size{1, 1, 1};  // full extents in the object's space
  Vec3 offset{0, 0, 0};
  Color color = kWhite;
  Material material = Material::Plain;
  std::string picture;    // optional texture name
  bool emissive = false;  // drawn unlit (flashes, screens, lamps)
  // Never moves once its scene is built (the map's boxes): the renderer may draw its
  // shadow once and keep it.
  bool stationary = false;
};

// A drawn-only part of a model: a child of `parent` at `at` (in the parent's space) that
// carries nothing but its look, so shots and bodies pass through it.
Visual& addPart(Object& parent, std::string name, Shape shape, Vec3 at, Vec3 size, Color color,
                Material material = Material::Plain);

// A text in the 3D world (a bomb's timer display).
class Text3D : public Component {
 public:
  std::string text;
  Color color = kWhite;
  float characterSize = 0.1f;
};

}  // namespace sp
