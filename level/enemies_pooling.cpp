#include "level/enemies_pooling.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "engine/app.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/navigation/navmesh.h"
#include "kit/enemy.h"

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

bool EnemiesPooling::taken(Vec3 spot, const Object& newcomer) const {
  for (const Ref<Object>& r : pooledObjects) {
    const Object* o = r.get();
    if (!o || o == &newcomer || !o->activeSelf()) continue;
    if (const auto* e = o->get<kit::Enemy>(); e && e->dead()) continue;  // a body is no obstacle
    const Vec3 d = o->transform().position() - spot;
    if (d.x * d.x + d.z * d.z < kSpawnClearance * kSpawnClearance && std::fabs(d.y) < 2.0f) return true;
  }
  return false;
}

const Object* EnemiesPooling::freeSpot(std::size_t drawn, const Object& newcomer, Vec3& at) const {
  // The drawn point, or the next free one after it; when all are taken, a free place
  // in the rings around the drawn one, on the level's floor where it has a mesh.
  const std::size_t n = spawnLocation.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Object* p = spawnLocation[(drawn + k) % n].get();
    if (p && !taken(p->transform().position(), newcomer)) {
      at = p->transform().position();
      return p;
    }
  }
  const Object* point = spawnLocation[drawn].get();
  const Vec3 fallback = point->transform().position();
  at = fallback;
  const NavMesh* mesh = scene().navMesh.get();
  for (int ring = 1; ring <= 3; ++ring)
    for (int i = 0; i < 8; ++i) {
      const float a = 0.7853982f * static_cast<float>(i) + 0.39f * static_cast<float>(ring);
      const float r = kSpawnClearance * static_cast<float>(ring);
      const Vec3 spot = fallback + Vec3{r * std::cos(a), 0, r * std::sin(a)};
      if (taken(spot, newcomer) || (mesh && !mesh->walkable(fallback, spot))) continue;
      const auto on = mesh ? mesh->closestPoint(spot) : std::nullopt;
      at = on ? *on : spot;
      return point;
    }
  return point;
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
  Vec3 at = point->transform().position();
  if (point != &object()) point = freeSpot(static_cast<std::size_t>(spawn), *next.get(), at);
  next->transform().setPosition(at);
  next->transform().setRotation(point->transform().rotation());
  next->setActive(true);
}

}  // namespace sp
