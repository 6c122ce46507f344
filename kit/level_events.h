#pragma once
// What the kit tells the level: enemy deaths, headshots, the kill coins that fall due
// and the player's death. The kit pays nothing itself: the level controller implements
// LevelEvents and registers itself with its engine, which holds it as a weak handle,
// so a controller that is gone is never called.
#include <concepts>
#include <string>

#include "engine/component.h"
#include "engine/engine.h"

namespace sp::kit {

class LevelEvents {
 public:
  virtual ~LevelEvents() = default;
  // Once per enemy, when its hit points first fall to 0 or below, before its dead body
  // replaces it.
  virtual void onEnemyDead() = 0;
  // A player's hit on a head scored; it may land just after the killing one.
  virtual void addHeadshot() = 0;
  // A killed enemy's body has started its removal countdown: once per body, and never
  // for one that stays for good. The kill's coins fall due now.
  virtual void onBodyRemovalStarted() = 0;
  virtual void onPlayerDead(const std::string& message) = 0;
};

// The receiver is a component that also implements LevelEvents; a later registration
// replaces an earlier one of the same engine.
template <class T>
requires std::derived_from<T, Component> && std::derived_from<T, LevelEvents>
void registerLevelEvents(T& receiver) {
  receiver.engine().singletons().template set<LevelEvents>(receiver);
}

// The registered receiver of `engine`, or nullptr.
inline LevelEvents* levelEvents(Engine& engine) {
  return engine.singletons().get<LevelEvents>();
}

}  // namespace sp::kit
