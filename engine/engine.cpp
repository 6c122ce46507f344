/*
 * Drives the game one frame at a time: clocks first, then starts, physics, platform pumps,
 * updates, due sequences and the end-of-frame work. A suspended frame stops after the pumps and
 * drops its input. Where both scenes take part in a phase, the persistent one goes before the
 * active one. Destruction is queued and carried out at the end of the frame, after the phases that
 * may ask for it.
 */
#include "engine/engine.h"

#include <algorithm>

#include "engine/camera.h"

namespace sp {

Engine::Engine(EngineOptions options)
    : prefs_(options.prefs ? std::move(options.prefs) : Prefs::inMemory()),
      app_(options.app ? std::move(options.app) : std::make_unique<App>(options.seed)),
      scenes_(*this) {
  prefs_->setLog(log_);
  bindings_.load(*prefs_, log_);
}

Engine::~Engine() {
  // Done while the engine's services still exist, since component code such as
  // AudioSource::onDisable() reaches them through the engine.
  scenes_.unloadAll();
  scheduler_.stopAll();
}

std::unique_ptr<Prefs> Engine::takePrefs() {
  auto taken = std::move(prefs_);
  // frame() uses the store without a null check, so another must take its place.
  prefs_ = Prefs::inMemory();
  return taken;  // the next owner points it at its own log
}

std::uint64_t Engine::addPlatformPump(PlatformPump pump) {
  const std::uint64_t id = nextSerial();
  // Shared, so the copy made for a round keeps a pump alive even if it removes itself while
  // running.
  pumps_.emplace_back(id, std::make_shared<PlatformPump>(std::move(pump)));
  return id;
}

void Engine::removePlatformPump(std::uint64_t id) {
  std::erase_if(pumps_, [id](const auto& p) { return p.first == id; });
}

void Engine::runPlatformPumps() {
  const double step = time_.unscaledDeltaTime();
  pumpsRunning_ = pumps_;  // a pump may add or remove pumps
  // A pump removed earlier in this round is skipped; one added during it first runs next frame.
  for (const auto& [id, pump] : pumpsRunning_)
    if (std::any_of(pumps_.begin(), pumps_.end(), [id = id](const auto& p) { return p.first == id; })) (*pump)(step);
  pumpsRunning_.clear();
}

void Engine::frame(double realSeconds) {
  // Read once: if a pump below releases the last hold, play resumes with the next frame, not
  // halfway through this one.
  const bool suspended = app_->suspended();
  time_.beginFrame(realSeconds, suspended);
  audio_.beginFrame(suspended);
  prefs_->beginFrame();
  if (suspended) {
    runPlatformPumps();
    input_.drop();
    return;
  }
  scenes_.persistent().runStarts();
  scenes_.active().runStarts();
  runPhysics();
  runPlatformPumps();
  scenes_.persistent().runUpdates();
  scenes_.active().runUpdates();
  scheduler_.resumeDue();
  endOfFrame();
}

void Engine::run(double seconds, double step) {
  const Ticks end = time_.realTicks() + Time::toTicks(seconds);
  // Half a step is allowed for in the loop, so the count goes to the nearest frame: 1.0 s in steps
  // of 0.3 takes 3, as 0.9 + 0.15 is past the end.
  const Ticks stepTicks = std::max<Ticks>(1, Time::toTicks(step));
  while (time_.realTicks() + stepTicks / 2 < end) frame(step);
}

void Engine::runFrames(int frames, double step) {
  for (int i = 0; i < frames; ++i) frame(step);
}

void Engine::runPhysics() {
  constexpr int kMaxStepsPerFrame = 16;
  const Ticks step = Time::toTicks(Time::kFixedStepSeconds);
  int steps = 0;
  // Time short of a whole step stays for the next frame: if a step were 20 ms, 50 ms would run two
  // and leave 10.
  while (physicsNow_ + step <= time_.gameTicks()) {
    if (steps == kMaxStepsPerFrame) {  // too far behind: drop the backlog rather than spiral
      physicsNow_ = time_.gameTicks();
      break;
    }
    physicsNow_ += step;
    time_.setInFixedStep(true);
    scenes_.persistent().runFixedUpdates();
    scenes_.active().runFixedUpdates();
    physics_.runTriggers();
    time_.setInFixedStep(false);
    ++steps;
  }
}

void Engine::scheduleDestroy(Object& object, double delaySeconds) {
  // The deadline is in game time and is checked only in endOfFrame(), which suspended frames do
  // not reach.
  delayedDestroys_.push_back({Ref<Object>(&object), time_.gameTicks() + Time::toTicks(delaySeconds)});
}

void Engine::flushDestroys() {
  // A destroy callback may destroy more: a few rounds, each at the end of this frame.
  for (int round = 0; round < 8 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
    // Moved out first, so that callbacks queue into an empty list and not the one being walked.
    // Whatever eight rounds leave waits for the next frame.
    auto components = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& ref : components)
      if (Component* c = ref.get()) c->object().scene().destroyNow(*c);
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : objects)
      if (Object* o = ref.get()) o->scene().destroyNow(*o);
  }
}

void Engine::endOfFrame() {
  executor_.drain();
  const Ticks now = time_.gameTicks();
  for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
    if (!it->object) {
      it = delayedDestroys_.erase(it);
    } else if (it->deadline <= now) {
      it->object->destroy();
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  // Comes before the audio update, which can then drop the voices of players destroyed here in the
  // same frame.
  flushDestroys();
  Listener ears = audio_.listener();
  // With no main camera the listener stays where it last was.
  if (const Camera* cam = Camera::main(*this)) ears = {cam->transform().position(), cam->transform().right()};
  audio_.update(ears);
  scenes_.applyPending();
  scenes_.persistent().compact();
  scenes_.active().compact();
  input_.endFrame();
}

Object* Engine::findWithTag(std::string_view tag) {
  Object* found = nullptr;
  forEachLoadedObject([&](Object& o) {
    if (!found && o.activeInHierarchy() && o.compareTag(tag) && !o.destroyPending()) found = &o;
  });
  return found;
}

std::vector<Object*> Engine::findAllWithTag(std::string_view tag) {
  std::vector<Object*> out;
  forEachLoadedObject([&](Object& o) {
    if (o.activeInHierarchy() && o.compareTag(tag) && !o.destroyPending()) out.push_back(&o);
  });
  return out;
}

Object* Engine::findByPath(std::string_view path) {
  // A path found in both scenes gives the active scene's object.
  if (Object* o = scenes_.active().findByPath(path)) return o;
  return scenes_.persistent().findByPath(path);
}

}  // namespace sp
