// The player's settings of look, view, graphics and touch controls, built alike in the
// main menu's settings panel and in a level's pause menu, and the key bindings screen.
#include <iterator>

#include "engine/bindings.h"
#include "frontend/key_bindings_panel.h"
#include "frontend/player_settings_panel.h"
#include "game/content_set.h"
#include "game/scenes/scene_builders.h"
#include "game/ui_builder.h"

namespace sp {

// The panel component goes on `parent` before any control is made, because the toggle, buttons and
// sliders all bind their callbacks to it. The widgets are made on that same `parent`, and the
// panel gets a Ref to each one it works with later. The caller gets the component back by
// reference.
PlayerSettingsPanel& buildPlayerSettings(Object& parent, const ContentSet& content,
                                         const PlayerSettingsLayout& layout) {
  // Captures `content` by reference, which is enough because it is called only while building,
  // never from a button's callback.
  auto T = [&](const char* key) { return content.text(key); };
  auto& panel = parent.add<PlayerSettingsPanel>();
  const Vec2 l = layout.left, r = layout.right;
  panel.invertYToggle = Ref<Toggle>(ui::toggle(parent, "invertYToggle", {l.x, l.y, 440, 50},
                                               T("player_settings.invert_y"), panel, &PlayerSettingsPanel::InvertY));
  ui::text(parent, "GraphicsLabel", {l.x, l.y + 60, 440, 36}, T("player_settings.graphics"), 26, kWhite,
           TextAlign::Left);
  const char* qualities[] = {"player_settings.low", "player_settings.medium", "player_settings.high"};
  // The index ties three things together: the label, the place in qualityButtons and the value
  // given to SetQuality, so 0 is low and 2 is high. A step of 150 with buttons 140 wide leaves
  // gaps of 10, and the last one ends at l.x + 440, flush with the toggle above.
  for (int i = 0; i < 3; ++i)
    panel.qualityButtons[static_cast<std::size_t>(i)] = Ref<Button>(ui::button(
        parent, "QualityButton" + std::to_string(i), {l.x + 150.0f * static_cast<float>(i), l.y + 102, 140, 48},
        T(qualities[i]), panel, [i](PlayerSettingsPanel& p) { p.SetQuality(i); }, ui::kPanelLight));
  struct Row {
    const char* name;
    const char* label;
    // A reference to the panel's own field, so the loop can fill that field even though the rows
    // are const.
    Ref<Slider>& slider;
    void (PlayerSettingsPanel::*onChange)(float);
    bool touch;
  };
  // The order here is also the order of valueTexts: 0 sensitivity, 1 field of view, 2 touch size,
  // 3 touch opacity. Moving a row moves its value text to another index.
  const Row rows[] = {
      {"sensitivitySlider", "player_settings.look_sensitivity", panel.sensitivitySlider,
       &PlayerSettingsPanel::SetSensitivity, false},
      {"fieldOfViewSlider", "player_settings.field_of_view", panel.fieldOfViewSlider,
       &PlayerSettingsPanel::SetFieldOfView, false},
      {"touchSizeSlider", "player_settings.touch_size", panel.touchSizeSlider, &PlayerSettingsPanel::SetTouchSize,
       true},
      {"touchOpacitySlider", "player_settings.touch_opacity", panel.touchAlphaSlider,
       &PlayerSettingsPanel::SetTouchAlpha, true},
  };
  panel.touchRowsFollowInput = layout.touchOnlyWhenShown;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // A row takes 78 units, the label's 36 and a slider from y + 42 to y + 78, so a step of 95
    // leaves 17 between rows.
    const float y = r.y + 95.0f * static_cast<float>(i);
    const std::string name = rows[i].name;
    Text& label = ui::text(parent, name + "Label", {r.x, y, 260, 36}, T(rows[i].label), 26, kWhite, TextAlign::Left);
    Text& value = ui::text(parent, name + "Value", {r.x + 260, y, 100, 36}, "", 26, ui::kAccent, TextAlign::Right);
    panel.valueTexts[i] = Ref<Text>(value);
    Slider& slider = ui::slider(parent, name, {r.x, y + 42, 360, 36}, panel, rows[i].onChange);
    rows[i].slider = Ref<Slider>(slider);
    // Label, value and slider are listed together so that a touch row can be shown or hidden
    // whole; the two touch rows give six entries.
    if (rows[i].touch)
      for (Object* o : {&label.object(), &value.object(), &slider.object()}) panel.touchRows.emplace_back(o);
  }
  return panel;
}

