// Scene loading: by name, by index, reload, and in the background.
#include <gtest/gtest.h>

#include "engine/engine.h"

namespace sp {
namespace {

// Drives an Engine through scene loads one frame at a time and looks at what is findable after
// each frame. The scenes come from builder functions in a build list, addressed by name or by
// position. Background loads are followed through the progress of their operation object, with
// this component as the marker that shows whether the new scene is awake yet. The last tests check
// what a scene or engine leaves behind: live sequences and references to freed objects.
struct Built : Component {};

// Menu is index 0 and Level is index 1. The Level builder keeps the pointer, not the count, so the
// caller's int must live for as long as the list can still be used; null means no counting.
std::vector<SceneEntry> twoScenes(int* builds = nullptr) {
  return {{"Menu", [](Scene& s) { s.createObject("MenuThing"); }}, {"Level", [builds](Scene& s) {
                                                                      if (builds) ++*builds;
                                                                      s.createObject("Player").add<Built>();
                                                                    }}};
}

TEST(Scenes, LoadByNameIndexAndReload) {
  Engine engine;
  int builds = 0;
  engine.scenes().setBuildList(twoScenes(&builds));
  EXPECT_TRUE(engine.scenes().load(1));
  engine.frame(0.1);
  EXPECT_EQ(engine.scenes().active().name(), "Level");
  EXPECT_EQ(engine.scenes().active().buildIndex(), 1);
  // The reference watches the object of the first build. After the reload it must read empty while
  // the same path finds a new object, which proves a rebuild and not a reuse.
  Ref<Object> first(engine.findByPath("Player"));
  EXPECT_TRUE(engine.scenes().reload());
  engine.frame(0.1);
  EXPECT_FALSE(first);
  EXPECT_NE(engine.findByPath("Player"), nullptr);
  // One build for load(1) and one for the reload.
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(engine.scenes().load("Menu"));
  engine.frame(0.1);
  EXPECT_EQ(engine.scenes().active().name(), "Menu");
}

TEST(Scenes, UnknownScenesAreRefusedWithALogLine) {
  Engine engine;
  engine.scenes().setBuildList(twoScenes());
  EXPECT_FALSE(engine.scenes().load("Nowhere"));
  EXPECT_FALSE(engine.scenes().load(7));
  EXPECT_FALSE(engine.scenes().load(-1));
  EXPECT_EQ(engine.scenes().loadAsync("Nowhere"), nullptr);
  EXPECT_FALSE(engine.scenes().reload());  // the start-up scene is not in the list
  EXPECT_TRUE(engine.log().contains("'Nowhere' cannot be loaded", LogLevel::Error));
  // A frame runs after all the refusals, so a switch that had been left pending would show up as a
  // changed active scene.
  engine.frame(0.1);
  EXPECT_EQ(engine.scenes().active().name(), "");
}

TEST(Scenes, BackgroundLoadReportsNineTenthsThenSwitchesIn) {
  Engine engine;
  engine.scenes().setBuildList(twoScenes());
  auto op = engine.scenes().loadAsync("Level");
  ASSERT_NE(op, nullptr);
  EXPECT_FLOAT_EQ(op->progress(), 0.0f);
  engine.frame(0.1);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);  // the data is ready...
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(engine.findByPath("Player"), nullptr);  // ...but not switched in
  EXPECT_EQ(engine.findObjectOfType<Built>(), nullptr);
  engine.frame(0.1);
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(engine.scenes().active().name(), "Level");
  EXPECT_NE(engine.findObjectOfType<Built>(), nullptr);
}

// A scene built in stages: the builder's own objects, then one stage after another (a
// stage may add more); each stage leaves a named object behind.
SceneEntry staged(const char* name, int stages, bool nested) {
  // The builder runs in a later frame, after this function has returned, so it holds copies of
  // both arguments.
  return {name, [stages, nested](Scene& s) {
            s.createObject("Builder").add<Built>();
            for (int i = 0; i < stages; ++i)
              s.addBuildStage([i, nested](Scene& st) {
                // The stage runs after the loop has ended, hence the copy of i.
                st.createObject("Stage" + std::to_string(i));
                if (nested) st.addBuildStage([](Scene& n) { n.createObject("Nested"); });
              });
          }};
}

TEST(Scenes, BackgroundLoadBuildsAStageAFrameAndReportsEachOne) {
  struct Case {
    const char* name;
    int stages;
    bool nested;
    std::vector<float> progress;  // at the end of each frame before the switch-in
  };
  // Progress is 0.9 times the share of known pieces already built, the builder itself being one
  // piece. Two stages make three pieces: 0.3, 0.6, 0.9. In the second case one of two pieces gives
  // 0.45; the stage then adds another, so two of three give 0.6, and three of three 0.9.
  const Case cases[] = {
      {"two stages", 2, false, {0.3f, 0.6f, 0.9f}},
      {"a stage that adds one", 1, true, {0.45f, 0.6f, 0.9f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.scenes().setBuildList({staged("Level", c.stages, c.nested)});
    auto op = engine.scenes().loadAsync("Level");
    ASSERT_NE(op, nullptr);
    std::vector<float> seen;
    // The limit of ten keeps a load that never finishes from hanging the test; the size check
    // below then fails instead.
    while (!op->isDone() && seen.size() < 10) {
      engine.frame(0.1);
      if (!op->isDone()) {
        seen.push_back(op->progress());
        EXPECT_EQ(engine.findObjectOfType<Built>(), nullptr) << "asleep until it switches in";
      }
    }
    ASSERT_EQ(seen.size(), c.progress.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_FLOAT_EQ(seen[i], c.progress[i]) << "frame " << i;
    // An exact comparison, unlike the ones above: the last reading before the switch must be 0.9f
    // itself, with no rounding left over from the stages.
    EXPECT_EQ(seen.back(), 0.9f);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_NE(engine.findObjectOfType<Built>(), nullptr);
    for (int i = 0; i < c.stages; ++i) EXPECT_NE(engine.findByPath("Stage" + std::to_string(i)), nullptr);
    EXPECT_EQ(engine.findByPath("Nested") != nullptr, c.nested);
  }
}

TEST(Scenes, ADirectLoadBuildsEveryStageAtOnce) {
  Engine engine;
  // Both stages add a stage of their own while the scene is being built, so the one frame below
  // has to run late additions too.
  engine.scenes().setBuildList({staged("Level", 2, true)});
  engine.scenes().load("Level");
  engine.frame(0.1);
  for (const char* path : {"Builder", "Stage0", "Stage1", "Nested"})
    EXPECT_NE(engine.findByPath(path), nullptr) << path;
}

TEST(Scenes, UnloadingClearsSequencesAndTheNextSceneStartsClean) {
  Engine engine;
  // Its sequence never ends by itself, so the count can fall to zero only because the scene was
  // unloaded.
  struct Looper : Component {
    Sequence loop() {
      for (;;) co_await nextFrame();
    }
    void start() override { startSequence(loop()); }
  };
  engine.scenes().setBuildList({{"A", [](Scene& s) { s.createObject("L").add<Looper>(); }}, {"B", nullptr}});
  engine.scenes().load("A");
  engine.runFrames(3);
  EXPECT_EQ(engine.scheduler().liveCount(), 1u);
  engine.scenes().load("B");
  engine.frame(0.1);
  EXPECT_EQ(engine.scheduler().liveCount(), 0u);
}

TEST(References, ReadEmptyOnceTheTargetIsFreedAtTheEndOfTheFrame) {
  Engine engine;
  Object& o = engine.activeScene().createObject("Target");
  auto& c = o.add<Built>();
  Ref<Object> obj(o);
  Ref<Component> comp(c);
  Ref<Built> typed = comp.as<Built>();
  EXPECT_TRUE(typed);
  // Destroys the component alone. The object lives on, so its reference stays valid while both
  // component references, the base one and the typed one made from it, go empty together.
  c.destroy();
  engine.frame(0.1);
  EXPECT_TRUE(obj);
  EXPECT_FALSE(comp);
  EXPECT_FALSE(typed);
  EXPECT_EQ(o.get<Built>(), nullptr);
  o.destroy();
  engine.frame(0.1);
  EXPECT_FALSE(obj);
}

TEST(References, StaticReferencesFromAnEarlierEngineReadEmpty) {
  // Static, so it outlives the engine of the inner block and is read after that engine and its
  // objects are gone.
  static Ref<Object> lingering;
  {
    Engine engine;
    lingering = Ref<Object>(engine.activeScene().createObject("Old"));
    EXPECT_TRUE(lingering);
  }
  EXPECT_FALSE(lingering);
}

}  // namespace
}  // namespace sp
