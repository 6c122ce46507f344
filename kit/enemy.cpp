#include "kit/enemy.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/nav_agent.h"
#include "engine/visual.h"
#include "kit/dead_body.h"
#include "kit/level_events.h"
#include "kit/player.h"
#include "kit/player_movement.h"
#include "kit/weapon.h"

namespace sp::kit {

namespace {
constexpr LayerMask kEnemySight = kDefaultRaycastLayers & ~(LayerMask{1} << kLayerEnemy);
constexpr double kSensePeriod = 0.2;
constexpr double kRepathPeriod = 0.5;
// The player moving on sends each enemy after it within this long, at a delay of its
// own: a crowd that looks for its paths all in one frame makes that frame a slow one.
constexpr double kRepathSpread = 0.25;
constexpr int kRepathSlots = 16;
constexpr float kChestHeight = 1.25f;
}  // namespace

// --- Body parts.
void BodyPart::awake() {
  enemy_ = object().getInParent<Enemy>();
}

bool BodyPart::receive(const Hit& hit) {
  Enemy* e = enemy_.get();
  if (!e) return false;
  e->hitPart(hit, *this);
  return true;
}

// --- Hits and death.
void Enemy::takeHit(const Hit& hit) {
  resolveHit(hit, nullptr);
}
void Enemy::hitPart(const Hit& hit, BodyPart& part) {
  resolveHit(hit, &part);
}

bool Enemy::scoresHeadshot(const Hit& hit, const BodyPart& part) const {
  return part.headshotSound && !hit.explosion && hitPoints <= 0 && !part.scored_ && hit.byPlayer() &&
         glm::distance(part.transform().position(), hit.attackerPosition) < kHeadshotDistance;
}

void Enemy::resolveHit(const Hit& hit, BodyPart* part) {
  // A dead enemy takes no more damage and dies no more; a late pellet on its head
  // can still score, as its hit points are at or below zero.
  if (!dead_) {
    hitPoints -= hit.damage * (part ? part->damageMultiplier : 1.0f);
    if (hit.byPlayer()) {
      hurtAt_ = time().time();
      if (!seesPlayer_) nextSense_ = 0;  // shot at: look now
    }
  }
  if (part && scoresHeadshot(hit, *part)) {
    part->scored_ = true;
    AudioSource* source = part->object().get<AudioSource>();
    if (!source) source = &part->object().add<AudioSource>();
    source->playOneShot(part->headshotSound);
    if (LevelEvents* events = levelEvents(engine())) events->addHeadshot();
  }
  if (!dead_ && hitPoints <= 0) die();
}

void Enemy::die() {
  dead_ = true;
  // The level hears of the death before the body replaces the enemy.
  if (LevelEvents* events = levelEvents(engine())) events->onEnemyDead();
  becomeBody();
}

void Enemy::becomeBody() {
  object().setTag(std::string(kUntagged));
  if (NavAgent* a = agent()) {
    a->resetPath();
    a->stop();
  }
  for (BodyPart* part : object().getAllInChildren<BodyPart>(true)) {
    part->object().setTag(std::string(kUntagged));
    for (Collider* c : part->object().getAll<Collider>()) c->setEnabled(false);
  }
  transform().setRotation(transform().rotation() * glm::angleAxis(glm::radians(-90.0f), Vec3{1, 0, 0}));
  if (auto* source = object().get<AudioSource>(); source && deathSound) source->playOneShot(deathSound);
  object().add<DeadBody>(settings.bodyStays, settings.bodyRemoveAfter).beginRemoval();
}

// --- AI.
NavAgent* Enemy::agent() const {
  return object().get<NavAgent>();
}

Vec3 Enemy::eyePosition() const {
  return transform().position() + Vec3{0, kEyeHeight, 0};
}

void Enemy::awake() {
  if (NavAgent* a = agent()) a->speed = settings.walkSpeed;
}

void Enemy::onEnable() {
  // Spread the enemies' looks over the frames, and start each one fresh.
  const double now = time().time();
  nextSense_ = now + kSensePeriod * engine().app().randomValue();
  nextRepath_ = now;
  seesPlayer_ = false;
  nextAttack_ = now;
}

void Enemy::face(Vec3 point) {
  const Vec3 d = point - transform().position();
  if (d.x * d.x + d.z * d.z < 1e-6f) return;
  transform().setRotation(yawPitch(glm::degrees(std::atan2(-d.x, -d.z))));
}

void Enemy::sense(Object& player) {
  const Vec3 eye = eyePosition();
  const Vec3 target = player.transform().position() + Vec3{0, kEyeHeight, 0};
  const Vec3 to = target - eye;
  const float dist = glm::length(to);
  bool sees = dist <= settings.sightRange;
  if (sees && dist > 0.3f) sees = !engine().physics().raycast(eye, to, dist - 0.3f, kEnemySight);
  if (sees && !seesPlayer_) seenSince_ = time().time();
  seesPlayer_ = sees;
}

void Enemy::attack(Object& player, bool shoot) {
  auto* victim = player.get<Player>();
  if (!victim) return;
  ++attacks_;
  lastAttackTime_ = time().time();
  Hit hit;
  hit.damage = settings.damage;
  hit.attacker = Ref<Object>(&object());
  hit.attackerPosition = transform().position();
  auto* source = object().get<AudioSource>();
  if (!shoot) {
    if (source && strikeSound) source->playOneShot(strikeSound);
    hit.point = player.transform().position() + Vec3{0, kChestHeight, 0};
    victim->takeHit(hit);
    return;
  }
  if (source && shotSound) source->playOneShot(shotSound);
  const Vec3 muzzle = eyePosition();
  const Vec3 aim = player.transform().position() + Vec3{0, kChestHeight, 0} - muzzle;
  App& random = engine().app();
  const float u = random.randomValue(), v = random.randomValue();
  const Vec3 dir = spreadDirection(aim, spreadAgainst(player, aim), u, v);
  const float reach = settings.shootingRange * 1.5f;
  const auto* body = player.get<CapsuleCollider>();
  const auto onPlayer = body ? body->raycast(muzzle, dir, reach) : std::nullopt;
  const auto onLevel = engine().physics().raycast(muzzle, dir, reach, kEnemySight);
  if (onPlayer && (!onLevel || onLevel->distance > onPlayer->distance)) {
    hit.point = onPlayer->point;
    hit.direction = dir;
    victim->takeHit(hit);
  }
}

float Enemy::spreadAgainst(const Object& player, Vec3 aim) const {
  float spread = settings.aimErrorDegrees;
  if (settings.shootingRange > kSteadyRange)
    spread += settings.longRangeErrorDegrees *
              std::clamp((glm::length(aim) - kSteadyRange) / (settings.shootingRange - kSteadyRange), 0.0f, 1.0f);
  if (time().time() - hurtAt_ < settings.flinchSeconds) spread += settings.flinchErrorDegrees;
  if (const auto* movement = player.get<PlayerMovement>()) {
    Vec3 v = movement->velocity();
    v.y = 0;
    const Vec3 line = glm::normalize(aim);
    const float crossing = glm::length(v - line * glm::dot(v, line));
    spread += settings.movingTargetErrorDegrees * std::min(crossing / kCrossingSpeed, 1.0f);
  }
  return spread;
}

void Enemy::update() {
  const double dt = time().deltaTime();
  if (dead_ || !(dt > 0)) return;
  const double now = time().time();
  NavAgent* a = agent();
  Object* player = player_.get();
  if (!player && now >= nextLookForPlayer_) {
    nextLookForPlayer_ = now + 0.5;
    player = findPlayer(engine());
    player_ = Ref<Object>(player);
    victim_.reset();
  }
  const Player* victim = victim_.get();
  if (!victim && player) {
    victim = player->get<Player>();
    victim_ = Ref<const Player>(victim);
  }
  if (!player || !player->activeInHierarchy() || !victim || victim->dead()) {
    if (a) a->stop();
    seesPlayer_ = false;
    return;
  }
  if (now >= nextSense_) {
    nextSense_ = now + kSensePeriod;
    sense(*player);
  }
  const Vec3 target = player->transform().position();
  const float dist = glm::distance(eyePosition(), target + Vec3{0, kEyeHeight, 0});
  const bool canShoot = settings.shootingRange > 0 && dist <= settings.shootingRange && seesPlayer_;
  const bool canStrike = settings.attackRange > 0 && dist <= settings.attackRange && seesPlayer_;
  if (canShoot || canStrike) {
    if (a) a->stop();
    face(target);
    if (now - seenSince_ >= settings.reactionTime && now >= nextAttack_) {
      nextAttack_ = now + settings.attackInterval;
      attack(*player, canShoot && !canStrike);
    }
    return;
  }
  if (!a) return;
  a->speed = settings.walkSpeed;
  a->resume();
  if (now < nextRepath_ && glm::distance(pathGoal_, target) > 2.0f) {
    const auto slot = static_cast<double>((object().serial() * 7) % kRepathSlots);
    nextRepath_ = std::min(nextRepath_, now + kRepathSpread * slot / kRepathSlots);
  }
  if (now >= nextRepath_) {
    nextRepath_ = now + kRepathPeriod;
    pathGoal_ = target;
    a->setDestination(target);
  }
}

// --- Template.
namespace {
BodyPart& addPart(Object& root, const char* name, Vec3 at, float multiplier, Color color) {
  Object& part = root.createChild(name);
  part.setTag(std::string(kFleshTag));
  part.setLayer(kLayerEnemy);
  part.transform().localPosition = at;
  auto& body = part.add<BodyPart>();
  body.damageMultiplier = multiplier;
  auto& visual = part.add<Visual>();
  visual.color = color;
  return body;
}

void addBox(Object& part, Vec3 size) {
  auto& box = part.add<BoxCollider>();
  box.size = size;
  box.movable = true;
  auto* visual = part.get<Visual>();
  visual->shape = Shape::Box;
  visual->size = size;
}

// What tells a zombie from a soldier at sight and by ear.
struct Looks {
  Color uniform;
  Clip strike;
  Clip death;
  Clip shot = makeClip("enemy_shot", 0.3);
  Clip headshot = makeClip("headshot", 0.6);
};

Looks looksOf(EnemyKind kind) {
  if (kind == EnemyKind::Zombie)
    return {Color::rgba8(110, 130, 90), makeClip("zombie_strike", 0.4), makeClip("zombie_death", 0.9)};
  return {Color::rgba8(70, 90, 60), makeClip("enemy_strike", 0.3), makeClip("enemy_death", 0.8)};
}
}  // namespace

Template enemyTemplate(const EnemySettings& s) {
  return {s.kind == EnemyKind::Zombie ? "Zombie" : "Soldier", [s, looks = looksOf(s.kind)](Object& root) {
            root.setTag(std::string(kEnemyTag));
            auto& e = root.add<Enemy>();
            e.settings = s;
            e.hitPoints = s.hitPoints;
            e.shotSound = looks.shot;
            e.strikeSound = looks.strike;
            e.deathSound = looks.death;
            auto& agent = root.add<NavAgent>();
            agent.speed = s.walkSpeed;
            agent.stoppingDistance = s.attackRange > 0 ? s.attackRange * 0.6f : 1.0f;
            root.add<AudioSource>();

            const Color skin = Color::rgba8(200, 170, 140);
            addBox(addPart(root, "Legs", {0, 0.45f, 0}, 0.7f, looks.uniform).object(), {0.45f, 0.9f, 0.3f});
            addBox(addPart(root, "Torso", {0, 1.22f, 0}, 1.0f, looks.uniform).object(), {0.55f, 0.64f, 0.32f});
            BodyPart& head = addPart(root, "Head", {0, 1.71f, 0}, s.headMultiplier, skin);
            head.headshotSound = looks.headshot;
            auto& skull = head.object().add<SphereCollider>();
            skull.radius = 0.16f;
            skull.movable = true;
            auto* visual = head.object().get<Visual>();
            visual->shape = Shape::Sphere;
            visual->size = Vec3(0.32f);
            head.object().add<AudioSource>();
          }};
}

}  // namespace sp::kit
