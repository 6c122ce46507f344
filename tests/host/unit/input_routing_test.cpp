// The real level, headless, with the mouse, fingers and keys routed as a host does it
// frame by frame: a click captured for look is a shot and never a press of the HUD, a
// touch on a HUD button is never a shot, and the touch controls show at a touch and
// hide when the mouse or the keyboard is used.
#include "app/host/input_routing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_host.h"
#include "app/host/pointer_router.h"
#include "app/play_state.h"
#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "kit/damage.h"
#include "kit/player_weapons.h"
#include "kit/weapon.h"

namespace sp::host {
namespace {

using Phase = PointerEvent::Phase;

// What happens between two frames, at a named place of the level's screen.
enum class Act { Click, Tap, TapWithEcho, Move, Key };
struct Step {
  Act act;
  const char* at;  // an object of the level, or "middle"
};

struct Case {
  const char* what;
  std::vector<std::vector<Step>> frames;
  int shots;
  bool paused;
  bool touchControls;
};

class Level {
 public:
  Level() : host(GameOptions{}) {
    host.game().launch();
    Engine& e = engine();
    e.frame(kStep);
    e.prefs().setInt(keys::AutoShootState, 0);  // only the player's own shots count
    e.prefs().setInt(keys::SelectedMode, kModeShooting);
    e.prefs().setInt(keys::SelectedLevel, 0);
    e.scenes().load(levelSceneOf(kModeShooting));
    e.run(1.0, kStep);  // the weapon is drawn
  }
  Engine& engine() { return host.engine(); }

  // The reference screen: window pixels are canvas units.
  Vec2 place(const char* name) {
    if (std::string(name) == "middle") return {640, 360};
    const Rect r = screenRectOf(*engine().findByPath(std::string("CFCanvas/") + name));
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  // One frame as SdlHost::frame runs it.
  void frame(const std::vector<Step>& steps) {
    Engine& e = engine();
    const bool play = inPlay(e) && !e.app().suspended();
    e.input().cursorLocked = play && !e.input().touchControls;
    const bool captured = e.input().cursorLocked;
    const InputRouting::Point point = [&](Phase phase, std::int64_t id, Vec2 px) {
      router.handle(e, {phase, id, e.screen().toCanvas(px)}, play);
    };
    for (const Step& s : steps) {
      const Vec2 at = place(s.at);
      switch (s.act) {
        case Act::Click:
          routing.mouseButton(e, true, KeyCode::Mouse0, at, captured, point);
          routing.mouseButton(e, false, KeyCode::Mouse0, at, captured, point);
          break;
        case Act::Tap:
        case Act::TapWithEcho:
          routing.finger(e, Phase::Down, 7, at, point);
          routing.finger(e, Phase::Up, 7, at, point);
          if (s.act == Act::TapWithEcho) {
            routing.mouseMotion(e, at, true, captured, point);
            routing.mouseButton(e, true, KeyCode::Mouse0, at, captured, point);
            routing.mouseButton(e, false, KeyCode::Mouse0, at, captured, point);
          }
          break;
        case Act::Move: routing.mouseMotion(e, at, true, captured, point); break;
        case Act::Key: routing.keyDown(e); break;
      }
    }
    router.update(e, play);
    e.frame(kStep);
  }

  int shots() {
    auto* weapons = kit::findPlayer(engine())->getInChildren<kit::PlayerWeapons>();
    const kit::WeaponBehaviour* w = weapons ? weapons->currentBehaviour() : nullptr;
    return w ? w->shotsFired() : -1;
  }
  bool paused() {
    const Object* menu = engine().findByPath("PauseMenu");
    return menu && menu->activeInHierarchy();
  }

  static constexpr double kStep = 1.0 / 60;
  sim::GameHost host;
  PointerRouter router;
  InputRouting routing;
};

TEST(InputRouting, ClicksAimOrPointAndTouchesNeverShoot) {
  const Case cases[] = {
      {"a click within one frame, captured for look, fires once", {{{Act::Click, "middle"}}, {}, {}}, 1, false, false},
      {"a click on the pause key's label, captured, is a shot", {{{Act::Click, "PauseKeyHint"}}, {}}, 1, false, false},
      {"a tap on the pause button pauses; the browser's echo of it is no shot",
       {{{Act::TapWithEcho, "PauseButton"}}, {}},
       0,
       true,
       true},
      {"a tap on Jump with the browser's echo of it is no shot", {{{Act::TapWithEcho, "Jump"}}, {}}, 0, false, true},
      {"a tap on Fire within one frame fires once", {{{Act::Tap, "Fire"}}, {}, {}}, 1, false, true},
      {"in touch play the mouse points: a click on pause pauses and is no shot",
       {{{Act::Tap, "LookPad"}}, {{Act::Click, "PauseButton"}}, {}},
       0,
       true,
       false},
      {"the mouse moved after a touch hides the controls and aims again",
       {{{Act::Tap, "LookPad"}}, {{Act::Move, "middle"}}, {{Act::Click, "middle"}}, {}},
       1,
       false,
       false},
      {"a key hides the controls", {{{Act::Tap, "LookPad"}}, {{Act::Key, "middle"}}, {}}, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level level;
    ASSERT_TRUE(inPlay(level.engine()));
    const int before = level.shots();
    ASSERT_GE(before, 0);
    for (const auto& steps : c.frames) level.frame(steps);
    EXPECT_EQ(level.shots() - before, c.shots);
    EXPECT_EQ(level.paused(), c.paused);
    EXPECT_EQ(level.engine().input().touchControls, c.touchControls);
  }
}

}  // namespace
}  // namespace sp::host
