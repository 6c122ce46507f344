// Life-cycle order: record every call in a log and compare the whole order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp {
namespace {

// Checks the order of component hooks: Recorder components write a line for each hook, such as
// "awake A", into a shared Journal, and the tests compare the whole list, so an extra call fails
// just as a missing one does. Clearing the lines between steps ties each hook to the frame it ran
// in. Tests about lifetime, searches, messages or surviving objects look at a Ref, a result or a
// counter instead. Scene loads and destroys take effect at the end of a frame, so a frame has to
// run before their outcome is checked.
struct Journal {
  std::vector<std::string> lines;
  void add(std::string s) { lines.push_back(std::move(s)); }
};

// Holds the journal by reference, so the Journal must live longer than the component. Derived
// kinds that override a hook have to call the Recorder version too, or their line is lost.
class Recorder : public Component {
 public:
  explicit Recorder(Journal& j) : journal(j) {}
  Journal& journal;
  std::string id() const { return object().name(); }

 protected:
  void awake() override { journal.add("awake " + id()); }
  void onEnable() override { journal.add("enable " + id()); }
  void start() override { journal.add("start " + id()); }
  void update() override { journal.add("update " + id()); }
  void onDisable() override { journal.add("disable " + id()); }
  void onDestroy() override { journal.add("destroy " + id()); }
};

using Lines = std::vector<std::string>;

TEST(Lifecycle, SceneLoadWakesEverythingBeforeAnyStart) {
  Journal j;  // outlives the engine, whose teardown still reports
  Engine engine;
  engine.scenes().setBuildList({{"Level", [&](Scene& s) {
                                   s.createObject("A").add<Recorder>(j);
                                   Object& b = s.createObject("B");
                                   b.add<Recorder>(j);
                                   b.createChild("C").add<Recorder>(j);
                                   // Off gets its Recorder while still active and is switched off
                                   // only afterwards. Its absence from both lists shows that
                                   // waking waits until the build function is done.
                                   Object& off = s.createObject("Off");
                                   off.add<Recorder>(j);
                                   off.setActive(false);
                                 }}});
  ASSERT_TRUE(engine.scenes().load("Level"));
  engine.frame(0.1);  // the load switches in at the end of this frame
  // Awake and enable come in pairs, object by object, with the child C after its parent B. No
  // start is in the list, because the switch comes after this frame's start phase.
  EXPECT_EQ(j.lines, (Lines{"awake A", "enable A", "awake B", "enable B", "awake C", "enable C"}));
  j.lines.clear();
  engine.frame(0.1);
  // The start phase goes through all three objects before the first update, so an update can rely
  // on what the others prepared in start.
  EXPECT_EQ(j.lines, (Lines{"start A", "start B", "start C", "update A", "update B", "update C"}));
}

TEST(Lifecycle, ActivatedLaterWakesAtOnceAndStartsAtNextStartPhase) {
  Journal j;  // outlives the engine, whose teardown still reports
  Engine engine;
  Object& o = engine.activeScene().createObject("Late");
  o.setActive(false);
  o.add<Recorder>(j);
  engine.frame(0.1);
  EXPECT_TRUE(j.lines.empty());
  o.setActive(true);
  // No frame has run since setActive(true): both hooks are called inside it, while start still
  // waits for a frame.
  EXPECT_EQ(j.lines, (Lines{"awake Late", "enable Late"}));
  j.lines.clear();
  engine.frame(0.1);
  EXPECT_EQ(j.lines, (Lines{"start Late", "update Late"}));
  j.lines.clear();
  o.setActive(false);
  o.setActive(true);
  engine.frame(0.1);
  EXPECT_EQ(j.lines, (Lines{"disable Late", "enable Late", "update Late"}));  // awake and start only once
}

class Spawner : public Component {
 public:
  explicit Spawner(Journal& j) : journal(j) {}
  Journal& journal;

 protected:
  void update() override {
    // Without this guard each frame would create one more object, and the second frame's list
    // would also hold a new awake and enable.
    if (spawned_) return;
    spawned_ = true;
    scene().createObject("Spawned").add<Recorder>(journal);
  }

