/*
 * Runs an enemy from its building to its death. Each frame update() finds the player, refreshes
 * sight on a slower beat, then either stands and attacks or sends the nav agent after the player.
 * Damage from whole-body hits and from BodyPart hits meets in resolveHit(), which may score a
 * headshot and then kill; die() reports the death and becomeBody() strips the object down to a
 * corpse. The timestamps kept along the way (seen, alerted, in view, hurt, attacked, died) gate
 * later decisions, and EnemyAnimation reads several of them. enemyTemplate() at the end assembles
 * the object tree whose names awake() relies on.
 */
#include "kit/enemy.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/nav_agent.h"
#include "engine/visual.h"
#include "kit/dead_body.h"
#include "kit/effects.h"
#include "kit/enemy_animation.h"
#include "kit/level_events.h"
#include "kit/player.h"
#include "kit/player_movement.h"
#include "kit/weapon.h"

namespace sp::kit {

namespace {
// Leaves out the enemy layer, so enemies block neither each other's sight nor each other's shots.
constexpr LayerMask kEnemySight = kDefaultRaycastLayers & ~(LayerMask{1} << kLayerEnemy);
constexpr double kSensePeriod = 0.2;
constexpr double kRepathPeriod = 0.5;
// The player moving on sends each enemy after it within this long, at a delay of its
// own: a crowd that looks for its paths all in one frame makes that frame a slow one.
constexpr double kRepathSpread = 0.25;
// With 16 slots the delays run from 0 to 15/16 of kRepathSpread, about 0.234 seconds.
constexpr int kRepathSlots = 16;
// Height above the feet, used both as the point enemies aim at on the player and as the point on
// an enemy that must come into the player's view.
constexpr float kChestHeight = 1.25f;
constexpr float kMuzzleFlashSize = 0.07f;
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
  // With no part the damage counts in full and no headshot can be scored.
  resolveHit(hit, nullptr);
}
void Enemy::hitPart(const Hit& hit, BodyPart& part) {
  resolveHit(hit, &part);
}

// Must run after the damage is taken off, since it reads hitPoints to tell a killing hit. The
// distance is from the attacker to this part, and exactly kHeadshotDistance is already too far.
bool Enemy::scoresHeadshot(const Hit& hit, const BodyPart& part) const {
  return part.headshotSound && !hit.explosion && hitPoints <= 0 && !part.scored_ && hit.byPlayer() &&
         glm::distance(part.transform().position(), hit.attackerPosition) < kHeadshotDistance;
}

void Enemy::resolveHit(const Hit& hit, BodyPart* part) {
  // A dead enemy takes no more damage and dies no more; a late pellet on its head
  // can still score, as its hit points are at or below zero.
  if (!dead_) {
    // A hit of 20 on an arm with multiplier 0.7 takes 14 points. Hit points may go below zero.
    hitPoints -= hit.damage * (part ? part->damageMultiplier : 1.0f);
    lastHitAt_ = time().time();
    if (hit.byPlayer()) {
      // hurtAt_ widens the enemy's own aim in spreadAgainst(), so it is set for the player's hits
      // alone, while lastHitAt_ above drives the flinch pose for a hit from anyone.
      hurtAt_ = time().time();
      if (!seesPlayer_) nextSense_ = 0;  // shot at: look now
    }
  }
  // Stands outside the dead_ check on purpose, and scored_ limits each part to one headshot
  // however many pellets land on it. For the hit that kills, the headshot is counted before the
  // death is reported.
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
  // Set before anything else is called, so a further hit during the steps below neither takes
  // damage nor starts a second death.
  dead_ = true;
  diedAt_ = time().time();
  aiming_ = false;
  // The level hears of the death before the body replaces the enemy.
  if (LevelEvents* events = levelEvents(engine())) events->onEnemyDead();
  becomeBody();
}

void Enemy::becomeBody() {
  object().setTag(std::string(kUntagged));
  if (NavAgent* a = agent()) {
    a->resetPath();
    a->stop();
    a->setEnabled(false);  // a body is no longer kept apart from the living
  }
  // The BodyPart components stay, so a hit already under way can still reach hitPart(). Only their
  // tags and colliders go, which takes the body out of later searches by tag and out of the way of
  // shots.
  for (BodyPart* part : object().getAllInChildren<BodyPart>(true)) {
    part->object().setTag(std::string(kUntagged));
    for (Collider* c : part->object().getAll<Collider>()) c->setEnabled(false);
  }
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
  // The path must match the names given in buildBody(). A zombie has no gun, so muzzle_ stays
  // empty and muzzlePosition() falls back to the eye.
  if (Object* m = object().find("ArmR/Gun/Muzzle")) muzzle_ = Ref<Object>(m);
}

void Enemy::onEnable() {
  // Spread the enemies' looks over the frames, and start each one fresh.
  const double now = time().time();
  // A random share of one period puts each enemy on its own beat. alertedAt_ and inViewAt_ are
  // left alone, so an enemy enabled again does not repeat its alert or its warning time.
  nextSense_ = now + kSensePeriod * engine().app().randomValue();
  nextRepath_ = now;
  seesPlayer_ = false;
  aiming_ = false;
  nextAttack_ = now;
}

const Camera* Enemy::playerCamera() {
  // A change of main camera is noticed within about a second; while there is no camera, each call
  // looks again.
  if (!camera_ || time().time() >= nextCameraLookup_) {
    camera_ = Ref<Camera>(Camera::main(engine()));
    nextCameraLookup_ = time().time() + 1.0;
  }
  return camera_.get();
}

bool Enemy::announced() const {
  // An enemy alerted at 10.0 s that the player has not had in view may attack from 12.5 s; one
  // that has been in view may attack at once, and keeps that right.
  return inViewAt_ >= 0 || (alertedAt_ >= 0 && time().time() - alertedAt_ >= kWarningSeconds);
}

Vec3 Enemy::muzzlePosition() const {
  if (const Object* m = muzzle_.get()) return m->transform().position();
  return eyePosition();
}

// Whether the player's camera has this enemy inside its view: sight itself is the
// enemy's own line to the player, which runs both ways.
void Enemy::noticeView() {
  const Camera* camera = playerCamera();
  if (!camera || inViewAt_ >= 0) return;
  const Transform& view = camera->transform();
  const Vec3 to = transform().position() + Vec3{0, kChestHeight, 0} - camera->position();
  const float ahead = glm::dot(to, view.forward());
  // Anything beside or behind the camera is out, which leaves both angles below under 90 degrees.
  if (!(ahead > 0)) return;
  // The angles are measured apart, sideways and upwards. A chest 10 m ahead and 8 m to the side is
  // at about 38.7 degrees, inside the 42; at 10 m to the side it is at 45, outside.
  const float across = std::atan2(std::fabs(glm::dot(to, view.right())), ahead);
  const float up = std::atan2(std::fabs(glm::dot(to, view.up())), ahead);
  if (across <= glm::radians(kViewHalfWidthDegrees) && up <= glm::radians(kViewHalfHeightDegrees))
    inViewAt_ = time().time();
}

void Enemy::face(Vec3 point) {
  const Vec3 d = point - transform().position();
  // Within a millimetre on the ground there is no direction to take, so the old facing stays.
  if (d.x * d.x + d.z * d.z < 1e-6f) return;
  // Unchanged, it is not written: turning moves every part's collider.
  const Quat facing = yawPitch(glm::degrees(std::atan2(-d.x, -d.z)));
  if (transform().rotation() != facing) transform().setRotation(facing);
}

void Enemy::sense(Object& player) {
  const Vec3 eye = eyePosition();
  const Vec3 target = player.transform().position() + Vec3{0, kEyeHeight, 0};
  const Vec3 to = target - eye;
  const float dist = glm::length(to);
  bool sees = dist <= settings.sightRange;
  // The ray stops 0.3 m short of the player's eye, so whatever it would touch right there does not
  // count as cover. Closer than that, no ray is cast and the player is seen.
  if (sees && dist > 0.3f) sees = !engine().physics().raycast(eye, to, dist - 0.3f, kEnemySight);
  // Restarts each time sight is regained, so the reaction time has to pass again after the player
  // has been behind cover.
  if (sees && !seesPlayer_) seenSince_ = time().time();
  seesPlayer_ = sees;
  if (!sees) return;
  // alertedAt_ is not cleared afterwards, so the alert sounds once in an enemy's life.
  if (alertedAt_ < 0) {
    alertedAt_ = time().time();
    if (auto* source = object().get<AudioSource>(); source && alertSound) source->playOneShot(alertSound);
  }
  noticeView();
}

void Enemy::attack(Object& player, bool shoot) {
  auto* victim = player.get<Player>();
  if (!victim) return;
  ++attacks_;
  lastAttackTime_ = time().time();
  if (firstAttackAt_ < 0) {
    firstAttackAt_ = lastAttackTime_;
    if (const Camera* camera = playerCamera()) {
      Vec3 to = transform().position() - camera->position(), look = camera->forward();
      // The bearing is taken on the ground plane, ignoring height. The clamp keeps a rounding
      // error just past 1 from making acos return NaN.
      to.y = look.y = 0;
      if (glm::dot(to, to) > 1e-8f && glm::dot(look, look) > 1e-8f)
        firstAttackBearing_ =
            glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(to), glm::normalize(look)), -1.0f, 1.0f)));
    }
  }
  Hit hit;
  hit.damage = settings.damage;
  hit.attacker = Ref<Object>(&object());
  hit.attackerPosition = transform().position();
  auto* source = object().get<AudioSource>();
  // A strike lands without a ray or any spread: update() has already checked range and sight.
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
  // Shots fly half as far again as the range at which the enemy opens fire, so a range of 20 m
  // gives a reach of 30 m.
  const float reach = settings.shootingRange * 1.5f;
  const auto* body = player.get<CapsuleCollider>();
  // The player's capsule is tested by itself and then compared with the nearest level hit. A
  // player without a capsule cannot be hit by shots.
  const auto onPlayer = body ? body->raycast(muzzle, dir, reach) : std::nullopt;
  const auto onLevel = engine().physics().raycast(muzzle, dir, reach, kEnemySight);
  // The flash and the tracer start at the gun; the shot itself is taken from the eye.
  shotFrom_ = muzzlePosition();
  shotTo_ = muzzle + dir * (onLevel ? onLevel->distance : reach);
  // A wall at 8 m shields a player at 10 m, and the tracer then ends at the wall. With nothing hit
  // it ends at full reach.
  const bool onTarget = onPlayer && (!onLevel || onLevel->distance > onPlayer->distance);
  if (onTarget) shotTo_ = onPlayer->point;
  Effects& effects = Effects::of(scene());
  effects.muzzleFlash(shotFrom_, dir, kMuzzleFlashSize);
  effects.tracer(shotFrom_, shotTo_);
  if (onTarget) {
    hit.point = onPlayer->point;
    hit.direction = dir;
    victim->takeHit(hit);
  }
}

