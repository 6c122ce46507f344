#pragma once
// Writes every key held this frame to the debug log.
#include "engine/component.h"

namespace sp {

class KeyDetection : public Component {
 protected:
  void update() override;
};

}  // namespace sp
