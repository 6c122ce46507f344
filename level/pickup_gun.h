#pragma once
// A weapon pickup: when the player walks in, the kit's pickup component on the same
// object is asked to collect its item.
#include "engine/component.h"

namespace sp {

class PickupGun : public Component {
 protected:
  void onTriggerEnter(Collider& other) override;
};

}  // namespace sp
