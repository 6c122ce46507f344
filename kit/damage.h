#pragma once
// Hits and who takes them. A hit lands on a collider: an enemy's body part passes it
// to its enemy; anything else goes to the nearest Damageable at or above the collider.
#include <concepts>
#include <string_view>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace sp {
class Collider;
class Engine;
class Object;
}  // namespace sp

namespace sp::kit {

inline constexpr std::string_view kPlayerTag = "Player";
inline constexpr std::string_view kEnemyTag = "Enemy";
inline constexpr std::string_view kFleshTag = "Flesh";
// Enemies' body parts: in the default ray-cast layers (the player's rays see them) but
// left out of the enemies' own sight and shot rays.
inline constexpr int kLayerEnemy = 8;

struct Hit {
  float damage = 0;
  Vec3 point{0};
  Vec3 direction{0, 0, -1};
  Ref<Object> attacker;
  Vec3 attackerPosition{0};
  bool explosion = false;

  // Only the player's hits score headshots; decided by who dealt it.
  bool byPlayer() const;
};

class Damageable : public Component {
 public:
  virtual void takeHit(const Hit& hit) = 0;
};

// What one of the player's hits did to an enemy, for the HUD's hit marker.
struct LandedHit {
  Vec3 point{0};
  bool head = false;      // on the part that can score a headshot
  bool headshot = false;  // it scored one
  bool killed = false;    // it brought the enemy down
};

// Hears of every hit of the player's that lands on an enemy. One per engine, held as a
// weak handle like the level's events.
class PlayerHitListener {
 public:
  virtual ~PlayerHitListener() = default;
  virtual void onPlayerHitLanded(const LandedHit& hit) = 0;
};

template <class T>
requires std::derived_from<T, Component> && std::derived_from<T, PlayerHitListener>
void registerPlayerHitListener(T& listener) {
  listener.engine().singletons().template set<PlayerHitListener>(listener);
}

// Delivers `hit` to whatever `collider` belongs to; false when nothing there takes hits.
// A player's hit on a living enemy's part is told to the engine's PlayerHitListener.
bool applyHit(Collider& collider, const Hit& hit);

// The active object tagged "Player", or nullptr.
Object* findPlayer(Engine& engine);

}  // namespace sp::kit
