#pragma once
// Pictures are names: without image files each name maps to a fixed procedural look.
// A few names are recognised by prefix (a padlock, a coin, a crosshair, a disc, a
// vignette: clear in the middle, shading towards the edges); any
// other name gets a colour hashed from it, drawn with a soft gradient and a border,
// so two pictures are told apart and the same name always looks the same.
#include <cstdint>
#include <string_view>

#include "engine/math.h"

namespace sp {

enum class PictureKind { Plain, Hashed, Lock, Coin, Crosshair, Disc, Vignette };

struct PictureLook {
  PictureKind kind = PictureKind::Plain;
  Color top = kWhite;  // multiplied by the widget's colour
  Color bottom = kWhite;
};

PictureLook pictureLook(std::string_view name);

// FNV-1a: the same on every machine and every run.
std::uint32_t nameHash(std::string_view name);
Color hashedColor(std::string_view name);

}  // namespace sp
