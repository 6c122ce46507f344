/*
 * Runs the rebinding screen around one optional awaited action: Rebind sets it, update passes the
 * next pressed key to bind or cancel, and Back, ResetBindings or disabling the panel drops it.
 * Each change of the awaited action is also passed to the engine's Bindings through await, so the
 * two must be kept in step. Captions are recomputed from the bindings on every update, so a change
 * made elsewhere shows up too.
 */
#include "frontend/key_bindings_panel.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {

namespace {

// The search resumes after the inserted value, so a value that itself contains the field cannot
// make the loop run forever.
void replaceAll(std::string& s, std::string_view field, std::string_view value) {
  for (std::size_t at = s.find(field); at != std::string::npos; at = s.find(field, at + value.size()))
    s.replace(at, field.size(), value);
}

constexpr Color kWaiting = Color::rgba8(240, 170, 30);
constexpr Color kIdle = Color::rgba8(18, 24, 33, 230);

void store(Prefs& prefs, Action action, KeyCode key) {
  prefs.setInt(actionInfo(action).storeKey, static_cast<std::int32_t>(key));
}

}  // namespace

// The first matching entry in keyNames wins over the built-in name.
std::string KeyBindingsPanel::keyLabel(KeyCode key) const {
  for (const auto& [k, name] : keyNames)
    if (k == key) return name;
  const std::string_view name = keyName(key);
  // A name such as Alpha7 loses its five-letter prefix and shows as 7.
  if (name.starts_with("Alpha")) return std::string(name.substr(5));
  return std::string(name);
}

void KeyBindingsPanel::Rebind(int action) {
  if (action < 0 || action >= static_cast<int>(kActionCount)) return;
  awaiting_ = static_cast<Action>(action);
  engine().bindings().await(awaiting_);
  // The press that chose the action is not the key: only a later frame's counts.
  armedFrame_ = time().frameCount();
  std::string line = waitingText;
  replaceAll(line, "{action}", actionNames[static_cast<std::size_t>(action)]);
  say(std::move(line));
  refresh();
}

void KeyBindingsPanel::ResetBindings() {
  awaiting_.reset();
  engine().bindings().await(std::nullopt);
  engine().bindings().reset();
  engine().bindings().save(prefs());
  log().info("Keys: every action back on its default key");
  say(resetText);
  refresh();
}

void KeyBindingsPanel::Open() {
  if (Object* o = returnTo.get()) o->setActive(false);
  object().setActive(true);
}

void KeyBindingsPanel::Back() {
  awaiting_.reset();
  engine().bindings().await(std::nullopt);
  object().setActive(false);
  if (Object* o = returnTo.get()) o->setActive(true);
}

void KeyBindingsPanel::bind(Action action, KeyCode key) {
  Bindings& b = engine().bindings();
  const KeyCode old = b.key(action);
  const auto name = [&](Action a) { return actionNames[static_cast<std::size_t>(a)]; };
  std::string line = boundText;
  // Choosing the key the action already has stores nothing and still reports it as bound.
  if (key != old) {
    for (const ActionInfo& other : allActions()) {
      if (other.action == action || b.key(other.action) != key) continue;
      // With this action on E and another on R, choosing R moves the other to E. This works
      // because the old key was read before either binding changed.
      b.set(other.action, old);
      store(prefs(), other.action, old);
      line = swappedText;
      replaceAll(line, "{other}", name(other.action));
      replaceAll(line, "{old}", keyLabel(old));
      log().info("Keys: " + std::string(other.name) + " moved to " + std::string(keyName(old)));
    }
    b.set(action, key);
    store(prefs(), action, key);
    log().info("Keys: " + std::string(actionInfo(action).name) + " now on " + std::string(keyName(key)));
  }
  replaceAll(line, "{action}", name(action));
  replaceAll(line, "{key}", keyLabel(key));
  say(std::move(line));
}

void KeyBindingsPanel::cancel() {
  say(cancelledText);
}

void KeyBindingsPanel::say(std::string line) {
  if (Text* t = message.get()) t->text = std::move(line);
}

void KeyBindingsPanel::refresh() {
  const Bindings& b = engine().bindings();
  for (std::size_t i = 0; i < kActionCount; ++i) {
    Button* button = keyButtons[i].get();
    Text* caption = nullptr;
    if (button)
      if (Object* t = button->object().find("Text")) caption = t->get<Text>();
    if (!caption) continue;
    const Action a = allActions()[i].action;
    const bool waiting = awaiting_ == a;
    std::string want = waiting ? waitingCaption : keyLabel(b.key(a));
    // Written only on a difference, since this runs every frame.
    if (caption->text != want) caption->text = std::move(want);
    if (auto* image = button->object().get<Image>()) image->color = waiting ? kWaiting : kIdle;
  }
}

void KeyBindingsPanel::update() {
  if (awaiting_ && time().frameCount() != armedFrame_) {
    Input& in = engine().input();
    // When several keys go down in one frame, the first in allKeyCodes order is taken.
    for (KeyCode k : allKeyCodes()) {
      if (k == KeyCode::None || !in.getKeyDown(k)) continue;
      // Copied out first, because the reset on the next line empties the optional.
      const Action a = *awaiting_;
      awaiting_.reset();
      engine().bindings().await(std::nullopt);
      if (k == KeyCode::Escape)
        cancel();
      else
        bind(a, k);
      in.swallow(k);  // nothing after this screen takes it for itself
      break;
    }
  }
  refresh();
}

void KeyBindingsPanel::onEnable() {
  say({});
}

void KeyBindingsPanel::onDisable() {
  // Back and ResetBindings have already cleared the wait; this covers the panel being switched off
  // in some other way.
  if (!awaiting_) return;
  awaiting_.reset();
  engine().bindings().await(std::nullopt);
}

}  // namespace sp