float Enemy::spreadAgainst(const Object& player, Vec3 aim) const {
  float spread = settings.aimErrorDegrees;
  // The check also keeps the divisor above zero. With a shooting range of 30 m, a target at 20 m
  // adds half of longRangeErrorDegrees.
  if (settings.shootingRange > kSteadyRange)
    spread += settings.longRangeErrorDegrees *
              std::clamp((glm::length(aim) - kSteadyRange) / (settings.shootingRange - kSteadyRange), 0.0f, 1.0f);
  if (time().time() - hurtAt_ < settings.flinchSeconds) spread += settings.flinchErrorDegrees;
  if (const auto* movement = player.get<PlayerMovement>()) {
    Vec3 v = movement->velocity();
    v.y = 0;
    const Vec3 line = glm::normalize(aim);
    // What remains of the velocity once the part along the line of fire is removed. Crossing at 3
    // m/s adds 3/5 of the moving-target error; running straight at the enemy adds next to nothing.
    const float crossing = glm::length(v - line * glm::dot(v, line));
    spread += settings.movingTargetErrorDegrees * std::min(crossing / kCrossingSpeed, 1.0f);
  }
  return spread;
}

void Enemy::update() {
  const double dt = time().deltaTime();
  // A frame in which no time passes changes nothing, aiming_ included.
  if (dead_ || !(dt > 0)) return;
  const double now = time().time();
  NavAgent* a = agent();
  Object* player = player_.get();
  // A missing player is searched for at most twice a second, and the cached Player is dropped with
  // the old object.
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
  aiming_ = false;
  if (!player || !player->activeInHierarchy() || !victim || victim->dead()) {
    if (a) a->stop();
    // Forgetting the sight here makes the next sighting start a new reaction time.
    seesPlayer_ = false;
    return;
  }
  if (now >= nextSense_) {
    nextSense_ = now + kSensePeriod;
    sense(*player);
  }
  const Vec3 target = player->transform().position();
  if (a) {
    a->avoidPoint = target;
    a->avoidRadius = kBodyRadius;
  }
  const float dist = glm::distance(eyePosition(), target + Vec3{0, kEyeHeight, 0});
  // seesPlayer_ can be up to one kSensePeriod old, while the distance is fresh each frame.
  const bool canShoot = settings.shootingRange > 0 && dist <= settings.shootingRange && seesPlayer_;
  const bool canStrike = settings.attackRange > 0 && dist <= settings.attackRange && seesPlayer_;
  if (canShoot || canStrike) {
    if (a) a->stop();
    face(target);
    aiming_ = true;
    aimPoint_ = target + Vec3{0, kChestHeight, 0};
    // Until all three conditions hold, the enemy stands facing the player with its weapon up. An
    // enemy that could do both strikes rather than shoots.
    if (now - seenSince_ >= settings.reactionTime && now >= nextAttack_ && announced()) {
      nextAttack_ = now + settings.attackInterval;
      attack(*player, canShoot && !canStrike);
    }
    return;
  }
  if (!a) return;
  a->speed = settings.walkSpeed;
  a->resume();
  // The test repeats each frame until the new path is set, and min() keeps the earliest time;
  // otherwise the delay would be pushed back again and again. As 7 and 16 share no factor, 16
  // serials in a row get 16 different slots: serial 1 waits about 0.11 s, serial 2 about 0.22 s.
  if (now < nextRepath_ && glm::distance(pathGoal_, target) > 2.0f) {
    const auto slot = static_cast<double>((object().serial() * 7) % kRepathSlots);
    nextRepath_ = std::min(nextRepath_, now + kRepathSpread * slot / kRepathSlots);
  }
  if (now >= nextRepath_) {
    nextRepath_ = now + kRepathPeriod;
    pathGoal_ = target;
    // The goal is where the player really is, seen or not, so losing sight does not end the chase.
    a->setDestination(target);
  }
}

