// Presses and touches on a small interface of its own: what a pointer reaches, when a
// button is pressed, what sliders, lists and the on-screen touch controls do.
#include "app/host/pointer_router.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "game/ui_builder.h"

namespace sp::host {
namespace {

using Phase = PointerEvent::Phase;

class PointerRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.scenes().setBuildList({{"T", [this](Scene& s) { build(s); }}});
    engine.scenes().load(0);
    engine.frame(1.0 / 60);
  }

  void build(Scene& s) {
    Object& ui = ui::canvas(s, "UI", 0);
    ui::button(ui, "Play", {100, 100, 200, 80}, "Play", [this] { ++plays; });
    ui::button(ui, "Off", {100, 600, 200, 80}, "Off", [this] { ++plays; }).interactable = false;
    ui::button(ui, "UnderStick", {50, 430, 100, 100}, "", [this] { ++plays; });
    ui::toggle(ui, "Sound", {100, 200, 300, 50}, "Sound", [this](bool on) { sound.push_back(on); });
    Slider& v = ui::slider(ui, "Volume", {100, 300, 400, 40}, nullptr);
    v.minValue = 0;
    v.maxValue = 2;
    Object& list = ui::panel(ui, "List", {600, 100, 400, 200});
    auto& scroll = list.add<ScrollList>();
    scroll.contentLength = 1400;  // 1000 units more than it shows
    ui::button(list, "Item0", {10, 10, 100, 100}, "1", [this] { ++items; });
    Object& dialogs = ui::canvas(s, "Dialogs", 5);
    ui::panel(dialogs, "Cover", {100, 100, 50, 80});    // over Play's left end
    ui::panel(dialogs, "Cover2", {900, 250, 100, 50});  // over the list's corner
    Object& controls = ui::canvas(s, "CFCanvas", 1);
    auto touch = [&](const char* name, Rect r, TouchControl::Kind kind, KeyCode key) {
      auto& t = ui::panel(controls, name, r, Color::rgba8(255, 255, 255, 40)).add<TouchControl>();
      t.kind = kind;
      t.key = key;
    };
    touch("Stick", {40, 420, 260, 260}, TouchControl::Kind::MoveStick, KeyCode::None);
    touch("Look", {660, 400, 400, 200}, TouchControl::Kind::LookPad, KeyCode::None);
    touch("Fire", {1100, 540, 140, 140}, TouchControl::Kind::Key, KeyCode::Mouse0);
    touch("Jump", {960, 620, 110, 90}, TouchControl::Kind::Key, KeyCode::Space);
    ui::button(controls, "UnderJump", {960, 620, 110, 90}, "", [this] { ++plays; });  // drawn later: on top
  }

  void send(Phase phase, std::int64_t id, Vec2 at, bool play = false) { router.handle(engine, {phase, id, at}, play); }
  void tap(std::int64_t id, Vec2 down, Vec2 up, bool play = false) {
    send(Phase::Down, id, down, play);
    send(Phase::Up, id, up, play);
    router.update(engine, play);
  }
  ScrollList& list() { return *engine.findByPath("UI/List")->get<ScrollList>(); }
  Slider& volume() { return *engine.findByPath("UI/Volume")->get<Slider>(); }

  Engine engine;
  PointerRouter router;
  int plays = 0, items = 0;
  std::vector<bool> sound;
};

