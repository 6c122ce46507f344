// The singletons of an engine: set on wake, replaced by the next, empty once gone, and
// never shared with another engine.
#include <gtest/gtest.h>

#include <optional>

#include "engine/engine.h"

namespace sp {
namespace {

// Runs whole engines and checks which component the singleton lookup returns after a wake, a
// destroy and a scene load. A Controller registers itself under two types as it wakes, so a single
// object answers both lookups. A Watcher stores what the lookup gives during its own teardown and
// passes it out through a reference. The long test is one chain: each step starts from the holder
// the step before it left.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual int id() const = 0;
};

// Registers itself as the engine's Controller and as its Reporter when it wakes.
class Controller : public Component, public Reporter {
 public:
  explicit Controller(int id) : id_(id) {}
  int id() const override { return id_; }

 protected:
  void awake() override {
    engine().singletons().set<Controller>(*this);
    engine().singletons().set<Reporter>(*this);
  }

 private:
  int id_;
};

// Looks the controller up while its scene is torn down, after the destroy callbacks of
// its children.
class Watcher : public Component {
 public:
  // The referenced optional must outlive the scene, since it is written in the frame that unloads
  // it.
  explicit Watcher(std::optional<Controller*>& seen) : seen_(seen) {}

 protected:
  void onDestroy() override { seen_ = engine().singletons().get<Controller>(); }

 private:
  // Optional around a pointer tells "onDestroy did not run" (no value) from "ran and found
  // nothing" (a null value).
  std::optional<Controller*>& seen_;
};

TEST(Singletons, TheLatestToWakeHoldsItUntilItIsDestroyedOrItsSceneGoes) {
  Engine engine;
  engine.scenes().setBuildList({{"Level", [](Scene& s) { s.createObject("Controller").add<Controller>(1); }},
                                {"Menu", [](Scene& s) { s.createObject("Menu"); }}});
  EXPECT_EQ(engine.singletons().get<Controller>(), nullptr);
  engine.scenes().load("Level");
  engine.frame(0.1);
  Controller* first = engine.singletons().get<Controller>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id(), 1);
  EXPECT_EQ(engine.singletons().get<Reporter>(), first) << "one component may hold several kinds";

  Object& second = engine.activeScene().createObject("Second");
  auto& replacement = second.add<Controller>(2);
  EXPECT_EQ(engine.singletons().get<Controller>(), &replacement);
  EXPECT_EQ(engine.singletons().get<Reporter>(), &replacement);
  // The destroy is deferred: the lookup still returns this component until the next frame has run.
  second.destroy();
  EXPECT_EQ(engine.singletons().get<Controller>(), &replacement) << "until the end of the frame";
  engine.frame(0.1);
  EXPECT_EQ(engine.singletons().get<Controller>(), nullptr) << "an earlier holder does not come back";

  std::optional<Controller*> seenWhileUnloading;
  Object& watcher = engine.activeScene().createObject("Watcher");
  watcher.add<Watcher>(seenWhileUnloading);
  // The child's Controller wakes inside add, so it is the holder before another frame runs. Being
  // below the watcher, it is destroyed first.
  watcher.createChild("Third").add<Controller>(3);
  ASSERT_NE(engine.singletons().get<Controller>(), nullptr);
  engine.scenes().load("Menu");
  engine.frame(0.1);
  ASSERT_TRUE(seenWhileUnloading.has_value());
  EXPECT_EQ(*seenWhileUnloading, nullptr) << "destroyed, though not yet freed";
  EXPECT_EQ(engine.singletons().get<Controller>(), nullptr);
  EXPECT_EQ(engine.singletons().get<Reporter>(), nullptr);
}

TEST(Singletons, EachEngineHasItsOwn) {
  // Both engines are alive together, so a registry shared between them would show up in the
  // lookups below.
  Engine a;
  Engine b;
  auto& inA = a.activeScene().createObject("Controller").add<Controller>(1);
  EXPECT_EQ(b.singletons().get<Controller>(), nullptr);
  auto& inB = b.activeScene().createObject("Controller").add<Controller>(2);
  EXPECT_EQ(a.singletons().get<Controller>(), &inA) << "B's wake does not replace A's";
  EXPECT_EQ(b.singletons().get<Controller>(), &inB);
}

}  // namespace
}  // namespace sp
