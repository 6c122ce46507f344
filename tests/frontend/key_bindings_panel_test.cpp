// The key bindings screen: an action's button waits for the next key, which is bound
// and stored at once; Escape cancels; a key another action holds is swapped; reset and
// leaving the screen behave as the player expects.
#include "frontend/key_bindings_panel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "scene_kit.h"

namespace sp {
namespace {

using test::kStep;
using test::widget;

// Drives a hand-built key bindings screen with simulated key presses and compares the bindings,
// the stored values and the texts shown. Screen builds the scene through the engine's build list
// and enters it, so its panel reference is filled only by that load. The table test replays a list
// of Steps on a fresh Screen for each Case, then checks the actions named in its Bound rows. The
// other two tests look at the time while a key is awaited and at the switch between this screen
// and the settings.
struct Screen {
  Screen() {
    // The builder captures this and fills panel when the scene is loaded, so a Screen must stay
    // where it was constructed.
    engine.scenes().setBuildList({{"MainMenu", [this](Scene& s) {
                                     Object& settings = test::panel(s, "SettingsPanel", false);
                                     Object& o = test::panel(s, "KeysPanel", true);
                                     panel = o.add<KeyBindingsPanel>();
                                     panel->returnTo = settings;
                                     panel->message = widget<Text>(o, "KeysMessage");
                                     for (std::size_t i = 0; i < kActionCount; ++i) {
                                       Button& b = widget<Button>(o, "KeyButton" + std::to_string(i));
                                       // The child must be called "Text", since caption() finds it
                                       // by that name.
                                       widget<Text>(b.object(), "Text");
                                       panel->keyButtons[i] = b;
                                       panel->actionNames[i] = std::string(allActions()[i].name);
                                     }
                                     // Only Space gets a display name of its own; other keys fall
                                     // back to a name from elsewhere, such as "3" for Slot3.
                                     panel->keyNames = {{KeyCode::Space, "Space bar"}};
                                     panel->waitingCaption = "...";
                                     panel->waitingText = "key for {action}?";
                                     // Short patterns keep the expected messages easy to read:
                                     // binding Reload to T gives "Reload=T".
                                     panel->boundText = "{action}={key}";
                                     panel->swappedText = "{key} from {other}, who takes {old}";
                                     panel->cancelledText = "cancelled";
                                     panel->resetText = "reset";
                                   }}});
    test::enter(engine, "MainMenu");
  }
  // Press and release both come before the single frame, so the press has to count although the
  // key is already up when the frame runs.
  void tap(KeyCode k) {
    engine.input().setKey(k, true);
    engine.input().setKey(k, false);
    engine.frame(kStep);
  }
  std::string caption(Action a) const {
    const Button* b = panel->keyButtons[static_cast<std::size_t>(a)].get();
    return b ? b->object().find("Text")->get<Text>()->text : "";
  }
  // Asks hasKey first, so that an action that was never written stays distinct from one stored
  // with its default key.
  std::optional<int> stored(Action a) {
    const std::string_view key = actionInfo(a).storeKey;
    if (!engine.prefs().hasKey(key)) return std::nullopt;
    return engine.prefs().getInt(key);
  }
  Engine engine;
  Ref<KeyBindingsPanel> panel;
};

// One player action. The defaults fill the operands a kind does not use, so Reset and Back need
// only the kind.
struct Step {
  enum Kind { Rebind, Key, Reset, Back } kind;
  Action action = Action::Count;
  KeyCode key = KeyCode::None;
};
Step rebind(Action a) {
  return {Step::Rebind, a};
}
Step key(KeyCode k) {
  return {Step::Key, Action::Count, k};
}

TEST(KeyBindingsPanel, BindsTheNextKeyCancelsSwapsAndResets) {
  struct Bound {
    Action action;
    KeyCode key;
    std::optional<int> stored;  // nullopt: never written
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Bound> after;
    const char* message;
  };
  // Bindings are stored as the number of the key code, so expected values go through the same
  // cast.
  const auto code = [](KeyCode k) { return static_cast<int>(k); };
  // Expectations lean on the default keys. Fire starts on Mouse0 and Jump on Space, so giving
  // Space to Fire hands Mouse0 to Jump and stores both. An empty third value means nothing was
  // written, as when Jump is given its own key again. Reset writes defaults even for Slot9, which
  // its steps never touched.
  const Case cases[] = {
      {"bind", {rebind(Action::Reload), key(KeyCode::T)}, {{Action::Reload, KeyCode::T, code(KeyCode::T)}}, "Reload=T"},
      {"a named key",
       {rebind(Action::Fire), key(KeyCode::Space)},
       {{Action::Fire, KeyCode::Space, code(KeyCode::Space)}, {Action::Jump, KeyCode::Mouse0, code(KeyCode::Mouse0)}},
       "Space bar from Jump, who takes Mouse0"},
      {"Escape cancels",
       {rebind(Action::Reload), key(KeyCode::Escape)},
       {{Action::Reload, KeyCode::R, {}}},
       "cancelled"},
      {"a key in use swaps",
       {rebind(Action::Grenade), key(KeyCode::P)},
       {{Action::Grenade, KeyCode::P, code(KeyCode::P)}, {Action::Pause, KeyCode::G, code(KeyCode::G)}},
       "P from Pause, who takes G"},
      {"its own key again",
       {rebind(Action::Jump), key(KeyCode::Space)},
       {{Action::Jump, KeyCode::Space, {}}},
       "Jump=Space bar"},
      {"the last button pressed waits",
       {rebind(Action::Jump), rebind(Action::Left), key(KeyCode::X)},
       {{Action::Left, KeyCode::X, code(KeyCode::X)}, {Action::Jump, KeyCode::Space, {}}},
       "Left=X"},
      {"a key with nothing awaited is no binding",
       {key(KeyCode::T)},
       {{Action::Reload, KeyCode::R, {}}, {Action::Forward, KeyCode::W, {}}},
       ""},
      {"leaving the screen binds nothing",
       {rebind(Action::Jump), {Step::Back}, key(KeyCode::X)},
       {{Action::Jump, KeyCode::Space, {}}},
       "key for Jump?"},
      {"reset",
       {rebind(Action::Reload), key(KeyCode::T), rebind(Action::Grenade), key(KeyCode::P), {Step::Reset}},
       {{Action::Reload, KeyCode::R, code(KeyCode::R)},
        {Action::Grenade, KeyCode::G, code(KeyCode::G)},
        {Action::Pause, KeyCode::P, code(KeyCode::P)},
        {Action::Slot9, KeyCode::Alpha9, code(KeyCode::Alpha9)}},
       "reset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so bindings and stored values from one row cannot leak into the
    // next.
    Screen s;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::Rebind: s.panel->Rebind(static_cast<int>(step.action)); break;
        case Step::Key: s.tap(step.key); break;
        case Step::Reset: s.panel->ResetBindings(); break;
        case Step::Back: s.panel->Back(); break;
      }
    }
    // Rebind, Back and Reset run no frame themselves; this one lets the screen settle before it is
    // read.
    s.engine.frame(kStep);
    for (const Bound& b : c.after) {
      SCOPED_TRACE(actionInfo(b.action).name);
      EXPECT_EQ(s.engine.bindings().key(b.action), b.key);
      EXPECT_EQ(s.stored(b.action), b.stored);
    }
    EXPECT_EQ(s.panel->message->text, c.message);
    // No row may end with a wait still open, including the one that leaves the screen halfway.
    EXPECT_FALSE(s.engine.bindings().awaiting());
  }
}

TEST(KeyBindingsPanel, WhileWaitingTheKeyIsTheScreensAlone) {
  Screen s;
  EXPECT_EQ(s.caption(Action::Jump), "Space bar");
  EXPECT_EQ(s.caption(Action::Slot3), "3");
  s.panel->Rebind(static_cast<int>(Action::Reload));
  EXPECT_EQ(s.engine.bindings().awaiting(), Action::Reload);
  // The wait begins within Rebind, but the caption and message are read after a frame.
  s.engine.frame(kStep);
  EXPECT_EQ(s.caption(Action::Reload), "...");
  EXPECT_EQ(s.panel->message->text, "key for Reload?");
  s.tap(KeyCode::Escape);
  // The back key cancelled the wait and is gone: nothing later reads it as pressed.
  EXPECT_FALSE(s.engine.input().getKey(KeyCode::Escape));
  EXPECT_FALSE(s.engine.bindings().awaiting());
  EXPECT_EQ(s.caption(Action::Reload), "R");
}

TEST(KeyBindingsPanel, OpensInPlaceOfTheSettingsAndGoesBack) {
  Screen s;
  Object& keys = s.panel->object();
  Object& settings = *s.panel->returnTo.get();
  // Reads the switch without running a frame: Back and Open change the active flags at once.
  s.panel->Back();
  EXPECT_FALSE(keys.activeSelf());
  EXPECT_TRUE(settings.activeSelf());
  s.panel->Open();
  EXPECT_TRUE(keys.activeSelf());
  EXPECT_FALSE(settings.activeSelf());
}

}  // namespace
}  // namespace sp
