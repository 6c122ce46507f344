#include "kit/bot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/nav_agent.h"
#include "engine/navigation/navmesh.h"
#include "kit/enemy.h"
#include "kit/grenade.h"
#include "kit/pickup.h"
#include "kit/player.h"
#include "kit/player_movement.h"
#include "kit/player_weapons.h"

namespace sp::kit {

namespace {
constexpr double kChoicePeriod = 0.25;
constexpr double kSightPeriod = 0.1;
constexpr double kPathPeriod = 0.5;
constexpr double kWanderPeriod = 0.4;
constexpr double kPickupScanPeriod = 1.0;
constexpr double kWeaponCheckPeriod = 0.5;
constexpr double kWeaponKeepSeconds = 3.0;
constexpr float kCornerReached = 0.35f;
constexpr float kSightRange = 80.0f;
// Up close the head is the better mark: the aim's wander still keeps on it.
constexpr float kHeadAimRange = 6.0f;
// A soldier's area as a shooter sees it, and the radius of a shot pattern that still
// lands most rounds on it.
constexpr float kTargetArea = 0.5f;
constexpr float kSteadyRadius = 0.48f;
// Biters are kept farther than this.
constexpr float kBiterDistance = 4.5f;
// Detours worth making between fights.
constexpr float kGrenadeDetour = 20.0f;
constexpr float kHealthDetour = 8.0f;
// An unseen enemy this close is coming: wait for it a while, aimed where it will show.
constexpr float kHoldDistance = 22.0f;
constexpr double kHoldSeconds = 2.5;
constexpr double kCoverSeconds = 4.0;
constexpr int kCrowd = 3;  // gunmen with a line on it that send it into cover
constexpr double kCoverSearchGap = 1.5;
constexpr int kCoverChecksPerFrame = 4;
constexpr int kCoverRaysPerFrame = 12;
// Newcomers looked at as soon as they are counted; the rest take their turn.
constexpr int kFreshLooksPerSurvey = 8;
constexpr double kThrowTimeout = 0.6;
constexpr float kReloadDistance = 12.0f;
// What the enemies' own eyes and guns are blocked by.
constexpr LayerMask kEnemySight = kDefaultRaycastLayers & ~(LayerMask{1} << kLayerEnemy);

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
Vec3 headPoint(const Enemy& e) {
  if (const Object* head = e.object().find("Head")) return head->transform().position();
  return e.transform().position() + Vec3{0, 1.7f, 0};
}
Vec3 targetPoint(const Object& o) {
  if (const auto* c = o.get<Collider>()) return c->worldBounds().center();
  return o.transform().position();
}
bool bites(const Enemy& e) {
  return e.settings.attackRange > 0 && !(e.settings.shootingRange > 0);
}
float yawTo(Vec3 d) {
  return glm::degrees(std::atan2(-d.x, -d.z));
}
}  // namespace

std::optional<BotSkill> botProfile(std::string_view name) {
  if (name == "average") return BotSkill{};
  if (name == "expert") {
    BotSkill s;
    s.aimErrorDegrees = 1.0f;
    s.reactionTime = 0.2f;
    s.turnSpeed = 400.0f;
    return s;
  }
  if (name == "newcomer") {
    BotSkill s;
    s.aimErrorDegrees = 4.0f;
    s.reactionTime = 0.4f;
    s.turnSpeed = 150.0f;
    s.grenadesPerMinute = 1.0f;
    s.knowsEveryEnemy = false;
    return s;
  }
  return std::nullopt;
}

float Bot::random01() {
  return static_cast<float>(rng_() >> 8) * (1.0f / 16777216.0f);
}

Object* Bot::target() const {
  if (Enemy* e = enemy_.get()) return &e->object();
  return bomb_.get();
}

// --- Numbers the bot plays by.
float Bot::grenadeReach(const GrenadeStats& stats, float pitchDegrees, float eyeHeight) {
  // The grenade's own flight (Grenade::update) over flat ground, frame by frame.
  constexpr float kStep = 1.0f / 60.0f;
  const float p = glm::radians(pitchDegrees);
  const float hand = GrenadeWeapon::kHandReach;
  Vec2 pos{hand * std::cos(p), eyeHeight + hand * std::sin(p)};  // along the ground, up
  Vec2 vel{stats.throwSpeed * std::cos(p), stats.throwSpeed * std::sin(p) + stats.throwLift};
  const int steps = static_cast<int>(std::ceil(stats.fuse / kStep));
  for (int i = 0; i < steps; ++i) {
    vel.y -= Grenade::kGravity * kStep;
    const Vec2 step = vel * kStep;
    const float len = glm::length(step);
    if (step.y < 0 && len > 0) {
      const float toGround = pos.y * len / -step.y;
      if (toGround <= len + Grenade::kRadius) {
        pos = {pos.x + step.x * toGround / len, Grenade::kRadius};
        vel = Vec2{vel.x, -vel.y} * Grenade::kBounce;
        if (glm::length(vel) < 1.0f) break;
        continue;
      }
    }
    pos += step;
  }
  return pos.x;
}

std::optional<float> Bot::grenadePitch(const GrenadeStats& stats, float distance, float eyeHeight) {
  // The flattest throw that gets there: the quickest, and the least likely to hang.
  float lastPitch = -20.0f;
  float lastReach = grenadeReach(stats, lastPitch, eyeHeight);
  if (distance < lastReach) return std::nullopt;
  for (int degrees = -19; degrees <= 45; ++degrees) {
    const float pitch = static_cast<float>(degrees);
    const float reach = grenadeReach(stats, pitch, eyeHeight);
    if (reach >= distance) {
      const float f = (distance - lastReach) / std::max(reach - lastReach, 1e-3f);
      return lastPitch + f * (pitch - lastPitch);
    }
    lastPitch = pitch;
    lastReach = reach;
  }
  return std::nullopt;
}

float Bot::expectedDamageRate(const WeaponStats& stats, float distance, float aimErrorDegrees) {
  if (distance > stats.range || !(stats.fireInterval > 0)) return 0;
  const float cone = std::sqrt(stats.spreadDegrees * stats.spreadDegrees + aimErrorDegrees * aimErrorDegrees);
  const float r = std::max(distance * std::tan(glm::radians(cone)), 1e-3f);
  const float landing = std::min(1.0f, kTargetArea / (std::numbers::pi_v<float> * r * r));
  const float perShot = stats.damage * static_cast<float>(std::max(stats.pellets, 1)) * landing;
  const float firing = static_cast<float>(std::max(stats.magazine, 1)) * stats.fireInterval;
  return perShot / stats.fireInterval * firing / (firing + std::max(stats.reloadTime, 0.0f));
}

float Bot::preferredRange(const WeaponStats& stats) const {
  const float cone =
      std::sqrt(stats.spreadDegrees * stats.spreadDegrees + skill.aimErrorDegrees * skill.aimErrorDegrees);
  const float steady = kSteadyRadius / std::tan(glm::radians(std::max(cone, 0.1f)));
  return std::clamp(steady, 5.0f, std::max(engageDistance, 5.0f));
}

// --- Life cycle.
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

Vec3 Bot::feet() const {
  const Player* p = player_.get();
  return p ? p->transform().position() : Vec3{0};
}

float Bot::health() const {
  const Player* p = player_.get();
  return p && p->maximumHitPoints > 0 ? p->hitPoints / p->maximumHitPoints : 1.0f;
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
    think();
  }
  lookAround();
  continueCoverSearch();
  if (Enemy* e = enemy_.get(); e && !e->dead() && e->object().activeInHierarchy()) {
    fight(*e, c);
  } else if (Object* b = bomb_.get(); b && b->activeInHierarchy() && b->compareTag(kEnemyTag)) {
    goToBomb(*b, c);
  } else if (unknown_ > 0 && aimEnabled) {
    roam(c);
  } else {
    activity_ = Activity::Waiting;
  }
  p->controls = c;
}