TEST_F(PointerRouterTest, AButtonIsPressedWhenReleasedOverTheControlItWasPressedOn) {
  const struct {
    const char* what;
    Vec2 down, up;
    int presses;
  } cases[] = {
      {"down and up on it", {250, 140}, {280, 170}, 1},
      {"slid off before release", {250, 140}, {250, 400}, 0},
      {"pressed elsewhere, released on it", {250, 400}, {250, 140}, 0},
      {"on the panel that covers it", {120, 140}, {120, 140}, 0},
      {"released on the covering panel", {250, 140}, {120, 140}, 0},
      {"not interactable", {200, 640}, {200, 640}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plays = 0;
    for (std::int64_t id : {kMousePointer, std::int64_t{3}}) tap(id, c.down, c.up);
    EXPECT_EQ(plays, 2 * c.presses);
    EXPECT_EQ(router.presses(), 0u);
  }
}

TEST_F(PointerRouterTest, ATogglePressFlipsIt) {
  tap(kMousePointer, {200, 225}, {210, 225});
  tap(kMousePointer, {200, 225}, {210, 225});
  tap(kMousePointer, {200, 225}, {200, 500});
  EXPECT_EQ(sound, (std::vector<bool>{true, false}));
}

TEST_F(PointerRouterTest, ASliderFollowsThePointerWhileHeld) {
  const Rect r = screenRectOf(volume().object());
  const float y = r.y + r.h / 2;
  send(Phase::Down, 5, {r.x, y});
  EXPECT_FLOAT_EQ(volume().value(), 0);
  const SliderGeometry g = sliderGeometry(r, 0);
  send(Phase::Move, 5, {g.track.x + g.track.w * 0.75f, y + 200});  // off it sideways is fine
  EXPECT_NEAR(volume().value(), 1.5f, 1e-4f);
  send(Phase::Move, 5, {2000, y});
  EXPECT_FLOAT_EQ(volume().value(), 2);
  send(Phase::Up, 5, {g.track.x + g.track.w * 0.5f, y});
  EXPECT_NEAR(volume().value(), 1.0f, 1e-4f);
  router.update(engine, false);
  send(Phase::Move, 5, {r.x, y});  // released: no longer follows
  EXPECT_NEAR(volume().value(), 1.0f, 1e-4f);
}

TEST_F(PointerRouterTest, TheWheelScrollsTheListUnderThePointer) {
  const float step = PointerRouter::kWheelStep / 1000;
  router.wheel(engine, {800, 150}, {0, -1});  // down a notch: on along the list
  EXPECT_NEAR(list().normalizedPosition().x, step, 1e-5f);
  router.wheel(engine, {800, 150}, {0, -20});
  EXPECT_FLOAT_EQ(list().normalizedPosition().x, 1);
  router.wheel(engine, {800, 150}, {0, 3});
  EXPECT_NEAR(list().normalizedPosition().x, 1 - 3 * step, 1e-5f);
  const Vec2 before = list().normalizedPosition();
  router.wheel(engine, {200, 150}, {0, -1});  // not over it
  router.wheel(engine, {950, 270}, {0, -1});  // over the dialog covering it
  EXPECT_EQ(list().normalizedPosition(), before);
}

TEST_F(PointerRouterTest, DraggingAListScrollsItAndPressesNothing) {
  send(Phase::Down, 2, {660, 160});  // on Item0
  send(Phase::Move, 2, {655, 160});  // a wobble is still a press
  EXPECT_FLOAT_EQ(list().normalizedPosition().x, 0);
  send(Phase::Move, 2, {560, 160});
  send(Phase::Up, 2, {560, 160});
  router.update(engine, false);
  EXPECT_NEAR(list().normalizedPosition().x, 100.0f / 1000, 1e-5f);
  EXPECT_EQ(items, 0);
  // The item moved with its list, and is pressed where it is now.
  const Rect item = screenRectOf(*engine.findByPath("UI/List/Item0"));
  EXPECT_FLOAT_EQ(item.x, 600 + 10 - 100);
  tap(2, {item.x + 95, 160}, {item.x + 97, 160});  // its part still inside the list
  EXPECT_EQ(items, 1);
}

TEST_F(PointerRouterTest, TouchControlsFeedInputWhilePlayingWithSeveralFingers) {
  Input& in = engine.input();
  send(Phase::Down, 1, {300, 550}, true);  // the stick's right edge
  send(Phase::Down, 2, {800, 500}, true);
  send(Phase::Down, 3, {1170, 610}, true);
  send(Phase::Move, 2, {810, 496}, true);  // dragged right and up
  router.update(engine, true);
  EXPECT_NEAR(in.move.x, 1, 1e-5f);
  EXPECT_NEAR(in.move.y, 0, 1e-5f);
  EXPECT_NEAR(in.look.x, 10 * 0.25f, 1e-5f);
  EXPECT_NEAR(in.look.y, 4 * 0.25f, 1e-5f);
  EXPECT_TRUE(in.getKey(KeyCode::Mouse0));
  engine.frame(1.0 / 60);
  EXPECT_EQ(in.look, Vec2(0, 0));  // a frame's look is spent by the engine

  send(Phase::Move, 1, {170, 420}, true);  // the stick's top: forward
  send(Phase::Up, 3, {1170, 610}, true);
  router.update(engine, true);
  EXPECT_NEAR(in.move.x, 0, 1e-5f);
  EXPECT_NEAR(in.move.y, 1, 1e-5f);
  EXPECT_TRUE(in.getKey(KeyCode::Mouse0));  // held through the frame it was let go in
  engine.frame(1.0 / 60);
  router.update(engine, true);
  EXPECT_FALSE(in.getKey(KeyCode::Mouse0));
  send(Phase::Up, 1, {170, 420}, true);
  send(Phase::Up, 2, {810, 496}, true);
  router.update(engine, true);
  EXPECT_EQ(in.move, Vec2(0, 0));
  EXPECT_EQ(router.presses(), 0u);
}

TEST_F(PointerRouterTest, ATapShorterThanAFrameStillHoldsItsKeyForOneFrame) {
  Input& in = engine.input();
  send(Phase::Down, 4, {1000, 660}, true);  // Jump, under a button that is drawn over it
  send(Phase::Up, 4, {1000, 660}, true);
  EXPECT_EQ(plays, 1);  // the button on top took the press, not the touch control
  plays = 0;
  // Reach the touch control where nothing covers it.
  engine.findByPath("CFCanvas/UnderJump")->setActive(false);
  send(Phase::Down, 4, {1000, 660}, true);
  send(Phase::Up, 4, {1000, 660}, true);
  router.update(engine, true);
  EXPECT_TRUE(in.getKeyDown(KeyCode::Space));
  engine.frame(1.0 / 60);
  router.update(engine, true);
  EXPECT_FALSE(in.getKey(KeyCode::Space));
  EXPECT_EQ(plays, 0);
}

TEST_F(PointerRouterTest, OutOfPlayTouchControlsDoNothingButStillCoverWhatIsUnder) {
  Input& in = engine.input();
  send(Phase::Down, 1, {300, 550});
  send(Phase::Down, 2, {800, 500});
  send(Phase::Move, 2, {900, 450});
  send(Phase::Down, 3, {1170, 610});
  router.update(engine, false);
  EXPECT_EQ(in.move, Vec2(0, 0));
  EXPECT_EQ(in.look, Vec2(0, 0));
  EXPECT_FALSE(in.getKey(KeyCode::Mouse0));
  tap(6, {100, 480}, {100, 480});  // on the stick, over a button of the canvas below
  EXPECT_EQ(plays, 0);
  // The game starts while they are held: from then on they act...
  router.update(engine, true);
  EXPECT_TRUE(in.getKey(KeyCode::Mouse0));
  EXPECT_NEAR(in.move.x, 1, 1e-5f);
  // ...and stop again, letting go, when it pauses (a press the game saw ends with its frame).
  router.update(engine, false);
  engine.frame(1.0 / 60);
  EXPECT_FALSE(in.getKey(KeyCode::Mouse0));
  EXPECT_EQ(in.move, Vec2(0, 0));
}

TEST_F(PointerRouterTest, AControlHeldByAFingerOrTheMouseShowsPressedAndIsNoShot) {
  Input& in = engine.input();
  for (std::int64_t id : {std::int64_t{9}, kMousePointer}) {
    SCOPED_TRACE(id);
    plays = 0;
    for (bool play : {false, true}) {
      send(Phase::Down, id, {250, 140}, play);
      router.update(engine, play);
      if (id != kMousePointer) {
        EXPECT_EQ(in.pointerPosition, Vec2(250, 140));
      }
      EXPECT_TRUE(in.pointerHeld);
      send(Phase::Up, id, {250, 140}, play);
      router.update(engine, play);
      router.update(engine, play);
      EXPECT_FALSE(in.pointerHeld);
      EXPECT_FALSE(in.getKey(KeyCode::Mouse0));
    }
    EXPECT_EQ(plays, 2);
  }
}

TEST_F(PointerRouterTest, LosingFocusLetsGoOfEverything) {
  Input& in = engine.input();
  send(Phase::Down, 1, {300, 550}, true);
  send(Phase::Down, 3, {1170, 610}, true);
  router.update(engine, true);
  router.releaseAll(engine);
  engine.frame(1.0 / 60);
  EXPECT_FALSE(in.getKey(KeyCode::Mouse0));
  EXPECT_EQ(in.move, Vec2(0, 0));
  EXPECT_EQ(router.presses(), 0u);
}

TEST(StickValue, FromTheCentreUpIsForwardAndTheLengthIsCapped) {
  const Rect stick{0, 0, 200, 100};
  const struct {
    Vec2 at, value;
  } cases[] = {
      {{100, 50}, {0, 0}},   {{200, 50}, {1, 0}},       {{0, 50}, {-1, 0}},  {{100, 0}, {0, 1}},
      {{100, 100}, {0, -1}}, {{150, 25}, {0.5f, 0.5f}}, {{400, 50}, {1, 0}}, {{200, 0}, {0.70710677f, 0.70710677f}},
  };
  for (const auto& c : cases) {
    const Vec2 v = stickValue(stick, c.at);
    EXPECT_NEAR(v.x, c.value.x, 1e-5f) << c.at.x << "," << c.at.y;
    EXPECT_NEAR(v.y, c.value.y, 1e-5f) << c.at.x << "," << c.at.y;
  }
  EXPECT_EQ(stickValue({0, 0, 0, 0}, {1, 1}), Vec2(0, 0));
}

}  // namespace
}  // namespace sp::host
