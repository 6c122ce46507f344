/*
 * Keeps one weapon slot active at a time and runs the timed switch between slots, along with the
 * grenade count and throw. update turns the player's controls into a wanted slot, filters it by
 * ownership and starts selectWeapon, which waits, swaps the slots through show and waits again.
 * current_ is the slot shown, while target_ is where the latest switch is heading, so requests are
 * compared with target_. A serial number lets a newer switch stop an older one that is still
 * waiting.
 */
#include "kit/player_weapons.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/saturating.h"
#include "kit/player.h"

namespace sp::kit {

void PlayerWeapons::awake() {
  player_ = object().get<Player>();
  for (const Ref<Object>& slot : weaponSlots)
    if (Object* o = slot.get()) o->setActive(false);
  // show ignores the slot that is already current, so -1 makes the first call take effect even for
  // slot 0. With no slots at all, checkedSlot gives -1 and both indices stay there.
  current_ = -1;
  show(checkedSlot(startSlot, "starting weapon"));
  target_ = current_;
}

bool PlayerWeapons::mayUse(int slot) const {
  if (!onlyOwnedWeapons || slot == 0) return true;
  const WeaponBehaviour* w = behaviourInSlot(slot);
  // An empty key marks a weapon that needs no purchase. With ownership on, a slot without a
  // WeaponBehaviour is refused, apart from slot 0.
  return w && (w->stats.key.empty() || prefs().getInt(w->stats.key) == 1);
}

int PlayerWeapons::checkedSlot(int slot, const char* what) {
  if (slot >= 0 && slot < slotCount()) return slot;
  // Slot 1 when there is one, slot 0 when the rig has just that, and -1 when it has none, which
  // callers must handle.
  const int fallback = std::min(1, slotCount() - 1);
  log().error("PlayerWeapons on '" + object().path() + "': " + what + " slot " + std::to_string(slot) +
              " does not exist (slots 0 to " + std::to_string(slotCount() - 1) + "); using slot " +
              std::to_string(fallback));
  return fallback;
}

void PlayerWeapons::show(int slot) {
  if (slot == current_ || slot < 0 || slot >= slotCount()) return;
  if (current_ >= 0 && current_ < slotCount())
    if (Object* old = weaponSlots[static_cast<std::size_t>(current_)].get()) old->setActive(false);
  current_ = slot;
  if (Object* now = weaponSlots[static_cast<std::size_t>(slot)].get()) now->setActive(true);
}

bool PlayerWeapons::switching() const {
  return time().time() < switchDoneAt_;
}

WeaponBehaviour* PlayerWeapons::behaviourInSlot(int slot) const {
  if (slot < 0 || slot >= slotCount()) return nullptr;
  Object* o = weaponSlots[static_cast<std::size_t>(slot)].get();
  return o ? o->get<WeaponBehaviour>() : nullptr;
}

WeaponBehaviour* PlayerWeapons::currentBehaviour() const {
  return behaviourInSlot(current_);
}

Sequence PlayerWeapons::selectWeapon(int slot, bool offhandThrow, bool returnFromThrow) {
  slot = checkedSlot(slot, "selected");
  if (slot < 0) co_return;
  // Taken before the first wait, so an older sequence sees the change as soon as it resumes.
  const unsigned serial = ++switchSerial_;
  target_ = slot;
  const double putAway = offhandThrow ? 0.0 : putAwayTime;
  const double draw = returnFromThrow ? 0.0 : drawTime;
  // While a switch is running, choosing the slot still in hand goes on: the new serial has
  // cancelled the pending swap, and the weapon is held for a fresh put-away and draw.
  if (slot == current_ && !switching()) co_return;
  // The weapons tell the time themselves: if this sequence is cut short, the one in
  // hand is simply usable again once the switch would have ended.
  switchDoneAt_ = time().time() + putAway + draw;
  if (WeaponBehaviour* w = currentBehaviour()) w->holdUntil(switchDoneAt_);
  if (putAway > 0) {
    co_await wait(putAway);
    // A newer call now owns target_ and the timing; showing this slot would undo its choice.
    if (serial != switchSerial_) co_return;
  }
  show(slot);
  // The clock is read again because the wait may end late, on a frame. With 0.2 and 0.35 from t =
  // 10, a wait ending at 10.21 moves the end from 10.55 to 10.56.
  switchDoneAt_ = time().time() + draw;
  // This has to follow show, so that the hold reaches the weapon being drawn.
  if (WeaponBehaviour* w = currentBehaviour()) w->holdUntil(switchDoneAt_);
  if (draw > 0) co_await wait(draw);
}

GrenadeWeapon* PlayerWeapons::grenade() const {
  if (currentGrenade < 0 || currentGrenade >= static_cast<int>(grenadeWeapons.size())) return nullptr;
  return grenadeWeapons[static_cast<std::size_t>(currentGrenade)].get();
}

int PlayerWeapons::grenadeCount() const {
  const GrenadeWeapon* g = grenade();
  return g ? g->ammo : 0;
}

void PlayerWeapons::setGrenadeCount(int count) {
  if (GrenadeWeapon* g = grenade()) g->ammo = std::max(count, 0);
}

void PlayerWeapons::addGrenades(int amount) {
  // A negative amount takes grenades away and stops at zero: 3 and -5 give -2, which
  // setGrenadeCount stores as 0.
  setGrenadeCount(addSaturated(grenadeCount(), amount));
}

bool PlayerWeapons::throwGrenade() {
  GrenadeWeapon* g = grenade();
  const Player* p = player_.get();
  if (!g || (p && p->dead())) return false;
  return g->throwGrenade();
}

int PlayerWeapons::nextUsableSlot() const {
  const int n = slotCount();
  for (int step = 1; step < n; ++step) {
    // Counting from target_ lets quick presses move on during a switch. With 4 slots and target 3,
    // it tries 0, 1 and 2, and not 3 itself.
    const int slot = (target_ + step) % n;
    if (slot >= 0 && weaponSlots[static_cast<std::size_t>(slot)].get() && mayUse(slot)) return slot;
  }
  return -1;
}

void PlayerWeapons::update() {
  if (!(time().deltaTime() > 0)) return;
  Player* p = player_.get();
  if (!p || p->dead()) return;
  const Controls& c = p->controls;
  int wanted = c.selectSlot;
  if (c.nextWeapon && wanted < 0) wanted = nextUsableSlot();
  // A directly chosen slot wins over the next-weapon control. Comparing with target_ keeps a held
  // key from restarting the switch, and an out-of-range slot is dropped here without reaching
  // checkedSlot's fallback.
  if (wanted >= 0 && wanted < slotCount() && wanted != target_ && mayUse(wanted))
    startSequence(selectWeapon(wanted, false, false), "select weapon");
  if (c.throwGrenade) throwGrenade();
}

}  // namespace sp::kit
