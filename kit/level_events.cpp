#include "kit/level_events.h"

#include "engine/engine.h"

namespace sp::kit {

namespace {
// Weak: reads empty once the controller is destroyed with its scene.
Ref<Component>& registered() {
  static Ref<Component> receiver;
  return receiver;
}
}  // namespace

void detail::setLevelEvents(Component* receiver) {
  registered() = Ref<Component>(receiver);
}

void unregisterLevelEvents(const Component& receiver) {
  if (registered().get() == &receiver) registered().reset();
}

LevelEvents* levelEvents(Engine& engine) {
  Component* c = registered().get();
  // A receiver of another engine (another test, another run) is not ours to call.
  if (!c || &c->engine() != &engine || c->destroyed()) return nullptr;
  return dynamic_cast<LevelEvents*>(c);
}

}  // namespace sp::kit
