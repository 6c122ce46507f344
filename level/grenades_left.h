#pragma once
// The grenade counter that carries the stock: it loads PlayerGrenades into the kit
// when the level starts and writes every change of the kit's count back at once.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui/widgets.h"
#include "kit/player_weapons.h"

namespace sp {

class GrenadesLeft : public Component {
 private:
  Ref<Text> t_Text;
  Ref<kit::PlayerWeapons> PlayerWeaponsComponent;
  int oldAmmo = 0;
  int newAmmo = 0;

 protected:
  void start() override;
  void update() override;

 private:
  void UpdateText();
};

}  // namespace sp
