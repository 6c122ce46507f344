#pragma once
// What the kit tells the level: enemy deaths, headshots and the player's death. The
// level controller implements LevelEvents and registers itself; the kit holds the
// registration as a weak reference, so a controller that is gone is never called.
#include <concepts>
#include <string>

#include "engine/component.h"

namespace sp {
class Engine;
}

namespace sp::kit {

class LevelEvents {
 public:
  virtual ~LevelEvents() = default;
  virtual void onEnemyDead() = 0;
  virtual void onPlayerDead(const std::string& message) = 0;
  virtual void addHeadshot() = 0;
};

namespace detail {
void setLevelEvents(Component* receiver);
}

// The receiver is a component that also implements LevelEvents; a later registration
// replaces an earlier one.
template <class T>
requires std::derived_from<T, Component> && std::derived_from<T, LevelEvents>
void registerLevelEvents(T& receiver) {
  detail::setLevelEvents(&receiver);
}
// Drops the registration if it is this receiver's.
void unregisterLevelEvents(const Component& receiver);

// The registered receiver of `engine`'s scenes, or nullptr.
LevelEvents* levelEvents(Engine& engine);

}  // namespace sp::kit
