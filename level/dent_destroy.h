#pragma once
// Keeps its object alive across scene loads. It does not look for an earlier copy:
// loading its scene twice leaves two.
#include "engine/component.h"

namespace sp {

class DentDestroy : public Component {
 protected:
  void awake() override;
};

}  // namespace sp
