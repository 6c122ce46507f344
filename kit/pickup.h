#pragma once
// Items lying in the level. The level's trigger sends "PickUpItem" to the item's
// object when the player touches it; the item then gives itself to the player.
#include <string_view>

#include "engine/audio.h"
#include "engine/component.h"

namespace sp::kit {

class ItemPickup : public Component {
 public:
  static constexpr std::string_view kMessage = "PickUpItem";
  enum class Kind { Grenades, Ammo };

  Kind kind = Kind::Grenades;
  int amount = 3;
  int weaponIndex = -1;  // Ammo: the weapon that gets it (the one in hand when the player
                         // may not draw it); -1 for the one in hand
  Clip pickupSound;      // played on the player's audio source
  bool removeOnPickup = true;

  // Gives the item to the player; false when there is no player to take it, or it
  // is rounds that no weapon at hand has room for (it stays).
  bool collect();
  bool collected() const { return collected_; }

 protected:
  bool onMessage(std::string_view message) override;

 private:
  bool collected_ = false;
};

}  // namespace sp::kit