// --- Looking around.
void Bot::think() {
  // Side steps and backing off can squeeze the capsule into a corner the mesh leaves
  // out; the way back onto it is the way in.
  if (const Player* p = player_.get())
    if (const NavMesh* mesh = p->scene().navMesh.get()) {
      const Vec3 at = feet();
      const auto on = mesh->closestPoint(at, {0.5f, 1.0f, 0.5f});
      offMesh_ = !on || flatDistance(*on, at) > 0.2f;
      if (!offMesh_) lastOnMesh_ = at;
    }
  if (now_ >= nextPickupScan_) {
    nextPickupScan_ = now_ + kPickupScanPeriod;
    refreshPickups();
  }
  survey();
  choose();
  Enemy* e = enemy_.get();
  if (!e || !aimEnabled) return;
  if (visible_ && now_ - seenAt_ >= skill.reactionTime) considerGrenade(*e);
  // Cover: out of sight of every gunman when hurt; otherwise, with many on it, a spot
  // that fewer see. Two it fights in the open: strafing keeps their aim off it, and
  // cover would only hold it still while they walk round.
  const bool hurt = health() < lowHealth && e->hitPoints > 0.35f * e->settings.hitPoints;
  // Cover that, once reached, does no better is left: the gunmen have moved.
  const bool arrived = inCover_ && flatDistance(feet(), coverSpot_) < 0.6f;
  if (inCover_ && (now_ >= coverUntil_ || (arrived && exposure_ >= cover_.worse))) inCover_ = false;
  if (inCover_ || cover_.running || now_ < nextCoverSearch_) return;
  if (exposure_ >= kCrowd || (hurt && exposure_ >= 1)) startCoverSearch(hurt);
}