// --- Template.
namespace {
// What tells a zombie from a soldier at sight and by ear.
struct Looks {
  Color shirt, trousers, skin, sleeves;
  Clip strike;
  Clip death;
  Clip alert;
  Clip shot = makeClip("enemy_shot", 0.3);
  Clip headshot = makeClip("headshot", 0.6);
};

Looks looksOf(EnemyKind kind) {
  // The values follow the field order of Looks, and the two clips left out keep their defaults,
  // shared by both kinds. A zombie's sleeves have its skin's colour, so its arms look bare.
  if (kind == EnemyKind::Zombie)
    return {Color::rgba8(96, 84, 110),    Color::rgba8(70, 66, 58),       Color::rgba8(120, 158, 104),
            Color::rgba8(120, 158, 104),  makeClip("zombie_strike", 0.4), makeClip("zombie_death", 0.9),
            makeClip("zombie_alert", 0.7)};
  return {Color::rgba8(70, 90, 60),    Color::rgba8(58, 70, 50),      Color::rgba8(200, 170, 140),
          Color::rgba8(66, 86, 56),    makeClip("enemy_strike", 0.3), makeClip("enemy_death", 0.8),
          makeClip("enemy_alert", 0.5)};
}

// A part's object sits at the joint it turns about; its box hangs `centre` from there.
BodyPart& addPart(Object& root, const char* name, Vec3 joint, float multiplier) {
  Object& part = root.createChild(name);
  part.setTag(std::string(kFleshTag));
  part.setLayer(kLayerEnemy);
  part.transform().localPosition = joint;
  auto& body = part.add<BodyPart>();
  body.damageMultiplier = multiplier;
  return body;
}

void addBox(Object& part, Vec3 size, Vec3 centre, Color color) {
  auto& box = part.add<BoxCollider>();
  // Collider and visual take the same size and centre, so what is seen is what can be hit.
  box.size = size;
  box.center = centre;
  box.movable = true;
  auto& visual = part.add<Visual>();
  visual.shape = Shape::Box;
  visual.size = size;
  visual.offset = centre;
  visual.color = color;
}

// Drawn only: no collider, so shots go through to the parts.
Visual& addLook(Object& parent, const char* name, Shape shape, Vec3 at, Vec3 size, Color color) {
  // Six arguments pick a different addPart from the one above, which takes four and would make a
  // BodyPart.
  return addPart(parent, name, shape, at, size, color);
}

void buildBody(Object& root, const EnemySettings& s, const Looks& looks) {
  const bool zombie = s.kind == EnemyKind::Zombie;
  // Heights are from the feet: the legs fill 0 to 0.9 m, the torso 0.9 to 1.52 m, and the head
  // 1.55 to 1.87 m, which puts the eye height of 1.6 m inside the head.
  addBox(addPart(root, "Torso", {0, 1.21f, 0}, 1.0f).object(), {0.5f, 0.62f, 0.3f}, Vec3{0}, looks.shirt);
  BodyPart& head = addPart(root, "Head", {0, 1.71f, 0}, s.headMultiplier);
  head.headshotSound = looks.headshot;
  auto& skull = head.object().add<SphereCollider>();
  skull.radius = 0.16f;
  skull.movable = true;
  head.object().add<Visual>();
  auto* face = head.object().get<Visual>();
  face->shape = Shape::Sphere;
  face->size = Vec3(0.32f);
  face->color = looks.skin;
  // resolveHit() plays the headshot sound from this source, apart from the root's, which plays the
  // death sound.
  head.object().add<AudioSource>();
  if (zombie) {
    addLook(head.object(), "Jaw", Shape::Box, {0, -0.1f, -0.1f}, {0.16f, 0.05f, 0.08f}, Color::rgba8(60, 20, 20));
  } else {
    addLook(head.object(), "Helmet", Shape::Sphere, {0, 0.07f, 0.01f}, {0.36f, 0.22f, 0.38f}, Color::rgba8(52, 64, 44));
    addLook(head.object(), "Visor", Shape::Box, {0, 0.02f, -0.15f}, {0.22f, 0.05f, 0.04f}, Color::rgba8(30, 30, 34));
  }
  const Vec3 arm{0.14f, 0.62f, 0.14f}, hang{0, -0.29f, 0};
  for (const float side : {-1.0f, 1.0f}) {
    BodyPart& a = addPart(root, side < 0 ? "ArmL" : "ArmR", {0.33f * side, 1.48f, 0}, 0.7f);
    addBox(a.object(), arm, hang, looks.sleeves);
    addLook(a.object(), "Hand", Shape::Sphere, {0, -0.62f, 0}, Vec3(0.12f), looks.skin);
    BodyPart& l = addPart(root, side < 0 ? "LegL" : "LegR", {0.11f * side, 0.9f, 0}, 0.7f);
    addBox(l.object(), {0.24f, 0.9f, 0.3f}, {0, -0.45f, 0}, looks.trousers);
    addLook(l.object(), "Boot", Shape::Box, {0, -0.86f, -0.06f}, {0.22f, 0.1f, 0.34f}, Color::rgba8(34, 30, 28));
  }
  if (zombie) return;
  // The gun lies along the right forearm, its barrel past the hand.
  Object* armR = root.find("ArmR");
  // The arm hangs along -y, so the gun's long side is y too and points forward once the arm is
  // raised. The muzzle sits 0.25 m down from the gun's middle, 2 cm past its end.
  Visual& gun = addLook(*armR, "Gun", Shape::Box, {0, -0.72f, -0.04f}, {0.07f, 0.46f, 0.12f}, Color::rgba8(36, 38, 40));
  Object& muzzle = gun.object().createChild("Muzzle");
  muzzle.transform().localPosition = {0, -0.25f, 0};
}
}  // namespace