 private:
  bool spawned_ = false;
};

TEST(Lifecycle, SomethingCreatedDuringUpdateFirstRunsNextFrame) {
  Journal j;  // outlives the engine, whose teardown still reports
  Engine engine;
  engine.activeScene().createObject("S").add<Spawner>(j);
  engine.frame(0.1);
  // The new object wakes inside Spawner's update, but the running frame gives it neither start nor
  // update. Both follow in the next frame, in that order.
  EXPECT_EQ(j.lines, (Lines{"awake Spawned", "enable Spawned"}));
  j.lines.clear();
  engine.frame(0.1);
  EXPECT_EQ(j.lines, (Lines{"start Spawned", "update Spawned"}));
}

TEST(Lifecycle, DestroyIsDeferredAndChildrenGoFirst) {
  Journal j;  // outlives the engine, whose teardown still reports
  Engine engine;
  Object& parent = engine.activeScene().createObject("P");
  parent.add<Recorder>(j);
  parent.createChild("K").add<Recorder>(j);
  engine.frame(0.1);
  j.lines.clear();
  Ref<Object> ref(parent);
  // The references are taken before destroy(), since they are what later shows that parent and
  // child are both gone.
  Ref<Object> child(parent.children()[0].get());
  parent.destroy();
  EXPECT_TRUE(ref);  // still there until the end of the frame
  engine.frame(0.1);
  // Destroyed objects still get their update in the frame that removes them. The child is then
  // disabled and destroyed completely before its parent's disable, so a parent's hooks run when
  // the child is already gone.
  EXPECT_EQ(j.lines, (Lines{"update P", "update K", "disable K", "destroy K", "disable P", "destroy P"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(child);
}

TEST(Lifecycle, DestroyAfterDelayUsesGameTime) {
  Engine engine;
  Object& o = engine.activeScene().createObject("Timed");
  Ref<Object> ref(o);
  o.destroy(1.0);
  // With the scale at 0, five seconds of frames add nothing to game time, so the delay of 1.0 is
  // still whole afterwards.
  engine.time().setTimeScale(0);
  engine.run(5.0, 0.1);
  EXPECT_TRUE(ref);
  engine.time().setTimeScale(1);
  // Nine frames of 0.1 bring game time to 0.9, short of the delay; the tenth reaches 1.0 and the
  // object goes at its end.
  engine.runFrames(9, 0.1);
  EXPECT_TRUE(ref);
  engine.frame(0.1);
  EXPECT_FALSE(ref);
}

TEST(Lifecycle, FindsByTagAndKindOnlyAmongActiveObjects) {
  Journal j;  // outlives the engine, whose teardown still reports
  Engine engine;
  Object& a = engine.activeScene().createObject("A");
  a.setTag("Player");
  a.add<Recorder>(j);
  Object& b = engine.activeScene().createObject("B");
  b.setTag("Player");
  EXPECT_EQ(engine.findWithTag("Player"), &a);
  EXPECT_EQ(engine.findAllWithTag("Player").size(), 2u);
  a.setActive(false);
  // While both are active the search gives A, the one created first. With A inactive it passes on
  // to B, and the only Recorder, which sits on A, is not found either.
  EXPECT_EQ(engine.findWithTag("Player"), &b);
  EXPECT_EQ(engine.findObjectOfType<Recorder>(), nullptr);
  a.setActive(true);
  EXPECT_NE(engine.findObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(engine.findByPath("A"), &a);
}

// Searches by kind are remembered between frames: each must still see components that
// came, went with their object or alone, moved to the surviving scene, or came back.
TEST(Lifecycle, FindsByKindAfterComponentsComeAndGo) {
  struct Marker : Component {
    int n = 0;
  };
  Engine engine;
  Scene& scene = engine.activeScene();
  // Lists the markers in the order the search returns them, so the checks cover order as well as
  // presence.
  auto numbers = [&] {
    std::vector<int> out;
    for (Marker* m : engine.findObjectsOfType<Marker>()) out.push_back(m->n);
    return out;
  };
  Object& first = scene.createObject("First");
  first.add<Marker>().n = 1;
  EXPECT_EQ(numbers(), (std::vector<int>{1}));
  Object& second = scene.createObject("Second");
  auto& two = second.add<Marker>();
  two.n = 2;
  second.createChild("Child").add<Marker>().n = 3;
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3}));
  // Removes only the component: Second and its child stay, and marker 3 is still found. The
  // removal is deferred, hence the frame before the check.
  two.destroy();
  engine.frame(0.1);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3}));
  first.dontDestroyOnLoad();
  EXPECT_EQ(numbers(), (std::vector<int>{3, 1})) << "the active scene first, then the surviving objects";
  // Takes the child along, so marker 3 goes too and only the surviving object's marker 1 is left.
  second.destroy();
  engine.frame(0.1);
  EXPECT_EQ(numbers(), (std::vector<int>{1}));
  EXPECT_EQ(engine.findObjectOfType<Marker>()->n, 1);
  scene.createObject("Third").add<Marker>().n = 4;
  EXPECT_EQ(numbers(), (std::vector<int>{4, 1}));

  // Enough going at once that the scene compacts its lists, some of it before the
  // search had seen it.
  std::vector<Object*> crowd;
  for (int i = 0; i < 200; ++i) {
    crowd.push_back(&scene.createObject("Crowd"));
    crowd.back()->add<Marker>().n = 10 + i;
    // The result is dropped; the call matters because it makes the search remember the first
    // hundred, while the other hundred are added after it.
    if (i == 99) numbers();
  }
  // The expected order is 4 from Third, then the odd-numbered crowd 11, 13 up to 209, then 5 from
  // Last, and 1 at the end because First is among the surviving objects.
  std::vector<int> expected{4};
  for (int i = 0; i < 200; ++i)
    if (i % 2 == 0)
      crowd[static_cast<std::size_t>(i)]->destroy();
    else
      expected.push_back(10 + i);
  engine.frame(0.1);
  scene.createObject("Last").add<Marker>().n = 5;
  expected.push_back(5);
  expected.push_back(1);
  EXPECT_EQ(numbers(), expected);
}

