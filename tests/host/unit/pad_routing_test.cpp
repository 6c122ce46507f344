// A gamepad plays the real game headless: it walks the menus by the focus into a level,
// then moves, looks, fires and pauses there; and the bindings reach the pad's presses.
#include "app/host/pad_routing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ads/sdk/ads_platform.h"
#include "app/game_host.h"
#include "app/play_state.h"
#include "app/scenario.h"
#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/ui/rect.h"
#include "engine/ui/widgets.h"
#include "kit/player.h"
#include "kit/player_weapons.h"
#include "kit/weapon.h"

namespace sp::host {
namespace {

class PadTest : public ::testing::Test {
 protected:
  PadTest() : host(GameOptions{}) {
    host.game().launch();
    pad.connected(1);
    frame();
  }
  Engine& engine() { return host.engine(); }
  void frame() {
    pad.update(engine(), inPlay(engine()), kStep);
    host.frame(kStep);
  }
  void run(double seconds) {
    const auto frames = static_cast<int>(std::lround(seconds / kStep));
    for (int f = 0; f < frames; ++f) frame();
  }
  void tap(PadButton b) {
    pad.button(engine(), inPlay(engine()), b, true);
    frame();
    pad.button(engine(), inPlay(engine()), b, false);
    frame();
  }
  std::string focused() {
    const Component* c = engine().focus().shown() ? engine().focus().get() : nullptr;
    return c ? c->object().name() : "";
  }
  // Moves the focus with the d-pad towards the named button, as a player would, then presses A.
  void padPress(const std::string& name) {
    Object* target = sim::resolveObject(engine(), name, nullptr);
    ASSERT_NE(target, nullptr) << name;
    if (focused().empty()) tap(PadButton::A);  // the first A shows the focus
    for (int i = 0; i < 30 && focused() != target->name(); ++i) {
      const Rect to = screenRectOf(*target);
      const Rect from = screenRectOf(engine().focus().get()->object());
      const float dx = (to.x + to.w / 2) - (from.x + from.w / 2), dy = (to.y + to.h / 2) - (from.y + from.h / 2);
      const bool across = std::abs(dx) > std::abs(dy);
      tap(across ? (dx > 0 ? PadButton::DpadRight : PadButton::DpadLeft)
                 : (dy > 0 ? PadButton::DpadDown : PadButton::DpadUp));
    }
    ASSERT_EQ(focused(), target->name());
    tap(PadButton::A);
  }
  kit::Player* player() {
    Object* o = kit::findPlayer(engine());
    return o ? o->get<kit::Player>() : nullptr;
  }

