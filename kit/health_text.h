#pragma once
// The player's hit points on the HUD: the Text on its own object shows them, rounded
// up, from the frame after they change.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui/widgets.h"

namespace sp::kit {

class Player;

class HealthText : public Component {
 protected:
  void update() override;

 private:
  Ref<Player> player_;
  int shown_ = -1;
};

}  // namespace sp::kit