bool Bot::lineOfSight(const Enemy& enemy, Vec3 from) const {
  const Vec3 point = aimPoint(enemy);
  return glm::distance(from, point) <= kSightRange && sees(enemy, from, point);
}

void Bot::survey() {
  sightings_.clear();
  exposure_ = 0;
  unknown_ = 0;
  bool hurt = false;
  if (const Player* p = player_.get(); p && p->lastHurtTime() > hurtSeen_) {
    hurt = true;
    hurtSeen_ = p->lastHurtTime();
  }
  std::erase_if(known_, [](const Ref<Enemy>& k) { return !k.get() || k->dead(); });
  const Vec3 from = eye();
  std::vector<LineOfSight> lines;
  std::size_t hint = 0;
  int fresh = 0;
  for (Enemy* e : engine().findObjectsOfType<Enemy>()) {
    if (e->dead()) continue;
    // The enemies come in the same order each time: the last entry's successor first.
    LineOfSight line;
    auto known = [e](const LineOfSight& l) { return l.enemy.get() == e; };
    if (hint < lines_.size() && known(lines_[hint])) {
      line = lines_[hint++];
    } else if (auto it = std::find_if(lines_.begin(), lines_.end(), known); it != lines_.end()) {
      line = *it;
      hint = static_cast<std::size_t>(it - lines_.begin()) + 1;
    } else {
      line.enemy = Ref<Enemy>(e);
      if (fresh < kFreshLooksPerSurvey) {
        ++fresh;
        line.clear = lineOfSight(*e, from);
        line.checkedAt = now_;
      }
    }
    Sighting s;
    s.enemy = line.enemy;
    s.feet = e->transform().position();
    s.distance = glm::distance(from, aimPoint(*e));
    s.inSight = s.distance <= kSightRange && line.clear;
    s.shooter = s.inSight && e->settings.shootingRange > 0 && s.distance <= e->settings.shootingRange;
    lines.push_back(std::move(line));
    if (!skill.knowsEveryEnemy) {
      // Hurt: whoever could have dealt it is no secret any more.
      const bool couldHit = s.shooter || (s.inSight && s.distance <= e->settings.attackRange + 1.5f);
      if ((s.inSight && inView(aimPoint(*e))) || s.distance <= skill.noticeDistance || (hurt && couldHit)) learnOf(*e);
      if (!knows(*e)) {
        ++unknown_;
        continue;
      }
    }
    if (s.shooter) ++exposure_;
    sightings_.push_back(s);
  }
  lines_ = std::move(lines);
}

bool Bot::inView(Vec3 point) const {
  const Object* cam = camera_.get();
  if (!cam) return false;
  const Vec3 d = point - eye();
  const float len = glm::length(d);
  if (len < 1e-4f) return true;
  const float cosine = glm::dot(d / len, cam->transform().forward());
  return cosine >= std::cos(glm::radians(skill.viewHalfAngleDegrees));
}

bool Bot::knows(const Enemy& enemy) const {
  return std::any_of(known_.begin(), known_.end(), [&](const Ref<Enemy>& k) { return k.get() == &enemy; });
}

void Bot::learnOf(Enemy& enemy) {
  if (!knows(enemy)) known_.emplace_back(&enemy);
}

// Knowing of no enemy while some remain: it walks about the map, looking where it goes.
void Bot::roam(Controls& c) {
  activity_ = Activity::Roaming;
  const bool reached = flatDistance(feet(), roamGoal_) < 1.0f;
  if (now_ >= nextRoam_ || reached) {
    nextRoam_ = now_ + 6.0;
    roamGoal_ = feet();
    const Player* p = player_.get();
    if (const NavMesh* mesh = p ? p->scene().navMesh.get() : nullptr) {
      const Vec3 dir = yawPitch(360.0f * random01()) * Vec3{0, 0, -1};
      if (const auto spot = mesh->closestPoint(feet() + dir * (10.0f + 10.0f * random01()), {4.0f, 2.0f, 4.0f}))
        roamGoal_ = *spot;
    }
  }
  walkTo(roamGoal_, c, true);
}

