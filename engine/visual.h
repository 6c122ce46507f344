#pragma once
// What a renderer needs to draw an object: a simple shape, its size and its colour or
// picture. The renderer reads these; nothing in the game depends on them.
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace sp {

enum class Shape { Box, Sphere, Capsule, Cylinder, Quad };

class Visual : public Component {
 public:
  Shape shape = Shape::Box;
  Vec3 size{1, 1, 1};  // full extents in the object's space
  Vec3 offset{0, 0, 0};
  Color color = kWhite;
  std::string picture;    // optional texture name
  bool emissive = false;  // drawn unlit (flashes, screens, lamps)
};

// A text in the 3D world (a bomb's timer display).
class Text3D : public Component {
 public:
  std::string text;
  Color color = kWhite;
  float characterSize = 0.1f;
};

}  // namespace sp
