#include "level/enemies_pooling.h"

#include <limits>
#include <string>

#include "engine/app.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace sp {

EnemiesPooling* EnemiesPooling::instance(Engine& engine) {
  return engine.singletons().get<EnemiesPooling>();
}

void EnemiesPooling::awake() {
  engine().singletons().set<EnemiesPooling>(*this);
}

void EnemiesPooling::PoolEnemies(int amount) {
  pooledObjects.clear();
  for (int i = 0; i < amount; ++i) {
    if (!enemy) continue;
    Object& copy = scene().instantiate(enemy);
    copy.setName(copy.name() + std::to_string(i));  // every enemy of the scene at a path of its own
    copy.setActive(false);
    pooledObjects.emplace_back(copy);
  }
  StartInstance();
}

void EnemiesPooling::StartInstance() {
  for (int i = 0; i < maxEnemiesAllowedInScene; ++i) InstantiateAnEnemy();
}

Ref<Object> EnemiesPooling::GetPooledObject() {
  // Saturates instead of overflowing; the index only has to stay past the end.
  if (currentEnemyIndex < std::numeric_limits<int>::max()) ++currentEnemyIndex;
  if (currentEnemyIndex < 0 || static_cast<std::size_t>(currentEnemyIndex) >= pooledObjects.size()) return {};
  return pooledObjects[static_cast<std::size_t>(currentEnemyIndex)];
}

void EnemiesPooling::InstantiateAnEnemy() {
  // The draw comes first, also when no enemy is left, so the random sequence of a
  // level does not depend on how many enemies it has.
  const int spawn = engine().app().randomRange(0, static_cast<int>(spawnLocation.size()));
  Ref<Object> next = GetPooledObject();
  if (!next) return;
  const Object* point = spawnLocation.empty() ? nullptr : spawnLocation[static_cast<std::size_t>(spawn)].get();
  if (!point) {
    // A scene without usable spawn points still has to bring its enemies in, or the
    // level could never be won: they start at the pool itself.
    if (!reportedNoSpawnPoint_) {
      reportedNoSpawnPoint_ = true;
      log().error("EnemiesPooling '" + object().path() + "': spawn point " + std::to_string(spawn) + " of " +
                  std::to_string(spawnLocation.size()) + " is missing; enemies start at the pool's own position");
    }
    point = &object();
  }
  next->transform().setPosition(point->transform().position());
  next->transform().setRotation(point->transform().rotation());
  next->setActive(true);
}

}  // namespace sp
