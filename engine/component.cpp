/*
 * Moves a component through its life cycle and forwards its service calls to the engine that owns
 * its object. Each run step sets its state flag before calling the virtual hook, so code inside
 * the hook already sees the new state. Destruction and sequences are handed on to the engine's
 * queue and scheduler.
 */
#include "engine/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace sp {

Component::~Component() {
  // A destroy callback may have started a sequence on this component: end it too.
  if (object_ && (hosted_.count != 0 || owned_.count != 0)) endSequences(true);
  releaseToken();
}

// This and the accessors below go through object_, which is still null in a component's
// constructor.
Transform& Component::transform() const {
  return object_->transform();
}
Scene& Component::scene() const {
  return object_->scene();
}
Engine& Component::engine() const {
  return object_->engine();
}
Log& Component::log() const {
  return engine().log();
}
Time& Component::time() const {
  return engine().time();
}
Prefs& Component::prefs() const {
  return engine().prefs();
}

bool Component::isActiveAndEnabled() const {
  return live_;
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before awake, after destruction, or in an inactive object or scene, only the flag changes and
  // no callback runs.
  if (!woken_ || destroyed_ || !object_->activeInHierarchy() || !object_->scene().live()) return;
  if (enabled && !live_) runEnable();
  if (!enabled && live_) runDisable();
}

std::string Component::kindName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence the free deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // "sp::BoxCollider" becomes "BoxCollider"; a name without "::" is returned whole.
  const auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

SequenceHandle Component::startSequence(Sequence sequence, std::string debugName) {
  return engine().scheduler().start(*this, std::move(sequence), std::move(debugName));
}

void Component::stopSequence(SequenceHandle handle) {
  engine().scheduler().stopHostedBy(*this, handle);
}

void Component::stopAllSequences() {
  endSequences(false);
}

void Component::endSequences(bool includeOwned) {
  Scheduler& scheduler = engine().scheduler();
  // Stopping edits these lists: work on copies.
  if (hosted_.count != 0)
    for (SequenceId id : Scheduler::idsOfHosted(hosted_)) scheduler.stop(SequenceHandle(id));
  if (includeOwned && owned_.count != 0)
    for (SequenceId id : Scheduler::idsOfOwned(owned_)) scheduler.stop(SequenceHandle(id));
}

void Component::destroy() {
  // Repeated calls queue the component only once.
  if (destroyPending_ || destroyed_) return;
  destroyPending_ = true;
  engine().queueDestroy(*this);
}

void Component::runAwake() {
  woken_ = true;
  awake();
}

void Component::runEnable() {
  live_ = true;
  onEnable();
  // Start is queued, not called here; once it has run, enabling again does not queue it.
  if (!started_) object_->scene().queueStart(*this);
}

void Component::runDisable() {
  live_ = false;
  onDisable();
}

void Component::runDestroy() {
  destroyed_ = true;
  // A component that never woke gets no onDestroy.
  if (woken_) onDestroy();
}

void Component::runStart() {
  started_ = true;
  start();
}

}  // namespace sp
