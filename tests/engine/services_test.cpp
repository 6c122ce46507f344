// Physics queries, triggers, widgets, audio, input and app services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "tests/support/platform.h"

namespace sp {
namespace {

// Makes an object with a box collider in the active scene. The size is the full edge length, so
// the default cube at z -5 has its near face at -4.5, which the distances expected below rely on.
Object& box(Engine& e, const char* name, Vec3 at, Vec3 size = Vec3{1}) {
  Object& o = e.activeScene().createObject(name);
  o.transform().setPosition(at);
  o.add<BoxCollider>().size = size;
  return o;
}

TEST(Physics, RayReturnsTheFirstHitWithinItsLength) {
  Engine e;
  box(e, "Near", {0, 0, -5});
  box(e, "Far", {0, 0, -10});
  auto hit = e.physics().raycast({0, 0, 0}, {0, 0, -1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object()->name(), "Near");
  EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
  // The near face is 4.5 away, so a ray of 4.4 ends just short of it, and one pointing the other
  // way meets nothing.
  EXPECT_FALSE(e.physics().raycast({0, 0, 0}, {0, 0, -1}, 4.4f));
  EXPECT_FALSE(e.physics().raycast({0, 0, 0}, {0, 0, 1}, 100));
}

// Each box in front of the capsule is passed over for a reason of its own, so a name too many in
// the result tells which rule failed.
TEST(Physics, RaysSkipTriggersDisabledIgnoredAndEnclosingColliders) {
  Engine e;
  box(e, "Inside", {0, 0, 0}, Vec3{3});  // the ray starts in it
  box(e, "Trigger", {0, 0, -4}).get<BoxCollider>()->isTrigger = true;
  box(e, "Off", {0, 0, -6}).get<BoxCollider>()->setEnabled(false);
  box(e, "Ignored", {0, 0, -8}).setLayer(kLayerIgnoreRaycast);
  box(e, "Hidden", {0, 0, -10}).setActive(false);
  Object& capsule = e.activeScene().createObject("Capsule");
  capsule.transform().setPosition({0, 0, -12});
  capsule.add<CapsuleCollider>();
  Object& sphere = e.activeScene().createObject("Sphere");
  sphere.transform().setPosition({0, 0, -14});
  sphere.add<SphereCollider>();
  // Hits come back nearest first, so the list of names checks the order as well as what was left
  // out.
  auto hits = e.physics().raycastAll({0, 0, 0}, {0, 0, -1}, 100);
  std::vector<std::string> names;
  names.reserve(hits.size());
  for (auto& h : hits) names.push_back(h.object()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Capsule", "Sphere"}));
  // With every layer let in, the box on the ignored layer becomes the first hit. The enclosing
  // box, the trigger and the disabled one are nearer and still do not count, as the mask has no
  // say over them.
  EXPECT_EQ(e.physics().raycast({0, 0, 0}, {0, 0, -1}, 100, kAllLayers)->object()->name(), "Ignored");
}

TEST(Physics, RotatedBoxesAndCapsulesAreHitWhereTheyAre) {
  Engine e;
  Object& wall = box(e, "Wall", {0, 0, -5}, Vec3{4, 4, 0.2f});
  // After the turn the wall runs along z from -7 to -3, so the ray meets it at 3.0. A test that
  // ignored the rotation would give 4.9, the face of the unturned wall.
  wall.transform().setRotation(yawPitch(90));  // now thin along x: the ray along -z meets its long side
  auto hit = e.physics().raycast({0, 0, 0}, {0, 0, -1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 3.0f, 1e-3f);
  Object& c = e.activeScene().createObject("Body");
  c.transform().setPosition({3, 0, 0});
  auto& cap = c.add<CapsuleCollider>();
  cap.radius = 0.5f;
  // The height includes both caps: with radius 0.5 the straight part runs from y -0.5 to 0.5 and
  // the caps end at -1 and 1.
  cap.height = 2.0f;
  EXPECT_NEAR(e.physics().raycast({0, 0.3f, 0}, {1, 0, 0}, 100)->distance, 2.5f, 1e-3f);  // side
  // At y 0.8 the ray passes 0.3 above the cap's centre, where the half width is sqrt(0.25 - 0.09)
  // = 0.4, so it hits at 3 - 0.4 = 2.6. A plain cylinder would give 2.5.
  EXPECT_NEAR(e.physics().raycast({0, 0.8f, 0}, {1, 0, 0}, 100)->distance, 2.6f, 1e-3f);  // upper cap
  EXPECT_NEAR(e.physics().raycast({3, 5, 0}, {0, -1, 0}, 100)->distance, 4.0f, 1e-3f);    // top cap
}

// Keeps the callbacks in the order they arrive, stays included, so a test can compare the whole
// course of a contact at once.
struct TriggerLog : Component {
  std::vector<std::string> events;
  void onTriggerEnter(Collider& o) override { events.push_back("enter " + o.object().name()); }
  void onTriggerStay(Collider& o) override { events.push_back("stay " + o.object().name()); }
  void onTriggerExit(Collider& o) override { events.push_back("exit " + o.object().name()); }
};

TEST(Physics, TriggersHearMovablesEnterStayAndLeave) {
  Engine e;
  Object& zone = box(e, "Zone", {0, 0, 0}, Vec3{2});
  zone.get<BoxCollider>()->isTrigger = true;
  auto& log = zone.add<TriggerLog>();
  Object& mover = box(e, "Mover", {10, 0, 0}, Vec3{0.5f});
  mover.get<BoxCollider>()->movable = true;
  auto& moverLog = mover.add<TriggerLog>();
  box(e, "Wall", {0.5f, 0, 0});  // static: never a contact
  // The wall already overlaps the zone in this frame, while the mover is far off; the empty log
  // shows that a static collider sets nothing off.
  e.frame(0.02);
  EXPECT_TRUE(log.events.empty());
  mover.transform().setPosition({0.5f, 0, 0});
  // Two frames inside the zone are expected to give one enter and two stays, so the stays match
  // the number of frames spent inside.
  e.frame(0.02);
  e.frame(0.02);
  mover.transform().setPosition({10, 0, 0});
  e.frame(0.02);
  EXPECT_EQ(log.events, (std::vector<std::string>{"enter Mover", "stay Mover", "stay Mover", "exit Mover"}));
  // The mover is no trigger itself but hears of the contact too: both sides are told, each with
  // the other's collider.
  EXPECT_EQ(moverLog.events.front(), "enter Zone");
  EXPECT_EQ(zone.get<BoxCollider>()->displayText(), "Zone (BoxCollider)");
}

TEST(Camera, MainIsTheActiveOneTaggedMainCamera) {
  Engine e;
  Object& other = e.activeScene().createObject("Close");
  other.add<Camera>().depth = 5;
  // A camera exists, but without the tag it is not taken as the main one; the answer is null and
  // not some fallback.
  EXPECT_EQ(Camera::main(e), nullptr);
  Object& eye = e.activeScene().createObject("Eye");
  eye.setTag(kMainCameraTag);
  eye.transform().setRotation(yawPitch(-90));
  auto& cam = eye.add<Camera>();
  EXPECT_EQ(Camera::main(e), &cam);
  // An unturned camera looks along -z, so a yaw of -90 degrees makes it look along +x.
  EXPECT_NEAR(cam.forward().x, 1.0f, 1e-5f);
  // The tag plays no part here: Close, with its depth of 5, is the one viewing although Eye is the
  // main camera.
  EXPECT_EQ(Camera::viewing(e)->object().name(), "Close");
}

TEST(Widgets, ButtonsToggleAndSlidersRespectInteractableGroupsAndCanvas) {
  Engine e;
  Object& canvas = e.activeScene().createObject("Canvas");
  canvas.add<Canvas>();
  auto& group = canvas.add<CanvasGroup>();
  Object& b = canvas.createChild("Button");
  auto& button = b.add<Button>();
  int clicks = 0;
  const Connection clicked = button.onClick.addListener([&] { ++clicks; });
  // One press with everything in order, then each condition is broken by itself and put right
  // before the next, so every refusal has a single cause. The final count of one shows that
  // refused presses do not reach the listener either.
  EXPECT_TRUE(button.press());
  button.interactable = false;
  EXPECT_FALSE(button.press());
  button.interactable = true;
  group.interactable = false;
  EXPECT_FALSE(button.press());
  group.interactable = true;
  canvas.get<Canvas>()->setEnabled(false);
  EXPECT_FALSE(button.press());
  canvas.get<Canvas>()->setEnabled(true);
  // The button is left inactive, which does not matter to the rest: the toggle and the slider are
  // children of the canvas, whose group and canvas are switched on again.
  b.setActive(false);
  EXPECT_FALSE(button.press());
  EXPECT_EQ(clicks, 1);

  auto& toggle = canvas.createChild("Toggle").add<Toggle>();
  std::vector<bool> seen;
  const Connection toggled = toggle.onValueChanged.addListener([&](bool v) { seen.push_back(v); });
  toggle.setIsOn(true);
  toggle.setIsOn(true);  // no change, no notice
  // A press flips the value, from true back to false, and gives notice the same way as setIsOn
  // does.
  toggle.press();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));

  auto& slider = canvas.createChild("Slider").add<Slider>();
  std::vector<float> values;
  const Connection slid = slider.onValueChanged.addListener([&](float v) { values.push_back(v); });
  slider.setValue(0.25f);
  slider.setValue(7.0f);  // clamped to the range
  EXPECT_EQ(values, (std::vector<float>{0.25f, 1.0f}));
}

TEST(Widgets, RectanglesNestAndScaleAboutTheirCentre) {
  Engine e;
  Object& panel = e.activeScene().createObject("Panel");
  panel.add<RectTransform>().rect = {100, 50, 400, 300};
  Object& label = panel.createChild("Label");
  label.add<RectTransform>().rect = {10, 20, 100, 40};
  // A child's rectangle is relative to its parent's corner: 100 + 10 and 50 + 20.
  EXPECT_EQ(screenRectOf(label), (Rect{110, 70, 100, 40}));
  // The centre at (300, 200) stays put while 400 x 300 becomes 200 x 150, which moves the corner
  // to (200, 125).
  panel.transform().localScale = {0.5f, 0.5f, 1};
  EXPECT_EQ(screenRectOf(panel), (Rect{200, 125, 200, 150}));
}

// A panel that shrinks takes what it holds along, as one picture: a card in it keeps
// its place on the panel and its share of the panel's size (a daily reward closing).
TEST(Widgets, APanelsScaleShrinksWhatItHoldsWithIt) {
  // Expected values follow from the outside in. In a half-size panel the card's offset of 40
  // becomes 20, giving (220, 145) and 50 x 100. If the card is halved too, it shrinks about its
  // own centre (245, 195) to 25 x 50 at (232.5, 170), and the label's offset of 10 counts for 2.5.
  // At scale zero everything falls onto the panel's centre, still with finite numbers.
  const struct Case {
    const char* name;
    Vec3 panelScale, cardScale;
    Rect panel, card, label;
    Vec2 labelScale;
  } cases[] = {
      {"unscaled", {1, 1, 1}, {1, 1, 1}, {100, 50, 400, 300}, {140, 90, 100, 200}, {150, 100, 80, 20}, {1, 1}},
      {"panel at half",
       {0.5f, 0.5f, 1},
       {1, 1, 1},
       {200, 125, 200, 150},
       {220, 145, 50, 100},
       {225, 150, 40, 10},
       {0.5f, 0.5f}},
      {"panel gone", {0, 0, 1}, {1, 1, 1}, {300, 200, 0, 0}, {300, 200, 0, 0}, {300, 200, 0, 0}, {0, 0}},
      {"card at half in a panel at half",
       {0.5f, 0.5f, 1},
       {0.5f, 0.5f, 1},
       {200, 125, 200, 150},
       {232.5f, 170, 25, 50},
       {235, 172.5f, 20, 5},
       {0.25f, 0.25f}},
      {"panel squashed",
       {1, 0.5f, 1},
       {1, 1, 1},
       {100, 125, 400, 150},
       {140, 145, 100, 100},
       {150, 150, 80, 10},
       {1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    Object& panel = e.activeScene().createObject("Panel");
    panel.add<RectTransform>().rect = {100, 50, 400, 300};
    Object& card = panel.createChild("Card");
    card.add<RectTransform>().rect = {40, 40, 100, 200};
    Object& label = card.createChild("Label");
    label.add<RectTransform>().rect = {10, 10, 80, 20};
    panel.transform().localScale = c.panelScale;
    card.transform().localScale = c.cardScale;
    EXPECT_EQ(screenRectOf(panel), c.panel);
    EXPECT_EQ(screenRectOf(card), c.card);
    EXPECT_EQ(screenRectOf(label), c.label);
    // The scale of a nested widget is the product along its parents, each axis by itself: half
    // within half gives 0.25.
    EXPECT_EQ(screenScaleOf(label), c.labelScale);
  }
}

// A widget of the reference screen on a taller screen (1280 x 880 units) and on a wider
// one (1720 x 720) with a notch of 40 units on the left.
TEST(Widgets, AnchorsFollowTheScreensGrowthAndTheSafeArea) {
  const Rect reference{1000, 600, 200, 80};  // 80 from the right, 40 from the bottom
  const struct Case {
    const char* name;
    Anchors anchors;
    bool safe;
    // The taller screen adds 160 units of height and the wider one 440 of width. The far edge
    // takes on all of it (600 to 760, 1000 to 1440), the centre half (680, 1220), and stretch adds
    // it to the size (80 to 240, 200 to 640). In the safe area the left edge starts at 40, so 1000
    // becomes 1040.
    Rect tall, wide;
  } cases[] = {
      {"top-left", anchors::kTopLeft, false, reference, reference},
      {"top-right", anchors::kTopRight, false, {1000, 600, 200, 80}, {1440, 600, 200, 80}},
      {"bottom-right", anchors::kBottomRight, false, {1000, 760, 200, 80}, {1440, 600, 200, 80}},
      {"centre", anchors::kCentre, false, {1000, 680, 200, 80}, {1220, 600, 200, 80}},
      {"stretch", anchors::kStretch, false, {1000, 600, 200, 240}, {1000, 600, 640, 80}},
      {"top-left in the safe area", anchors::kTopLeft, true, reference, {1040, 600, 200, 80}},
      {"bottom-right in the safe area", anchors::kBottomRight, true, {1000, 760, 200, 80}, {1440, 600, 200, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    Object& canvas = e.activeScene().createObject("Canvas");
    auto& screen = canvas.add<RectTransform>();
    screen.rect = {0, 0, 0, 0};
    // An empty rectangle that stretches takes up the whole screen, so the widget's anchors have
    // growing edges to follow.
    screen.stretch = true;
    Object& widget = canvas.createChild("Widget");
    auto& rt = widget.add<RectTransform>();
    rt.rect = reference;
    rt.anchors = c.anchors;
    rt.safeArea = c.safe;
    Object& label = widget.createChild("Label");
    label.add<RectTransform>().rect = {10, 10, 50, 20};  // moves with its widget
    EXPECT_EQ(screenRectOf(widget), reference);          // the reference screen until the host says otherwise
    e.setScreen(ScreenLayout::forWindow(1280, 880));
    EXPECT_EQ(screenRectOf(widget), c.tall);
    // The label keeps its offset and its size even where the widget stretches, as its own
    // rectangle is not set to grow.
    EXPECT_EQ(screenRectOf(label), (Rect{c.tall.x + 10, c.tall.y + 10, 50, 20}));
    // The second screen replaces the first. Places are worked out from the reference again, so
    // nothing of the taller screen remains in them.
    e.setScreen(ScreenLayout::forWindow(1720, 720, {40, 0, 0, 0}));
    EXPECT_EQ(screenRectOf(widget), c.wide);
  }
}

TEST(Audio, KnowsWhatIsPlayingAndRecordsEveryPlay) {
  Engine e;
  auto& src = e.activeScene().createObject("Speaker").add<AudioSource>();
  auto clip = makeClip("tick", 0.5);
  EXPECT_FALSE(src.isPlaying());
  src.playOneShot(clip, 0.8f);
  EXPECT_TRUE(src.isPlaying());
  e.time().setTimeScale(0);  // sound plays on in a paused game
  // The clip lasts 0.5 seconds: after 0.3 it still sounds, after 0.6 it is over. The time scale is
  // zero throughout, so only real time can have ended it.
  e.runFrames(3, 0.1);
  EXPECT_TRUE(src.isPlaying());
  e.runFrames(3, 0.1);
  EXPECT_FALSE(src.isPlaying());
  src.mute = true;
  src.playOneShot(clip);
  // A muted play is recorded and counted like any other; the entry's flag is what tells it apart.
  ASSERT_EQ(e.audio().history().size(), 2u);
  EXPECT_EQ(e.audio().history()[0].clip, "tick");
  EXPECT_FLOAT_EQ(e.audio().history()[0].volume, 0.8f);
  EXPECT_TRUE(e.audio().history()[1].muted);
  EXPECT_EQ(e.audio().playCount("tick"), 2u);
}

TEST(InputAndApp, KeysNamesDatesAndRandomRanges) {
  Engine e;
  e.input().setKey(KeyCode::A, true);
  EXPECT_TRUE(e.input().getKey(KeyCode::A));
  EXPECT_TRUE(e.input().getKeyDown(KeyCode::A));
  // The key is still held, but the press counts as new only until the frame is over.
  e.frame(0.1);
  EXPECT_FALSE(e.input().getKeyDown(KeyCode::A));
  EXPECT_EQ(keyName(KeyCode::Space), "Space");
  EXPECT_EQ(keyName(KeyCode::Escape), "Escape");
  const auto& keys = allKeyCodes();
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

  struct DateCase {
    Date d;
    int day;
  };
  // The last two cases pin down the leap rule: 1 March 2024 is day 31 + 29 + 1 = 61, while 2100, a
  // century not divisible by 400, has no leap day and gives 60.
  for (auto [d, day] : {DateCase{{2026, 1, 1}, 1}, DateCase{{2026, 12, 31}, 365}, DateCase{{2024, 12, 31}, 366},
                        DateCase{{2024, 3, 1}, 61}, DateCase{{2100, 3, 1}, 60}})
    EXPECT_EQ(d.dayOfYear(), day) << d.year << "-" << d.month << "-" << d.day;
  EXPECT_EQ(Date::parse("2024-02-29"), (Date{2024, 2, 29}));
  EXPECT_EQ(Date::parse("2026-1-5"), (Date{2026, 1, 5}));
  // Some of these would pass a careless parser: 4294967297 is 2^32 + 1 and wraps to day 1 in 32
  // bits, and a lenient number reader would take the plus sign or stop quietly before the trailing
  // x.
  for (const char* bad : {"2026-02-29", "99999999999-01-01", "2026-01-4294967297", "2026-01-01x", "+2026-01-01",
                          "2026--1-01", "0000-01-01", "2026-01", ""})
    EXPECT_FALSE(Date::parse(bad).has_value()) << bad;

  // Two apps with the same seed must draw the same sequence, which lets a game be replayed. The
  // upper bound is left out, so 0 to 3 gives 0, 1 or 2.
  App a(42), b(42);
  for (int i = 0; i < 100; ++i) {
    const int x = a.randomRange(0, 3);
    EXPECT_EQ(x, b.randomRange(0, 3));
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 3);
  }
  // An empty range gives back its lower bound instead of failing.
  EXPECT_EQ(a.randomRange(5, 5), 5);
}

TEST(Executor, RunsHandedActionsAtTheEndOfTheFrameOnce) {
  Engine e;
  int runs = 0;
  e.executor().post([&] { ++runs; });
  // Posting only queues the action; it runs in the next frame and is then dropped, so the second
  // frame does not repeat it.
  EXPECT_EQ(runs, 0);
  e.frame(0.1);
  e.frame(0.1);
  EXPECT_EQ(runs, 1);
}

TEST(TimeScale, RefusesNegativeNonFiniteAndHugeScales) {
  Engine e;
  e.time().setTimeScale(-1);
  e.time().setTimeScale(std::numeric_limits<float>::quiet_NaN());
  e.time().setTimeScale(1e30f);  // a frame's game time would not fit in ticks
  e.time().setTimeScale(std::numeric_limits<float>::infinity());
  EXPECT_FLOAT_EQ(e.time().timeScale(), 1.0f);
  // Each refused scale leaves the old one in force and writes one entry, so four calls make four.
  // The count also relies on a new engine starting with an empty log.
  EXPECT_EQ(e.log().entries().size(), 4u);
  EXPECT_TRUE(e.log().contains("refused", LogLevel::Error));
  // The limit itself is accepted. A frame of 0.25 seconds then makes a game step of a hundred
  // times as many ticks, with nothing cut off.
  e.time().setTimeScale(Time::kMaxTimeScale);
  e.frame(0.25);
  EXPECT_EQ(e.time().gameStepTicks(), Time::toTicks(0.25) * 100);
}

}  // namespace
}  // namespace sp

namespace sp {
namespace {

TEST(StoreAndEngine, LaterStoreFailuresReachTheLogOfTheEngineThatOwnsTheStore) {
  if (!testing_support::kHasStoreFiles) GTEST_SKIP() << "the web game keeps no store files";
  // The process id keeps test processes running side by side out of each other's directory; the
  // removal clears whatever an earlier run with the same id left behind.
  const auto dir = std::filesystem::temp_directory_path() / ("sp_engine_store_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::unique_ptr<Prefs> store;
  {
    Log opening;  // gone before the failure happens
    store = Prefs::openFile(dir / "prefs.db", opening);
  }
  EngineOptions options;
  // The store moves to the engine, whose log must from now on receive its failures, as the log it
  // was opened with no longer exists.
  options.prefs = std::move(store);
  Engine engine(std::move(options));
  // Taking the directory away from under the open store makes the next save fail.
  std::filesystem::remove_all(dir);
  engine.prefs().setInt("PlayerCoins", 5);
  // The failed save does not lose the value: the store still answers with it from memory, and the
  // log tells of the failure.
  EXPECT_EQ(engine.prefs().getInt("PlayerCoins"), 5);
  EXPECT_TRUE(engine.log().contains("prefs: cannot save", LogLevel::Error));
}

}  // namespace
}  // namespace sp
