#include "kit/bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/navigation/navmesh.h"
#include "kit/enemy.h"
#include "kit/player.h"
#include "kit/player_movement.h"
#include "kit/player_weapons.h"

namespace sp::kit {

namespace {
constexpr double kChoicePeriod = 0.25;
constexpr double kSightPeriod = 0.1;
constexpr double kPathPeriod = 0.5;
constexpr double kWanderPeriod = 0.4;
constexpr float kCornerReached = 0.35f;

float wrapDegrees(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}
float flatDistance(Vec3 a, Vec3 b) {
  return glm::length(Vec2{a.x - b.x, a.z - b.z});
}
Vec3 aimPoint(const Enemy& e) {
  if (const Object* torso = e.object().find("Torso")) return torso->transform().position();
  return e.transform().position() + Vec3{0, 1.2f, 0};
}
Vec3 targetPoint(const Object& o) {
  if (const auto* c = o.get<Collider>()) return c->worldBounds().center();
  return o.transform().position();
}
}  // namespace

float Bot::random01() {
  return static_cast<float>(rng_() >> 8) * (1.0f / 16777216.0f);
}

Object* Bot::target() const {
  if (Enemy* e = enemy_.get()) return &e->object();
  return bomb_.get();
}

// At start, not wake: whoever adds the bot sets its seed and skill in between.
void Bot::start() {
  rng_.seed(seed);
}

void Bot::awake() {
  Player* p = object().get<Player>();
  if (!p)
    if (Object* o = findPlayer(engine())) p = o->get<Player>();
  player_ = Ref<Player>(p);
}

void Bot::onDisable() {
  // Hands the player back to the keyboard and the touch controls.
  if (Player* p = player_.get()) {
    p->externalControls = false;
    p->controls = Controls{};
  }
}

Vec3 Bot::eye() const {
  if (const Object* cam = camera_.get()) return cam->transform().position();
  const Player* p = player_.get();
  return p ? p->transform().position() + Vec3{0, 1.6f, 0} : Vec3{0};
}

void Bot::update() {
  Player* p = player_.get();
  if (!p) {
    if (Object* o = findPlayer(engine())) player_ = Ref<Player>(o->get<Player>());
    return;
  }
  if (!camera_)
    if (Object* cam = p->object().find("MainCamera")) camera_ = cam;
  p->externalControls = true;
  Controls c;
  dt_ = time().deltaTime();
  now_ = time().time();
  if (p->dead()) {
    activity_ = Activity::Dead;
    p->controls = c;
    return;
  }
  if (!(dt_ > 0)) {
    p->controls = c;
    return;
  }
  if (now_ >= nextChoice_) {
    nextChoice_ = now_ + kChoicePeriod;
    choose();
  }
  if (Enemy* e = enemy_.get(); e && !e->dead() && e->object().activeInHierarchy()) {
    fight(*e, c);
  } else if (Object* b = bomb_.get(); b && b->activeInHierarchy() && b->compareTag(kEnemyTag)) {
    goToBomb(*b, c);
  } else {
    activity_ = Activity::Waiting;
  }
  p->controls = c;
}

void Bot::choose() {
  const Vec3 from = eye();
  Enemy* current = enemy_.get();
  if (current && (current->dead() || !current->object().activeInHierarchy())) current = nullptr;
  Enemy* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Enemy* e : engine().findObjectsOfType<Enemy>()) {
    if (e->dead()) continue;
    float score = glm::distance(from, aimPoint(*e));
    if (e == current && visible_) score -= 10.0f;  // keep at what it is shooting
    if (score < bestScore) {
      bestScore = score;
      best = e;
    }
  }
  if (best != current) {
    visible_ = false;
    nextSight_ = 0;
  }
  enemy_ = Ref<Enemy>(best);
  if (best) return;
  Object* bomb = nullptr;
  float bombDistance = std::numeric_limits<float>::max();
  for (Object* o : engine().findAllWithTag(kEnemyTag)) {
    if (o->getInParent<Enemy>()) continue;  // an enemy's own root, dead or pooled
    const float d = glm::distance(from, targetPoint(*o));
    if (d < bombDistance) {
      bombDistance = d;
      bomb = o;
    }
  }
  bomb_ = Ref<Object>(bomb);
}

bool Bot::sees(const Enemy& enemy, Vec3 from, Vec3 point) const {
  const Vec3 to = point - from;
  const float len = glm::length(to);
  const auto hit = engine().physics().raycast(from, to, len + 0.5f);
  if (!hit) return false;
  const Object* o = hit->object();
  const auto* part = o ? o->get<BodyPart>() : nullptr;
  return part && part->enemy() == &enemy;
}

bool Bot::crosshairOnFlesh() const {
  const Object* cam = camera_.get();
  if (!cam) return false;
  const auto hit = engine().physics().raycast(cam->transform().position(), cam->transform().forward(), 200.0f);
  if (!hit) return false;
  const Object* o = hit->object();
  const auto* part = o ? o->get<BodyPart>() : nullptr;
  return part && part->enemy() && !part->enemy()->dead();
}

