/*
 * One fixed table gives each action its name, store key and default key, and the lookups, loading
 * and saving all work from it. Loading starts from the defaults and lays the stored keys over
 * them; saving writes a key for every action.
 */
#include "engine/bindings.h"

#include <string>

#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {

const std::array<ActionInfo, kActionCount>& allActions() {
  // Rows must stand in the enum's order, as actionInfo() indexes by value: Fire is 5 and reads the
  // sixth row. A forgotten row still compiles and leaves an empty one at the end.
  static const std::array<ActionInfo, kActionCount> t{{
      {Action::Forward, "Forward", "Bind.Forward", KeyCode::W},
      {Action::Back, "Back", "Bind.Back", KeyCode::S},
      {Action::Left, "Left", "Bind.Left", KeyCode::A},
      {Action::Right, "Right", "Bind.Right", KeyCode::D},
      {Action::Jump, "Jump", "Bind.Jump", KeyCode::Space},
      {Action::Fire, "Fire", "Bind.Fire", KeyCode::Mouse0},
      {Action::Reload, "Reload", "Bind.Reload", KeyCode::R},
      {Action::Grenade, "Grenade", "Bind.Grenade", KeyCode::G},
      {Action::NextWeapon, "NextWeapon", "Bind.NextWeapon", KeyCode::Q},
      {Action::Pause, "Pause", "Bind.Pause", KeyCode::P},
      {Action::Slot0, "Slot0", "Bind.Slot0", KeyCode::Alpha0},
      {Action::Slot1, "Slot1", "Bind.Slot1", KeyCode::Alpha1},
      {Action::Slot2, "Slot2", "Bind.Slot2", KeyCode::Alpha2},
      {Action::Slot3, "Slot3", "Bind.Slot3", KeyCode::Alpha3},
      {Action::Slot4, "Slot4", "Bind.Slot4", KeyCode::Alpha4},
      {Action::Slot5, "Slot5", "Bind.Slot5", KeyCode::Alpha5},
      {Action::Slot6, "Slot6", "Bind.Slot6", KeyCode::Alpha6},
      {Action::Slot7, "Slot7", "Bind.Slot7", KeyCode::Alpha7},
      {Action::Slot8, "Slot8", "Bind.Slot8", KeyCode::Alpha8},
      {Action::Slot9, "Slot9", "Bind.Slot9", KeyCode::Alpha9},
  }};
  return t;
}

const ActionInfo& actionInfo(Action action) {
  const auto i = static_cast<std::size_t>(action);
  // Count or anything beyond it gives the row of Forward instead of reading past the table.
  return allActions()[i < kActionCount ? i : 0];
}

std::optional<Action> actionByName(std::string_view name) {
  for (const auto& a : allActions())
    if (a.name == name) return a.action;
  return std::nullopt;
}

std::optional<KeyCode> keyByName(std::string_view name) {
  for (KeyCode k : allKeyCodes())
    if (keyName(k) == name) return k;
  return std::nullopt;
}

void Bindings::reset() {
  for (const auto& a : allActions()) keys_[index(a.action)] = a.defaultKey;
}

KeyCode Bindings::rebound(KeyCode defaultKey) const {
  // With Jump moved from Space to R, Space gives R. The defaults all differ, so at most one row
  // matches.
  for (const auto& a : allActions())
    if (a.defaultKey == defaultKey) return key(a.action);
  return defaultKey;
}

void Bindings::load(const Prefs& prefs, Log& log) {
  // Entries skipped or refused below rely on this for their defaults, whatever was bound before.
  reset();
  for (const auto& a : allActions()) {
    if (!prefs.hasKey(a.storeKey)) continue;
    const std::int32_t code = prefs.getInt(a.storeKey);
    bool known = false;
    for (KeyCode k : allKeyCodes()) known = known || static_cast<std::int32_t>(k) == code;
    if (known) {
      set(a.action, static_cast<KeyCode>(code));
    } else {
      log.warning("Setting " + std::string(a.storeKey) + " = " + std::to_string(code) + " names no key; using " +
                  std::string(keyName(a.defaultKey)));
    }
  }
}

void Bindings::save(Prefs& prefs) const {
  // Defaults are written too, so a default changed later does not replace a saved one.
  for (const auto& a : allActions()) prefs.setInt(a.storeKey, static_cast<std::int32_t>(key(a.action)));
}

}  // namespace sp