  static constexpr double kStep = 1.0 / 60;
  sim::GameHost host;
  PadRouting pad;
};

TEST_F(PadTest, APadWalksTheMenusIntoALevelAndPlaysIt) {
  run(6.5);
  // The first day's reward is offered over the menu: the pad takes it too.
  padPress("DailyRewardCanvas/RewardsPanel/dayRewardButton0");
  run(0.1);
  padPress("DailyRewardCanvas/RewardsPanel/RewardCollectedPanel/okayButton");
  run(0.1);
  padPress("mainCanvas/playButton");
  run(0.1);
  ASSERT_EQ(engine().scenes().active().name(), "LevelSelection");
  padPress("levelSelectionButtons0");
  padPress("nextButton");
  padPress("gunSelectionPanel/playButton");
  host.game().ads().banners().closeInterstitial();
  run(3);
  ASSERT_EQ(engine().scenes().active().name(), levelSceneOf(kModeShooting));
  run(0.5);
  ASSERT_TRUE(inPlay(engine()));
  kit::Player* p = player();
  ASSERT_NE(p, nullptr);

  // The left stick walks forward (up on the stick is negative, as SDL reports it).
  const Vec3 start = p->transform().position();
  pad.axis(PadAxis::LeftY, -1);
  run(0.5);
  pad.axis(PadAxis::LeftY, 0);
  frame();
  EXPECT_GT(glm::length(p->transform().position() - start), 1.0f);
  EXPECT_EQ(engine().input().move, Vec2(0, 0));  // let go, it stops

  // The right stick turns the player.
  const Vec3 facing = p->transform().forward();
  pad.axis(PadAxis::RightX, 1);
  run(0.25);
  pad.axis(PadAxis::RightX, 0);
  EXPECT_LT(glm::dot(facing, p->transform().forward()), 0.99f);

  // The right trigger holds the fire key down; let go, it comes up.
  pad.axis(PadAxis::RightTrigger, 1);
  frame();
  EXPECT_TRUE(p->controls.fire);
  pad.axis(PadAxis::RightTrigger, 0);
  frame();
  frame();
  EXPECT_FALSE(p->controls.fire);

  // Start pauses; in the pause menu, Start again resumes.
  tap(PadButton::Start);
  host.game().ads().banners().closeInterstitial();
  frame();
  EXPECT_TRUE(engine().findByPath("PauseMenu")->activeInHierarchy());
  EXPECT_FALSE(inPlay(engine()));
  tap(PadButton::Start);
  EXPECT_FALSE(engine().findByPath("PauseMenu")->activeInHierarchy());
}

TEST_F(PadTest, ThePadsButtonsPressTheKeysTheirActionsAreBoundTo) {
  engine().prefs().setInt(keys::SelectedMode, kModeShooting);
  engine().scenes().load(levelSceneOf(kModeShooting));
  run(1);
  ASSERT_TRUE(inPlay(engine()));
  engine().bindings().set(Action::Jump, KeyCode::F);
  struct Case {
    PadButton button;
    KeyCode key;
  };
  for (const Case& c : {Case{PadButton::A, KeyCode::F}, Case{PadButton::X, KeyCode::R}, Case{PadButton::Y, KeyCode::Q},
                        Case{PadButton::LeftShoulder, KeyCode::G}}) {
    pad.button(engine(), true, c.button, true);
    EXPECT_TRUE(engine().input().getKeyDown(c.key)) << keyName(c.key);
    pad.button(engine(), true, c.button, false);
    frame();
    frame();
    EXPECT_FALSE(engine().input().getKey(c.key)) << keyName(c.key);
  }
  // A press is let go on the key it went down on, even if the binding changed meanwhile.
  pad.button(engine(), true, PadButton::A, true);
  engine().bindings().set(Action::Jump, KeyCode::Space);
  pad.button(engine(), true, PadButton::A, false);
  frame();
  frame();
  EXPECT_FALSE(engine().input().getKey(KeyCode::F));
}

TEST_F(PadTest, BIsTheBackKeyInTheMenusAndThePointerHidesTheFocus) {
  run(6.5);
  tap(PadButton::A);
  EXPECT_FALSE(focused().empty());
  pad.button(engine(), false, PadButton::B, true);
  EXPECT_TRUE(engine().input().getKeyDown(KeyCode::Escape));
  pad.button(engine(), false, PadButton::B, false);
  engine().focus().show(false);
  EXPECT_TRUE(focused().empty());
}

TEST_F(PadTest, ThePadRebindsAKeyOnTheKeysScreen) {
  run(6.5);
  padPress("DailyRewardCanvas/RewardsPanel/dayRewardButton0");
  run(0.1);
  padPress("DailyRewardCanvas/RewardsPanel/RewardCollectedPanel/okayButton");
  run(1.2);
  padPress("mainCanvas/SettingsButton");
  padPress("KeysButton");
  padPress("KeyButtonReload");
  ASSERT_EQ(engine().bindings().awaiting(), Action::Reload);
  // Start is the pause key, which the waiting button takes; the two swap.
  tap(PadButton::Start);
  EXPECT_EQ(engine().bindings().key(Action::Reload), KeyCode::P);
  EXPECT_EQ(engine().bindings().key(Action::Pause), KeyCode::R);
  // B is Escape: it cancels the next wait and leaves the menu where it is.
  tap(PadButton::A);
  ASSERT_EQ(engine().bindings().awaiting(), Action::Reload);
  tap(PadButton::B);
  EXPECT_FALSE(engine().bindings().awaiting());
  EXPECT_EQ(engine().bindings().key(Action::Reload), KeyCode::P);
  EXPECT_FALSE(engine().findByPath("DialogCanvas/exitPanel")->activeInHierarchy());
  EXPECT_TRUE(engine().findByPath("DialogCanvas/KeysPanel")->activeInHierarchy());
}

}  // namespace
}  // namespace sp::host