class Listener : public Component {
 public:
  int heard = 0;

 protected:
  bool onMessage(std::string_view m) override {
    // The return value says whether the message was answered. A false from the only component
    // makes sendMessage return false and log the error.
    if (m != "PickUpItem") return false;
    ++heard;
    return true;
  }
};

TEST(Lifecycle, SendMessageReachesAnswerersAndLogsWhenNoneAnswers) {
  Engine engine;
  Object& o = engine.activeScene().createObject("Pickup");
  auto& l = o.add<Listener>();
  EXPECT_TRUE(o.sendMessage("PickUpItem"));
  EXPECT_EQ(l.heard, 1);
  EXPECT_FALSE(o.sendMessage("Nothing"));
  EXPECT_TRUE(engine.log().contains("'Nothing' sent to 'Pickup' has no receiver", LogLevel::Error));
}

TEST(Lifecycle, TemplateCopiesAtPositionAndRotationWakeAsOne) {
  Journal j;  // outlives the engine, whose teardown still reports
  Engine engine;
  Template t{"Crate", [&](Object& root) {
               root.add<Recorder>(j);
               root.createChild("Lid").add<Recorder>(j);
             }};
  Object& copy = engine.activeScene().instantiate(t, Vec3{1, 2, 3}, yawPitch(90));
  EXPECT_EQ(j.lines, (Lines{"awake Crate", "enable Crate", "awake Lid", "enable Lid"}));
  EXPECT_EQ(copy.transform().position(), (Vec3{1, 2, 3}));
  // A yaw of 90 degrees turns forward to -X. The lid has no offset of its own, so its height is
  // the crate's 2.
  EXPECT_NEAR(copy.transform().forward().x, -1.0f, 1e-5f);
  EXPECT_NEAR(copy.find("Lid")->transform().position().y, 2.0f, 1e-5f);
}

TEST(Lifecycle, SurvivingObjectKeepsItsStateAcrossLoads) {
  Engine engine;
  struct Counter : Component {
    int frames = 0;
    void update() override { ++frames; }
  };
  engine.scenes().setBuildList({{"One",
                                 [](Scene& s) {
                                   Object& keep = s.createObject("Keeper");
                                   keep.add<Counter>();
                                   keep.dontDestroyOnLoad();
                                   s.createObject("Gone");
                                 }},
                                {"Two", [](Scene& s) { s.createObject("Other"); }}});
  engine.scenes().load("One");
  engine.runFrames(4);
  Object* keeper = engine.findByPath("Keeper");
  ASSERT_NE(keeper, nullptr);
  Ref<Object> gone(engine.findByPath("Gone"));
  ASSERT_TRUE(gone);
  engine.scenes().load("Two");
  engine.frame(0.1);
  EXPECT_FALSE(gone);
  ASSERT_EQ(engine.findByPath("Keeper"), keeper);
  engine.runFrames(2);
  // The first of the four frames only switches the scene in, which leaves 3 updates. The frame
  // that loads "Two" adds 1 before the switch and the last two add 2, making 6; a rebuilt or
  // restarted Counter would show fewer.
  EXPECT_EQ(keeper->get<Counter>()->frames, 6);
  EXPECT_EQ(engine.scenes().active().name(), "Two");
}

TEST(Lifecycle, ARootThatKeepsItselfAliveInItsAwakeDoesNotSkipTheNextRoot) {
  Journal j;
  Engine engine;
  struct Keeper : Recorder {
    using Recorder::Recorder;
    void awake() override {
      Recorder::awake();
      // Moves the object out of the loading scene while that scene is still waking its roots. A
      // walk by plain index would then step over Next, whose lines would be missing below.
      object().dontDestroyOnLoad();
    }
  };
  engine.scenes().setBuildList({{"S", [&](Scene& s) {
                                   s.createObject("Keeper").add<Keeper>(j);
                                   s.createObject("Next").add<Recorder>(j);
                                 }}});
  engine.scenes().load("S");
  engine.frame(0.1);
  EXPECT_EQ(j.lines, (Lines{"awake Keeper", "enable Keeper", "awake Next", "enable Next"}));
}

}  // namespace
}  // namespace sp
