#pragma once
// The player's weapons: slot 0 is unarmed, slot i holds the weapon with index i - 1.
// Switching is a timed sequence (put away, draw); grenades are a list of grenade
// weapons, one of them current.
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "kit/grenade.h"
#include "kit/weapon.h"

namespace sp::kit {

class Player;

class PlayerWeapons : public Component {
 public:
  float putAwayTime = 0.2f;
  float drawTime = 0.35f;
  // The player's own switches (keys, touch, the bot) reach only weapons whose ownership
  // key holds 1 in the store; the unarmed slot is always there.
  bool onlyOwnedWeapons = false;
  // Set by the game as the rig is created (RigStart): the slot in hand when it wakes,
  // and the auto-shoot flag each weapon takes when it starts.
  int startSlot = 1;
  bool autoShootAtStart = false;
  // Slot objects, index = slot; the template fills them.
  std::vector<Ref<Object>> weaponSlots;
  std::vector<Ref<GrenadeWeapon>> grenadeWeapons;
  int currentGrenade = 0;

  int slotCount() const { return static_cast<int>(weaponSlots.size()); }
  int currentWeapon() const { return current_; }
  // The slot being switched to while a switch runs, else the current one.
  int targetWeapon() const { return target_; }
  bool switching() const;
  WeaponBehaviour* currentBehaviour() const;
  WeaponBehaviour* behaviourInSlot(int slot) const;
  // Whether the player's own switch may reach `slot` (see onlyOwnedWeapons).
  bool mayUse(int slot) const;
  // After the slot in hand (or being drawn), the next one with a weapon the player may use; -1 for none.
  int nextUsableSlot() const;

  // Puts the current weapon away and draws the one in `slot`. `offhandThrow`: the
  // weapon goes away at once (a grenade thrown off hand); `returnFromThrow`: the new
  // one is ready at once (back from such a throw). A slot the rig does not have falls
  // back to slot 1, with an error in the log. A later switch supersedes this one.
  Sequence selectWeapon(int slot, bool offhandThrow, bool returnFromThrow);

  // The current grenade weapon and its ammunition count.
  GrenadeWeapon* grenade() const;
  int grenadeCount() const;
  void setGrenadeCount(int count);
  void addGrenades(int amount);  // stops at the count's limits
  bool throwGrenade();

 protected:
  void awake() override;
  void update() override;

 private:
  int checkedSlot(int slot, const char* what);
  void show(int slot);

  Ref<Player> player_;
  int current_ = -1;
  int target_ = -1;
  unsigned switchSerial_ = 0;
  double switchDoneAt_ = 0;
};

}  // namespace sp::kit
