#pragma once
// A display-only grenade counter: shows the kit's count, never writes the stock.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui/widgets.h"
#include "kit/player_weapons.h"

namespace sp {

class GrenadesText : public Component {
 private:
  Ref<kit::PlayerWeapons> PlayerWeaponsComponent;
  int oldAmmo = 0;
  int currentAmmo = 0;
  Ref<Text> textComponent;

 protected:
  void start() override;
  void update() override;

 private:
  void UpdateText();
  int count() const;
};

}  // namespace sp
