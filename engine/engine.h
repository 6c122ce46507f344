#pragma once
// The engine: one per game run or test, owning every service and the loaded scenes.
// Nothing is global: a fresh Engine starts from nothing.
//
// One frame, in this order:
//  1. time advances: the real step (fixed in tests) x the time scale is the game step;
//  2. start steps of every component woken and not yet started;
//  3. physics steps at a fixed step of game time (none while the time scale is 0), each
//     running fixedUpdate and then the trigger contacts;
//  4. per-frame updates;
//  5. timed sequences resume: every wait ended by this frame's game time, then every
//     wait for one frame;
//  6. end of frame: the main-thread executor's actions, due delayed destroys, deferred
//     destroys (destroy callbacks run), then a requested scene load switches in.
// The platform's services (the ads SDKs) are pumped by the real step just before the
// updates. While the app is suspended (App::suspended) a frame is only that: game time
// stands still, nothing of the game runs, sound holds and input is dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/bindings.h"
#include "engine/executor.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/sequence.h"
#include "engine/singletons.h"
#include "engine/time.h"
#include "engine/ui/focus.h"
#include "engine/ui/screen.h"

namespace sp {

struct EngineOptions {
  std::unique_ptr<Prefs> prefs;  // in memory when not given
  std::unique_ptr<App> app;      // the headless app services when not given
  std::uint64_t seed = 1;        // of the random source
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Log& log() { return log_; }
  Time& time() { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  Prefs& prefs() { return *prefs_; }
  App& app() { return *app_; }
  Input& input() { return input_; }
  // The player's keys for each action, loaded from the store when the engine starts.
  Bindings& bindings() { return bindings_; }
  // The control the gamepad has focused on the interface.
  UiFocus& focus() { return focus_; }
  Audio& audio() { return audio_; }
  Physics& physics() { return physics_; }
  MainThreadExecutor& executor() { return executor_; }
  SceneManager& scenes() { return scenes_; }
  // The game's singletons, looked up through the engine that owns them.
  Singletons& singletons() { return singletons_; }
  Scene& activeScene() { return scenes_.active(); }
  // The screen the interface is laid out on; the host sets it whenever the window or
  // its safe area changes (the 1280 x 720 reference until then).
  const ScreenLayout& screen() const { return screen_; }
  void setScreen(const ScreenLayout& screen) { screen_ = screen; }

  // Hand the store over (a restart of the game keeps it); the engine goes on with an
  // empty one in memory until it is destroyed.
  std::unique_ptr<Prefs> takePrefs();

  // Platform services that run whether or not the game is suspended (an ad on screen
  // must be able to close), with each frame's real step.
  using PlatformPump = std::function<void(double realSeconds)>;
  std::uint64_t addPlatformPump(PlatformPump pump);
  void removePlatformPump(std::uint64_t id);

  void frame(double realSeconds);
  // Frames of `step` real seconds until `seconds` of real time have passed.
  void run(double seconds, double step = 1.0 / 60.0);
  void runFrames(int frames, double step = 1.0 / 60.0);

  // Queries over the loaded scenes, active objects only.
  Object* findWithTag(std::string_view tag);
  std::vector<Object*> findAllWithTag(std::string_view tag);
  Object* findByPath(std::string_view path);
  template <class T>
  T* findObjectOfType() {
    T* found = nullptr;
    forEachLoadedComponentOfKind<T>([&](T& t) {
      if (!found && t.object().activeInHierarchy()) found = &t;
    });
    return found;
  }
  template <class T>
  std::vector<T*> findObjectsOfType() {
    std::vector<T*> out;
    forEachLoadedComponentOfKind<T>([&](T& t) {
      if (t.object().activeInHierarchy()) out.push_back(&t);
    });
    return out;
  }
  // Components of kind T, in the same order as forEachLoadedComponent; `f` must not add
  // or remove components.
  template <class T, class F>
  void forEachLoadedComponentOfKind(F&& f) {
    scenes_.active().forEachComponentOfKind<T>(f);
    scenes_.persistent().forEachComponentOfKind<T>(f);
  }
  // The active scene first, then the objects that survive scene loads.
  template <class F>
  void forEachLoadedComponent(F&& f) {
    scenes_.active().forEachComponent(f);
    scenes_.persistent().forEachComponent(f);
  }
  template <class F>
  void forEachLoadedObject(F&& f) {
    scenes_.active().forEachObject(f);
    scenes_.persistent().forEachObject(f);
  }

  // Engine internals.
  std::uint64_t nextSerial() { return ++serial_; }
  void queueDestroy(Object& object) { destroyQueue_.emplace_back(&object); }
  void queueDestroy(Component& component) { componentDestroyQueue_.emplace_back(&component); }
  void scheduleDestroy(Object& object, double delaySeconds);

 private:
  void runPhysics();
  void runPlatformPumps();
  void endOfFrame();
  void flushDestroys();

  std::uint64_t serial_ = 0;
  Log log_;
  Time time_{log_};
  Scheduler scheduler_{time_, log_};
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<App> app_;
  Input input_;
  Bindings bindings_;
  UiFocus focus_;
  Audio audio_{time_};
  Physics physics_;
  MainThreadExecutor executor_;
  Singletons singletons_;
  ScreenLayout screen_;
  Ticks physicsNow_ = 0;
  struct DelayedDestroy {
    Ref<Object> object;
    Ticks deadline;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  // Shared, so that a frame can call them from a snapshot (reused, no allocation) while
  // a pump adds or removes pumps.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<PlatformPump>>> pumps_;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<PlatformPump>>> pumpsRunning_;
  // Declared last: scenes go first, while the services they use still exist.
  SceneManager scenes_;
};

}  // namespace sp
