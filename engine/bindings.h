#pragma once
// The player's actions and the key each is bound to. The game reads actions, never
// fixed keys; the store keeps one key per action ("Bind.Fire" = the key's code), and a
// value that names no key falls back to the action's default with a warning.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/input.h"

namespace sp {

class Prefs;
class Log;

enum class Action : std::uint8_t {
  Forward,
  Back,
  Left,
  Right,
  Jump,
  Fire,
  Reload,
  Grenade,
  NextWeapon,
  Pause,
  Slot0,
  Slot1,
  Slot2,
  Slot3,
  Slot4,
  Slot5,
  Slot6,
  Slot7,
  Slot8,
  Slot9,
  Count
};

inline constexpr std::size_t kActionCount = static_cast<std::size_t>(Action::Count);

struct ActionInfo {
  Action action;
  std::string_view name;      // "Fire"
  std::string_view storeKey;  // "Bind.Fire"
  KeyCode defaultKey;
};

// Every action in order.
const std::array<ActionInfo, kActionCount>& allActions();
const ActionInfo& actionInfo(Action action);
std::optional<Action> actionByName(std::string_view name);
std::optional<KeyCode> keyByName(std::string_view name);

class Bindings {
 public:
  Bindings() { reset(); }
  KeyCode key(Action action) const { return keys_[index(action)]; }
  void set(Action action, KeyCode key) { keys_[index(action)] = key; }
  void reset();
  // The action whose default key this is, pressed by a source that knows only the
  // defaults (the touch controls): the key the action is bound to now. Other keys as given.
  KeyCode rebound(KeyCode defaultKey) const;

  // From the store; a missing key is the default, a damaged one too, with a warning.
  void load(const Prefs& prefs, Log& log);
  void save(Prefs& prefs) const;

  // The interface is waiting for the key to bind to this action: whatever the player
  // presses goes to it, so neither the back key nor the pause key does what it does.
  std::optional<Action> awaiting() const { return awaiting_; }
  void await(std::optional<Action> action) { awaiting_ = action; }

 private:
  static std::size_t index(Action a) {
    const auto i = static_cast<std::size_t>(a);
    return i < kActionCount ? i : 0;
  }
  std::array<KeyCode, kActionCount> keys_{};
  std::optional<Action> awaiting_;
};

// The action as the player pressed it this frame, through the bindings.
inline bool actionHeld(const Input& input, const Bindings& b, Action a) {
  return input.getKey(b.key(a));
}
inline bool actionDown(const Input& input, const Bindings& b, Action a) {
  return input.getKeyDown(b.key(a));
}

}  // namespace sp