Template enemyTemplate(const EnemySettings& s) {
  // The settings and looks are captured by value, because the template may be used after the
  // caller's settings are gone.
  return {s.kind == EnemyKind::Zombie ? "Zombie" : "Soldier", [s, looks = looksOf(s.kind)](Object& root) {
            root.setTag(std::string(kEnemyTag));
            root.add<ColliderGroup>().radius = Enemy::kReach;
            auto& e = root.add<Enemy>();
            e.settings = s;
            e.hitPoints = s.hitPoints;
            e.shotSound = looks.shot;
            e.strikeSound = looks.strike;
            e.deathSound = looks.death;
            e.alertSound = looks.alert;
            auto& agent = root.add<NavAgent>();
            agent.speed = s.walkSpeed;
            // Stopping at 0.6 of the attack range brings a striker well inside it: a range of 2 m
            // means halting at 1.2 m.
            agent.stoppingDistance = s.attackRange > 0 ? s.attackRange * 0.6f : 1.0f;
            agent.radius = Enemy::kBodyRadius;
            // The enemy's shots, steps, calls and fall are heard from where it is.
            root.add<AudioSource>().spatial = true;
            buildBody(root, s, looks);
            root.add<EnemyAnimation>().footstepSound =
                makeClip(s.kind == EnemyKind::Zombie ? "zombie_footstep" : "enemy_footstep", 0.25);
          }};
}

}  // namespace sp::kit
