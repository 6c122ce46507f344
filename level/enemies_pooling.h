#pragma once
// The level's enemies, all created when the level starts and brought into play one at
// a time: a one-way sequence, not a recycling pool. Every created enemy is handed out
// at most once and a dead one never comes back. No two living enemies start on the
// same spot: a spawn point already stood on hands over to the next free one.
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace sp {

class EnemiesPooling : public Component {
 public:
  // The pool of `engine`'s level scene, or nullptr.
  static EnemiesPooling* instance(Engine& engine);
  std::vector<Ref<Object>> pooledObjects;
  Template enemy;
  std::vector<Ref<Object>> spawnLocation;  // spawn points: position and rotation
  int maxEnemiesAllowedInScene = 3;
  // Metres between the feet of two living enemies as they come into play.
  static constexpr float kSpawnClearance = 1.2f;
  int currentEnemyIndex = -1;

  // Creates `amount` inactive enemies, then brings the first ones into play.
  void PoolEnemies(int amount);
  // The next enemy not yet handed out; empty once all have been.
  Ref<Object> GetPooledObject();
  // Places the next enemy at a random spawn point and activates it; nothing when none is left.
  void InstantiateAnEnemy();

 protected:
  void awake() override;

 private:
  void StartInstance();
  bool taken(Vec3 spot, const Object& newcomer) const;
  // The spawn point to face as, and in `at` where to stand.
  const Object* freeSpot(std::size_t drawn, const Object& newcomer, Vec3& at) const;

  bool reportedNoSpawnPoint_ = false;
};

}  // namespace sp
