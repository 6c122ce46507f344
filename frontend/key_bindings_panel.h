#pragma once
// The screen that rebinds the player's keys: one button per action showing its key.
// Pressing one waits for the next key (Escape cancels); the key is stored at once under
// the action's Bind key. A key another action uses is swapped: that action takes the
// old key of this one, so every action keeps a key of its own, and the line under the
// buttons says what moved. Reset puts every action back on its default key.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/bindings.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/widgets.h"

namespace sp {

class KeyBindingsPanel : public Component {
 public:
  // The key button of each action, in the order of allActions().
  std::array<Ref<Button>, kActionCount> keyButtons;
  Ref<Text> message;
  // The screen it was opened from, shown again by Back.
  Ref<Object> returnTo;

  // The texts, filled by the scene builder. Lines may hold {action}, {key}, {other} and
  // {old}; a key without a name of its own shows as its letter, digit or F-key.
  std::array<std::string, kActionCount> actionNames;
  std::vector<std::pair<KeyCode, std::string>> keyNames;
  std::string waitingCaption;  // on the button of the action waiting for its key
  std::string waitingText;     // {action}
  std::string boundText;       // {action} {key}
  std::string swappedText;     // {key} {other} {old}
  std::string cancelledText;   // nothing changed
  std::string resetText;

  // Shows this screen in place of the one it returns to.
  void Open();
  // The action's button: waits for its key (pressed again, or another's, it waits for that one).
  void Rebind(int action);
  void ResetBindings();
  // Back to the screen it was opened from; a key still awaited is not bound.
  void Back();

  std::string keyLabel(KeyCode key) const;
  // Shows every action's key.
  void refresh();

 protected:
  void update() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void bind(Action action, KeyCode key);
  void cancel();
  void say(std::string line);

  std::optional<Action> awaiting_;
  std::int64_t armedFrame_ = -1;
};

}  // namespace sp
