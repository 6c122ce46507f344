#pragma once
// Components: the behaviour attached to an object. The engine calls the life-cycle
// steps in a fixed order (see engine.h for the frame):
//   awake      once, when the object is first active in the scene (at load: every
//              awake of the scene runs before any start)
//   onEnable   each time the component becomes active and enabled
//   start      once, at the first start phase after it is awake, active and enabled
//   update     every frame, fixedUpdate every physics step, once started
//   onTriggerEnter / onTriggerStay / onTriggerExit, during physics steps
//   onDisable  when it stops being active and enabled
//   onDestroy  once, when a component that was awake is destroyed
// Something started during a phase first runs in the next phase of its kind.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/sequence.h"

namespace sp {

class Object;
class Scene;
class Engine;
class Transform;
class Collider;
class Log;
class Time;
class Prefs;

class Component : public Trackable {
 public:
  Component() = default;
  ~Component() override;

  Object& object() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;
  Engine& engine() const;
  Log& log() const;
  Time& time() const;
  Prefs& prefs() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  bool destroyed() const { return destroyed_; }

  // The kind as shown to people ("BoxCollider"): the class name without namespace.
  std::string kindName() const;

  // Timed sequences hosted by this component.
  SequenceHandle startSequence(Sequence sequence, std::string debugName = "sequence");
  void stopSequence(SequenceHandle handle);
  void stopAllSequences();
  std::size_t sequenceCount() const { return hosted_.count; }

  // Destroy this component at the end of the frame.
  void destroy();

 protected:
  virtual void onAttach() {}  // right after it is added, before any other step
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // A named message sent to the object (Object::sendMessage); true when handled.
  virtual bool onMessage(std::string_view /*message*/) { return false; }

 private:
  friend class Object;
  friend class Scene;
  friend class Engine;
  friend class Physics;
  friend class Scheduler;
  friend class Collider;

  void runAwake();
  void runEnable();
  void runDisable();
  void runStart();
  void runDestroy();
  void endSequences(bool includeOwned);

  Object* object_ = nullptr;
  std::uint64_t serial_ = 0;
  bool enabled_ = true;
  bool woken_ = false;
  bool started_ = false;
  bool live_ = false;  // active, enabled and awake: onEnable has run, onDisable not yet
  bool destroyPending_ = false;
  bool destroyed_ = false;
  // Lists threaded through the scheduler's records in the order the sequences started,
  // which is the order they end in; any one is unlinked at once however many there are.
  SequenceList hosted_;
  SequenceList owned_;
};

}  // namespace sp