namespace {

// The text keys of the actions' names, in the order of allActions().
constexpr const char* kActionTexts[kActionCount] = {
    "bindings.forward", "bindings.back",   "bindings.left",    "bindings.right",       "bindings.jump",
    "bindings.fire",    "bindings.reload", "bindings.grenade", "bindings.next_weapon", "bindings.pause",
    "bindings.unarmed", "bindings.slot",   "bindings.slot",    "bindings.slot",        "bindings.slot",
    "bindings.slot",    "bindings.slot",   "bindings.slot",    "bindings.slot",        "bindings.slot",
};

// The keys whose names are words, and so are the player's language's.
constexpr std::pair<KeyCode, const char*> kKeyTexts[] = {
    {KeyCode::Space, "bindings.key_space"},
    {KeyCode::Mouse0, "bindings.key_mouse0"},
    {KeyCode::Mouse1, "bindings.key_mouse1"},
    {KeyCode::Mouse2, "bindings.key_mouse2"},
    {KeyCode::UpArrow, "bindings.key_up"},
    {KeyCode::DownArrow, "bindings.key_down"},
    {KeyCode::LeftArrow, "bindings.key_left"},
    {KeyCode::RightArrow, "bindings.key_right"},
    {KeyCode::LeftShift, "bindings.key_left_shift"},
    {KeyCode::RightShift, "bindings.key_right_shift"},
    {KeyCode::LeftControl, "bindings.key_left_control"},
    {KeyCode::RightControl, "bindings.key_right_control"},
    {KeyCode::LeftAlt, "bindings.key_left_alt"},
    {KeyCode::RightAlt, "bindings.key_right_alt"},
    {KeyCode::Return, "bindings.key_return"},
    {KeyCode::Tab, "bindings.key_tab"},
    {KeyCode::Backspace, "bindings.key_backspace"},
    {KeyCode::Delete, "bindings.key_delete"},
};

}  // namespace

// The KeyBindingsPanel sits on the new screen, but the button that opens it is made on
// `settingsPanel`, so it can be pressed while the screen is inactive.
void buildKeyBindings(Object& canvas, Object& settingsPanel, Rect opener, const ContentSet& content) {
  auto T = [&](const char* key) { return content.text(key); };
  Object& screen = ui::pin(ui::dialog(canvas, "KeysPanel", {140, 50, 1000, 620}), anchors::kCentre);
  auto& keys = screen.add<KeyBindingsPanel>();
  ui::text(screen, "Title", {20, 16, 960, 56}, T("bindings.title"), 40, ui::kAccent);
  for (std::size_t i = 0; i < kActionCount; ++i) {
    const ActionInfo& a = allActions()[i];
    std::string name = T(kActionTexts[i]);
    // Only the nine numbered slots take a digit. The subtraction needs allActions() to be in the
    // order of the Action values: with Slot0 at 10, entry 13 gives "3".
    if (a.action >= Action::Slot1 && a.action <= Action::Slot9) {
      const std::string digit = std::to_string(i - static_cast<std::size_t>(Action::Slot0));
      // A translation may put the digit where its grammar wants it: "Slot {}" becomes "Slot 3".
      // Without the placeholder the digit goes at the end after a space, so the nine slots still
      // get different names.
      const auto at = name.find("{}");
      if (at == std::string::npos)
        name.append(" ").append(digit);
      else
        name.replace(at, 2, digit);
    }
    keys.actionNames[i] = name;
    // Two columns of ten: moving first, then the weapon slots.
    const float x = i < 10 ? 40.0f : 520.0f;
    // Entry 9 is at 84 + 378 = 462 and ends at 500, just above the message line at 508; entry 10
    // starts again at 84 in the second column.
    const float y = 84.0f + 42.0f * static_cast<float>(i % 10);
    ui::text(screen, "KeyLabel" + std::string(a.name), {x, y, 270, 38}, name, 24, kWhite, TextAlign::Left);
    // Copied for the callback to capture by value, as the callback runs long after the loop's `i`
    // is gone.
    const int index = static_cast<int>(i);
    keys.keyButtons[i] = Ref<Button>(ui::button(
        screen, "KeyButton" + std::string(a.name), {x + 280, y, 160, 38}, "", keys,
        [index](KeyBindingsPanel& k) { k.Rebind(index); }, ui::kPanel));
  }
  for (const auto& [key, text] : kKeyTexts) keys.keyNames.emplace_back(key, T(text));
  keys.waitingCaption = T("bindings.waiting_caption");
  keys.waitingText = T("bindings.waiting");
  keys.boundText = T("bindings.bound");
  keys.swappedText = T("bindings.swapped");
  keys.cancelledText = T("bindings.cancelled");
  keys.resetText = T("bindings.reset_done");
  keys.message = Ref<Text>(ui::text(screen, "KeysMessage", {20, 508, 960, 40}, "", 24, ui::kAccent));
  ui::button(screen, "ResetBindingsButton", {260, 556, 220, 56}, T("bindings.reset"), keys,
             &KeyBindingsPanel::ResetBindings, ui::kBad);
  ui::button(screen, "CloseKeysButton", {520, 556, 220, 56}, T("bindings.close"), keys, &KeyBindingsPanel::Back,
             ui::kGood);
  keys.returnTo = Ref<Object>(settingsPanel);
  // Comes after the names, buttons and texts are filled in, since the key buttons were made with
  // empty captions. Only then is the screen switched off.
  keys.refresh();
  screen.setActive(false);
  ui::button(settingsPanel, "KeysButton", opener, T("bindings.open"), keys, &KeyBindingsPanel::Open, ui::kPanelLight);
}

}  // namespace sp