void Bot::lookAround() {
  if (lines_.empty()) return;
  // As many a frame as sees each one once a choice period, the longest unlooked first.
  const double frames = std::max(1.0, kChoicePeriod / dt_);
  auto looks = static_cast<std::size_t>(std::ceil(static_cast<double>(lines_.size()) / frames));
  const Vec3 from = eye();
  while (looks-- > 0) {
    auto oldest = std::min_element(lines_.begin(), lines_.end(), [](const LineOfSight& a, const LineOfSight& b) {
      return a.checkedAt < b.checkedAt;
    });
    if (oldest->checkedAt >= now_) return;  // all looked at this frame
    const Enemy* e = oldest->enemy.get();
    oldest->clear = e && !e->dead() && lineOfSight(*e, from);
    oldest->checkedAt = now_;
  }
}

void Bot::choose() {
  Enemy* current = enemy_.get();
  if (current && (current->dead() || !current->object().activeInHierarchy())) current = nullptr;
  Enemy* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (const Sighting& s : sightings_) {
    Enemy* e = s.enemy.get();
    if (!e) continue;
    // The nearest it can shoot now, biters at its heels above all; and as damage spread
    // over several kills none, it keeps at one and finishes the wounded.
    float score = s.distance;
    if (s.inSight) score -= 30.0f;
    if (bites(*e) && s.distance < 6.0f) score -= 20.0f;
    if (e == current && visible_) score -= 15.0f;
    score -= 15.0f * (1.0f - std::clamp(e->hitPoints / std::max(e->settings.hitPoints, 1.0f), 0.0f, 1.0f));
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
  const Vec3 from = eye();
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

void Bot::refreshPickups() {
  healthPacks_.clear();
  grenadePacks_.clear();
  if (!healthPickupName.empty())
    for (SphereCollider* c : engine().findObjectsOfType<SphereCollider>())
      if (c->isTrigger && c->object().name().starts_with(healthPickupName)) healthPacks_.emplace_back(&c->object());
  for (ItemPickup* item : engine().findObjectsOfType<ItemPickup>())
    if (item->kind == ItemPickup::Kind::Grenades && !item->collected()) grenadePacks_.emplace_back(&item->object());
}

Object* Bot::pickupToFetch(float enemyDistance) const {
  const Vec3 at = feet();
  const float hp = health();
  Object* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  auto consider = [&](const std::vector<Ref<Object>>& packs, float reach) {
    for (const Ref<Object>& r : packs) {
      Object* o = r.get();
      if (!o || !o->activeInHierarchy()) continue;
      const float d = flatDistance(at, o->transform().position());
      if (d <= reach && d < bestDistance) {
        bestDistance = d;
        best = o;
      }
    }
  };
  // A pack heals only someone hurt: far ones only when badly so.
  if (hp < lowHealth)
    consider(healthPacks_, std::numeric_limits<float>::max());
  else if (hp < 0.8f)
    consider(healthPacks_, kHealthDetour);
  // Grenades are worth a longer walk while the enemies are far.
  consider(grenadePacks_, enemyDistance > 15.0f ? 2.5f * kGrenadeDetour : kGrenadeDetour);
  return best;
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

// --- Moving and turning.
float Bot::turnTo(float yaw, float pitch, Controls& c) {
  const Player* p = player_.get();
  const auto* m = p ? p->object().get<PlayerMovement>() : nullptr;
  if (!m) return 0;
  const float limit = skill.turnSpeed * static_cast<float>(dt_);
  const float dy = wrapDegrees(yaw - m->yaw()), dp = pitch - m->pitch();
  c.look.x = -std::clamp(dy, -limit, limit);
  c.look.y = std::clamp(dp, -limit, limit);
  return std::max(std::fabs(dy), std::fabs(dp));
}

float Bot::turnToward(Vec3 point, Controls& c, float yawOffset, float pitchOffset) {
  const Vec3 d = point - eye();
  const float len = glm::length(d);
  if (len < 1e-4f) return 0;
  const float pitch = glm::degrees(std::asin(std::clamp(d.y / len, -1.0f, 1.0f)));
  return turnTo(yawTo(d) + yawOffset, pitch + pitchOffset, c);
}

bool Bot::walkTo(Vec3 goal, Controls& c, bool faceTheWay) {
  Player* p = player_.get();
  const auto* m = p ? p->object().get<PlayerMovement>() : nullptr;
  if (!m) return true;
  const Vec3 from = feet();
  if (offMesh_ && flatDistance(from, lastOnMesh_) > 0.05f) {
    steer(lastOnMesh_, c);
    if (faceTheWay) turnToward(Vec3{lastOnMesh_.x, eye().y, lastOnMesh_.z}, c);
    return false;
  }
  bool stuck = false;
  if (now_ - progressAt_ >= 1.0) {
    stuck = flatDistance(from, progressMark_) < 0.3f && !path_.empty() && pathIndex_ < path_.size();
    progressMark_ = from;
    progressAt_ = now_;
  }
  if (now_ >= nextPath_ || flatDistance(goal, pathGoal_) > 1.5f || stuck) {
    nextPath_ = now_ + kPathPeriod;
    pathGoal_ = goal;
    path_.clear();
    if (const NavMesh* mesh = p->scene().navMesh.get()) path_ = mesh->findPath(from, goal);
    if (path_.empty()) path_ = {from, goal};
    pathIndex_ = 1;
  }
  while (pathIndex_ < path_.size() && flatDistance(from, path_[pathIndex_]) < kCornerReached) ++pathIndex_;
  if (pathIndex_ >= path_.size()) return true;
  const Vec3 corner = path_[pathIndex_];
  steer(corner, c);
  if (stuck) c.jump = true;
  if (faceTheWay) turnToward(Vec3{corner.x, eye().y, corner.z}, c);
  return false;
}

void Bot::steer(Vec3 point, Controls& c) {
  const Player* p = player_.get();
  const auto* m = p ? p->object().get<PlayerMovement>() : nullptr;
  Vec3 d = point - feet();
  d.y = 0;
  const float len = glm::length(d);
  if (!m || len < 1e-4f) return;
  d /= len;
  const Quat facing = yawPitch(m->yaw());
  c.move = {glm::dot(d, facing * Vec3{1, 0, 0}), glm::dot(d, facing * Vec3{0, 0, -1})};
}

bool Bot::sideIsOpen(float side) const {
  const Player* p = player_.get();
  const auto* m = p ? p->object().get<PlayerMovement>() : nullptr;
  const NavMesh* mesh = p ? p->scene().navMesh.get() : nullptr;
  if (!m || !mesh) return true;
  const Vec3 at = feet();
  const Vec3 to = at + yawPitch(m->yaw()) * Vec3{side, 0, 0};
  const auto on = mesh->closestPoint(to, {0.5f, 1.0f, 0.5f});
  return on && flatDistance(*on, to) < 0.2f && mesh->walkable(at, *on);
}

void Bot::strafe(Controls& c) {
  // Side steps of uneven length, the other way at once when a wall or the mesh's
  // edge stops them.
  if (now_ >= nextStrafeFlip_) {
    const bool blocked = flatDistance(feet(), strafeMark_) < 0.25f;
    if (blocked || random01() < 0.5f) strafeSide_ = -strafeSide_;
    if (!sideIsOpen(strafeSide_)) strafeSide_ = -strafeSide_;
    strafeMark_ = feet();
    nextStrafeFlip_ = now_ + 0.35 + 0.6 * random01();
  }
  c.move.x = strafeSide_;
}

void Bot::weave(Controls& c) {
  const float len = glm::length(c.move);
  if (len < 1e-3f) return;
  if (now_ >= nextStrafeFlip_) {
    strafeSide_ = -strafeSide_;
    nextStrafeFlip_ = now_ + 0.5 + 0.5 * random01();
  }
  const Vec2 ahead = c.move / len;
  c.move = ahead + Vec2{ahead.y, -ahead.x} * (0.8f * strafeSide_);
}

bool Bot::backAway(Controls& c) {
  const Player* p = player_.get();
  const NavMesh* mesh = p ? p->scene().navMesh.get() : nullptr;
  if (!mesh || now_ < nextRetreatPick_) {
    if (!hasRetreat_) return false;
    steer(retreat_, c);
    return flatDistance(feet(), retreat_) > 0.5f;
  }
  // The open spot nearby that keeps farthest from every biter, reached in a line.
  nextRetreatPick_ = now_ + kChoicePeriod;
  const Vec3 at = feet();
  hasRetreat_ = false;
  float best = 0;
  for (float radius : {3.0f, 6.0f})
    for (int i = 0; i < 12; ++i) {
      const Vec3 dir = yawPitch(30.0f * static_cast<float>(i)) * Vec3{0, 0, -1};
      const auto spot = mesh->closestPoint(at + dir * radius, {0.5f, 2.0f, 0.5f});
      if (!spot) continue;
      float nearest = std::numeric_limits<float>::max();
      for (const Sighting& s : sightings_)
        if (const Enemy* e = s.enemy.get(); e && bites(*e)) nearest = std::min(nearest, flatDistance(*spot, s.feet));
      // The line is walked only for a spot that would win.
      if (nearest > best && mesh->walkable(at, *spot)) {
        best = nearest;
        retreat_ = *spot;
        hasRetreat_ = true;
      }
    }
  if (!hasRetreat_) return false;
  steer(retreat_, c);
  return true;
}

// --- Cover: a nearby spot, reachable in a straight line, that fewer gunmen can see.
void Bot::startCoverSearch(bool hide) {
  nextCoverSearch_ = now_ + kCoverSearchGap;
  cover_.hide = hide;
  cover_.worse = hide ? 1 : exposure_;
  cover_.candidates.clear();
  const Vec3 at = feet();
  const float start = 360.0f * random01();
  for (float radius : {2.5f, 4.5f, 7.0f})
    for (int i = 0; i < 16; ++i) {
      const float yaw = start + 22.5f * static_cast<float>(i);
      cover_.candidates.push_back(at + yawPitch(yaw) * Vec3{0, 0, -radius});
    }
  cover_.next = 0;
  cover_.judging = false;
  cover_.found = false;
  cover_.running = true;
}

void Bot::continueCoverSearch() {
  if (!cover_.running) return;
  const Player* p = player_.get();
  const NavMesh* mesh = p ? p->scene().navMesh.get() : nullptr;
  if (!mesh) {
    cover_.running = false;
    return;
  }
  const Vec3 at = feet();
  const float eyeHeight = eye().y - at.y;
  const Enemy* target = enemy_.get();
  // A few spots and a dozen rays a frame: a spot's gunmen may be judged over frames.
  int spots = 0, rays = 0;
  while (rays < kCoverRaysPerFrame && (cover_.judging || cover_.next < cover_.candidates.size())) {
    if (!cover_.judging) {
      if (spots++ >= kCoverChecksPerFrame) break;
      const auto spot = mesh->closestPoint(cover_.candidates[cover_.next++], {1.0f, 2.0f, 1.0f});
      if (!spot || !mesh->walkable(at, *spot)) continue;
      cover_.judging = true;
      cover_.spot = *spot;
      cover_.gunman = 0;
      cover_.seen = 0;
      cover_.targetSees = false;
    }
    const Vec3 head = cover_.spot + Vec3{0, eyeHeight, 0};
    while (cover_.gunman < sightings_.size() && cover_.seen < cover_.worse && rays < kCoverRaysPerFrame) {
      const Sighting& s = sightings_[cover_.gunman++];
      const Enemy* e = s.enemy.get();
      if (!e || e->dead() || !(e->settings.shootingRange > 0)) continue;
      const Vec3 from = e->eyePosition();
      const Vec3 to = head - from;
      const float len = glm::length(to);
      if (len > e->settings.shootingRange + 2.0f) continue;
      if (len > 0.3f) {
        ++rays;
        if (engine().physics().raycast(from, to, len - 0.3f, kEnemySight)) continue;
      }
      ++cover_.seen;
      cover_.targetSees = cover_.targetSees || e == target;
    }
    if (cover_.seen < cover_.worse && cover_.gunman < sightings_.size()) return;  // more rays next frame
    cover_.judging = false;
    const int seen = cover_.seen;
    if (seen >= cover_.worse) continue;  // no better than here
    // Facing only the one it fights is best, then facing none; and near rather than far.
    float score = 0.4f * flatDistance(at, cover_.spot);
    if (seen == 0)
      score += cover_.hide ? 0.0f : 4.0f;
    else if (!(cover_.targetSees && seen == 1))
      score += 10.0f * static_cast<float>(seen);
    if (!cover_.found || score < cover_.bestScore) {
      cover_.found = true;
      cover_.bestScore = score;
      cover_.best = cover_.spot;
    }
  }
  if (cover_.judging || cover_.next < cover_.candidates.size()) return;
  cover_.running = false;
  if (cover_.found) {
    inCover_ = true;
    coverSpot_ = cover_.best;
    coverUntil_ = now_ + kCoverSeconds;
  }
}

// --- Fighting.
void Bot::fight(Enemy& enemy, Controls& c) {
  const Vec3 from = eye();
  const Vec3 point = aimPoint(enemy);
  if (now_ >= nextSight_) {
    nextSight_ = now_ + kSightPeriod;
    const bool seen = sees(enemy, from, point) || sees(enemy, from, headPoint(enemy));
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
  if (aimEnabled && throwing(c)) {
    activity_ = Activity::Fighting;
    return;
  }
  if (aimEnabled) chooseWeapon(distance, visible_, c);
  if (aimEnabled && visible_)
    engage(enemy, distance, c);
  else
    hunt(enemy, distance, c);
}

void Bot::engage(Enemy& enemy, float distance, Controls& c) {
  activity_ = Activity::Fighting;
  holdUntil_ = -1;
  turnToward(distance < kHeadAimRange ? headPoint(enemy) : aimPoint(enemy), c, aimOffset_.x, aimOffset_.y);
  const Player* p = player_.get();
  const auto* weapons = p ? p->object().get<PlayerWeapons>() : nullptr;
  const WeaponBehaviour* w = weapons ? weapons->currentBehaviour() : nullptr;
  const bool want = now_ - seenAt_ >= skill.reactionTime && crosshairOnFlesh();

  c.fire = (w && w->stats.automatic) ? want : (want && !lastFire_);
  lastFire_ = c.fire;

  if (inCover_) {
    activity_ = Activity::TakingCover;
    // Facing the one it fights from there: side steps about the spot.
    const float off = flatDistance(feet(), coverSpot_);
    if (cover_.hide ? off > 0.4f : off > 1.0f)
      walkTo(coverSpot_, c, false);
    else if (!cover_.hide)
      strafe(c);
    return;
  }
  if (bites(enemy)) {
    // Biters come by themselves: stand and shoot, and give ground when they get close.
    if (distance < kBiterDistance && backAway(c)) return;
    if (distance > engageDistance) walkTo(enemy.transform().position(), c, false);
    return;
  }
  // Closing in costs hits too: only while the weapon does badly from here.
  const float preferred = w ? preferredRange(w->stats) : engageDistance;
  const bool weakHere = !w || expectedDamageRate(w->stats, distance, skill.aimErrorDegrees) <
                                  0.5f * expectedDamageRate(w->stats, preferred, skill.aimErrorDegrees);
  if (distance > preferred + 2.0f && (weakHere || distance > engageDistance)) {
    // Too far to hit well: a fresh magazine on the way in, zigzagging under fire.
    if (w && !w->reloading() && distance > preferred + 4.0f && w->ammoInMagazine * 5 < w->stats.magazine * 2)
      c.reload = true;
    walkTo(enemy.transform().position(), c, false);
    weave(c);
    return;
  }
  strafe(c);
}

void Bot::hunt(Enemy& enemy, float distance, Controls& c) {
  const Player* p = player_.get();
  auto* weapons = p ? p->object().get<PlayerWeapons>() : nullptr;
  // Between fights, with the next one not at hand: a full magazine for it.
  if (const WeaponBehaviour* w = weapons ? weapons->currentBehaviour() : nullptr;
      w && !w->reloading() && distance > kReloadDistance && w->ammoInMagazine * 2 < w->stats.magazine)
    c.reload = true;
  lastFire_ = false;
  const bool preAim = aimEnabled && distance < 30.0f;
  // Out for a pack it goes on unless several gunmen see it; it sets out only unseen.
  const bool fetching = activity_ == Activity::Collecting;
  if (Object* pack = exposure_ == 0 || (fetching && exposure_ <= 1) ? pickupToFetch(distance) : nullptr) {
    activity_ = Activity::Collecting;
    holdUntil_ = -1;
    inCover_ = false;
    walkTo(pack->transform().position(), c, true);
    return;
  }
  if (inCover_) {
    activity_ = Activity::TakingCover;
    if (flatDistance(feet(), coverSpot_) > 0.4f) walkTo(coverSpot_, c, false);
    if (preAim) turnToward(aimPoint(enemy), c);
    return;
  }
  activity_ = Activity::Hunting;
  if (preAim && distance < kHoldDistance) {
    if (holdUntil_ < 0 && now_ >= nextHold_) holdUntil_ = now_ + kHoldSeconds;
    if (holdUntil_ >= 0 && now_ < holdUntil_) {
      turnToward(aimPoint(enemy), c);
      return;
    }
    if (holdUntil_ >= 0) {
      nextHold_ = now_ + kHoldSeconds;
      holdUntil_ = -1;
    }
  }
  walkTo(enemy.transform().position(), c, !preAim);
  if (preAim) turnToward(aimPoint(enemy), c);
}

bool Bot::owns(const PlayerWeapons& weapons, int slot) const {
  if (slot == 1 || slot == weapons.targetWeapon()) return true;  // weapon index 0 is everyone's
  const WeaponBehaviour* w = weapons.behaviourInSlot(slot);
  return w && !w->stats.key.empty() && prefs().getInt(w->stats.key) == 1;
}

void Bot::chooseWeapon(float distance, bool inSight, Controls& c) {
  if (now_ < nextWeaponCheck_) return;
  nextWeaponCheck_ = now_ + kWeaponCheckPeriod;
  const Player* p = player_.get();
  const auto* weapons = p ? p->object().get<PlayerWeapons>() : nullptr;
  if (!weapons || weapons->switching()) return;
  // Judged at the distance of the fight, or of the one to come.
  const float d = inSight ? distance : std::clamp(distance, 6.0f, 15.0f);
  const WeaponBehaviour* held = weapons->behaviourInSlot(weapons->targetWeapon());
  float heldRate = held && held->hasAmmo() ? expectedDamageRate(held->stats, d, skill.aimErrorDegrees) : 0.0f;
  // Empty mid-fight: drawing a loaded weapon is quicker than a reload.
  const bool dry = held && inSight && held->reloading() && held->ammoInMagazine == 0;
  if (dry) heldRate *= 0.4f;
  int best = -1;
  float bestRate = heldRate;
  for (int slot = 1; slot < weapons->slotCount(); ++slot) {
    const WeaponBehaviour* w = weapons->behaviourInSlot(slot);
    // Dry, only one it has had in hand and left loaded: a chain of fresh draws is slower.
    if (!w || !owns(*weapons, slot) || !w->hasAmmo() || (dry && w->ammoInMagazine == 0)) continue;
    const float rate = expectedDamageRate(w->stats, d, skill.aimErrorDegrees);
    if (rate > bestRate) {
      bestRate = rate;
      best = slot;
    }
  }
  // Mid-fight a switch costs shots: only for a much better weapon.
  if (best >= 0 && bestRate > heldRate * (inSight && !dry ? 1.8f : 1.25f)) {
    c.selectSlot = best;
    nextWeaponCheck_ = now_ + kWeaponKeepSeconds;  // no swapping back and forth
  }
}

void Bot::considerGrenade(Enemy& enemy) {
  if (!grenadesEnabled || throwing_ || now_ < nextGrenade_) return;
  const Player* p = player_.get();
  const auto* weapons = p ? p->object().get<PlayerWeapons>() : nullptr;
  const GrenadeWeapon* g = weapons ? weapons->grenade() : nullptr;
  if (!g || weapons->grenadeCount() <= 0) return;
  // Where the enemy will be when the fuse burns down.
  Vec3 at = enemy.transform().position();
  if (const auto* agent = enemy.object().get<NavAgent>(); agent && !agent->isStopped)
    at += agent->velocity() * (0.8f * g->stats.fuse);
  const Vec3 from = eye();
  const float distance = flatDistance(from, at);
  // Well clear of its own blast, and nothing in the way for a rolling grenade.
  if (distance < g->stats.radius + 3.0f) return;
  const Vec3 low = at + Vec3{0, 0.5f, 0};
  if (engine().physics().raycast(from, low - from, glm::distance(from, low), kEnemySight)) return;
  int group = 0;
  for (const Sighting& s : sightings_)
    if (const Enemy* e = s.enemy.get(); e && !e->dead() && flatDistance(s.feet, at) < 0.7f * g->stats.radius) ++group;
  // The stock lasts the whole campaign: kept for fights that go badly, or a whole group.
  const float hp = health();
  const bool losing = hp < lowHealth && enemy.hitPoints > 0.5f * enemy.settings.hitPoints;
  const bool pressed = hp < 0.8f && (group >= 2 || exposure_ >= 2);
  if (!losing && !pressed && group < 3) return;
  const auto pitch = grenadePitch(g->stats, distance, from.y - at.y);
  if (!pitch) return;
  throwing_ = true;
  throwYaw_ = yawTo(at - from);
  throwPitch_ = *pitch;
  throwBy_ = now_ + kThrowTimeout;
}

bool Bot::throwing(Controls& c) {
  if (!throwing_) return false;
  if (now_ > throwBy_) {
    throwing_ = false;
    return false;
  }
  if (turnTo(throwYaw_, throwPitch_, c) > 1.0f) return true;
  c.throwGrenade = true;
  throwing_ = false;
  nextGrenade_ = now_ + 60.0 / std::max(skill.grenadesPerMinute, 0.1f);
  return true;
}

void Bot::goToBomb(Object& bomb, Controls& c) {
  const Vec3 point = targetPoint(bomb);
  const bool near = flatDistance(feet(), point) < 1.5f;
  if (!near && !walkTo(point, c, true)) {
    activity_ = Activity::GoingToBomb;
    return;
  }
  activity_ = Activity::AimingAtBomb;
  turnToward(point, c);
}

}  // namespace sp::kit