void Bot::turnToward(Vec3 point, Controls& c, float yawOffset, float pitchOffset) {
  const Player* p = player_.get();
  const auto* m = p ? p->object().get<PlayerMovement>() : nullptr;
  if (!m) return;
  const Vec3 d = point - eye();
  const float len = glm::length(d);
  if (len < 1e-4f) return;
  const float yaw = glm::degrees(std::atan2(-d.x, -d.z)) + yawOffset;
  const float pitch = glm::degrees(std::asin(std::clamp(d.y / len, -1.0f, 1.0f))) + pitchOffset;
  const float limit = skill.turnSpeed * static_cast<float>(dt_);
  c.look.x = -std::clamp(wrapDegrees(yaw - m->yaw()), -limit, limit);
  c.look.y = std::clamp(pitch - m->pitch(), -limit, limit);
}

bool Bot::walkTo(Vec3 goal, Controls& c, bool faceTheWay) {
  Player* p = player_.get();
  const auto* m = p ? p->object().get<PlayerMovement>() : nullptr;
  if (!m) return true;
  const Vec3 feet = p->transform().position();
  bool stuck = false;
  if (now_ - progressAt_ >= 1.0) {
    stuck = flatDistance(feet, progressMark_) < 0.3f && !path_.empty() && pathIndex_ < path_.size();
    progressMark_ = feet;
    progressAt_ = now_;
  }
  if (now_ >= nextPath_ || flatDistance(goal, pathGoal_) > 1.5f || stuck) {
    nextPath_ = now_ + kPathPeriod;
    pathGoal_ = goal;
    path_.clear();
    if (const NavMesh* mesh = p->scene().navMesh.get()) path_ = mesh->findPath(feet, goal);
    if (path_.empty()) path_ = {feet, goal};
    pathIndex_ = 1;
  }
  while (pathIndex_ < path_.size() && flatDistance(feet, path_[pathIndex_]) < kCornerReached) ++pathIndex_;
  if (pathIndex_ >= path_.size()) return true;
  Vec3 d = path_[pathIndex_] - feet;
  d.y = 0;
  const float len = glm::length(d);
  if (len < 1e-4f) return false;
  d /= len;
  const Quat facing = yawPitch(m->yaw());
  c.move = {glm::dot(d, facing * Vec3{1, 0, 0}), glm::dot(d, facing * Vec3{0, 0, -1})};
  if (stuck) c.jump = true;
  if (faceTheWay) turnToward(eye() + d * 10.0f, c);
  return false;
}

void Bot::fight(Enemy& enemy, Controls& c) {
  const Vec3 from = eye();
  const Vec3 point = aimPoint(enemy);
  if (now_ >= nextSight_) {
    nextSight_ = now_ + kSightPeriod;
    const bool seen = sees(enemy, from, point);
    if (seen && !visible_) seenAt_ = now_;
    visible_ = seen;
  }
  if (now_ >= nextWander_) {
    nextWander_ = now_ + kWanderPeriod;
    const float r = skill.aimErrorDegrees * std::sqrt(random01());
    const float a = 6.2831853f * random01();
    aimOffset_ = {r * std::cos(a), r * std::sin(a)};
  }
  const float distance = glm::distance(from, point);
  const bool engaged = aimEnabled && visible_;
  activity_ = engaged ? Activity::Fighting : Activity::Hunting;
  if (engaged) {
    turnToward(point, c, aimOffset_.x, aimOffset_.y);
    const Player* p = player_.get();
    const auto* weapons = p ? p->object().get<PlayerWeapons>() : nullptr;
    const WeaponBehaviour* w = weapons ? weapons->currentBehaviour() : nullptr;
    const bool want = now_ - seenAt_ >= skill.reactionTime && crosshairOnFlesh();
    c.fire = (w && w->stats.automatic) ? want : (want && !lastFire_);
    lastFire_ = c.fire;
    if (grenadesEnabled && weapons && weapons->grenadeCount() > 0)
      if (const GrenadeWeapon* g = weapons->grenade();
          g && distance > g->stats.radius + 3.0f && distance < 16.0f &&
          random01() < skill.grenadesPerMinute / 60.0f * static_cast<float>(dt_))
        c.throwGrenade = true;
  }
  if (!engaged || distance > engageDistance) {
    walkTo(enemy.transform().position(), c, !engaged);
  } else if (enemy.kind == EnemyKind::Zombie && distance < 4.0f) {
    c.move.y = -1;  // give ground to a biter
  } else {
    c.move.x = 0.6f * std::sin(static_cast<float>(now_) * 1.7f);  // a little side to side
  }
}

void Bot::goToBomb(Object& bomb, Controls& c) {
  const Vec3 point = targetPoint(bomb);
  const Player* p = player_.get();
  const bool near = p && flatDistance(p->transform().position(), point) < 1.5f;
  if (!near && !walkTo(point, c, true)) {
    activity_ = Activity::GoingToBomb;
    return;
  }
  activity_ = Activity::AimingAtBomb;
  turnToward(point, c);
}

}  // namespace sp::kit
