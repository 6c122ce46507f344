#pragma once
// What the minimap shows of an object: a marker at its position while `active` is set.
// The minimap renderer reads it; the game only switches it off (a defused bomb).
#include "engine/component.h"

namespace sp {

class MinimapMarker : public Component {
 public:
  bool active = true;
};

}  // namespace sp
