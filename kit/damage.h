#pragma once
// Hits and who takes them. A hit lands on a collider: an enemy's body part passes it
// to its enemy; anything else goes to the nearest Damageable at or above the collider.
#include <string_view>

#include "engine/component.h"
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

// Delivers `hit` to whatever `collider` belongs to; false when nothing there takes hits.
bool applyHit(Collider& collider, const Hit& hit);

// The active object tagged "Player", or nullptr.
Object* findPlayer(Engine& engine);

}  // namespace sp::kit
