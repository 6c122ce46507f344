/*
 * Runs a single weapon: its ammunition, firing, reloading, recoil and the pose of its slot. Each
 * unpaused update first completes a reload that is due, then reads the trigger and may fire, and
 * last settles the recoil and poses the model. fire casts its rays from the main camera, while the
 * flame and tracers start at the muzzle. Holds and reloads are stored as end times on the game
 * clock, which is how PlayerWeapons keeps a weapon from firing during a switch. A negative
 * reserveAmmo means an endless reserve throughout.
 */
#include "kit/weapon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/saturating.h"
#include "kit/damage.h"
#include "kit/effects.h"
#include "kit/player.h"
#include "kit/player_weapons.h"

namespace sp::kit {

namespace {
constexpr float kTracerReach = 150.0f;  // a shot into the open shows this far
}  // namespace

Vec3 spreadDirection(Vec3 forward, float spreadDegrees, float u, float v) {
  const Vec3 f = glm::normalize(forward);
  if (!(spreadDegrees > 0)) return f;
  // The helper must not be parallel to the aim, or the cross product is zero and cannot be
  // normalized; close to straight up or down, the x axis takes over.
  const Vec3 helper = std::fabs(f.y) < 0.99f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  const Vec3 side = glm::normalize(glm::cross(f, helper));
  const Vec3 up = glm::cross(side, f);
  // The square root spreads pellets evenly over the cone's area; a plain u would crowd them in the
  // middle. With a spread of 4 degrees, u = 0.25 gives 2 degrees: a quarter of the pellets fall
  // within half the radius, which is a quarter of the area.
  const float angle = glm::radians(spreadDegrees) * std::sqrt(u);
  const float around = 2.0f * std::numbers::pi_v<float> * v;
  return glm::normalize(f * std::cos(angle) + (side * std::cos(around) + up * std::sin(around)) * std::sin(angle));
}

WeaponBehaviour* WeaponBehaviour::lastWoken(Engine& engine) {
  return engine.singletons().get<WeaponBehaviour>();
}

void WeaponBehaviour::awake() {
  // Each weapon that wakes takes this place from the one before; lastWoken reads it.
  engine().singletons().set<WeaponBehaviour>(*this);
  player_ = object().getInParent<Player>();
  if (Object* f = object().find("MuzzleFlash")) flash_ = Ref<ParticleSystem>(f->get<ParticleSystem>());
  ammoInMagazine = std::max(stats.magazine, 0);
  reserveAmmo = stats.reserveAmmo;
  // pose and onDisable work from this rest pose, so the slot must be in its place before the
  // weapon wakes.
  restPosition_ = transform().localPosition;
  restRotation_ = transform().localRotation;
}

void WeaponBehaviour::start() {
  if (const auto* rig = object().getInParent<PlayerWeapons>()) autoShoot = rig->autoShootAtStart;
}

Player* WeaponBehaviour::player() const {
  return player_.get();
}

bool WeaponBehaviour::ready() const {
  return !reloading_ && time().time() >= heldUntil_;
}

void WeaponBehaviour::holdUntil(double t) {
  // The new time replaces the old one, even if it is earlier. A reload under way is dropped
  // without moving any rounds, since they move in finishReload.
  heldUntil_ = t;
  reloading_ = false;
}

int WeaponBehaviour::addAmmo(int rounds) {
  if (rounds <= 0 || reserveAmmo < 0) return 0;
  int after = addSaturated(reserveAmmo, rounds);  // a huge pickup fills the reserve, not overflows it
  // With a limit of 90 and 80 in reserve, a pickup of 30 leaves 90 and returns 10. A reserve
  // already above the limit, say 100, stays as it is and returns 0, not a negative count.
  if (stats.reserveAmmo >= 0) after = std::min(after, std::max(stats.reserveAmmo, reserveAmmo));
  const int taken = after - reserveAmmo;
  reserveAmmo = after;
  return taken;
}

float WeaponBehaviour::reloadProgress() const {
  if (!reloading_ || !(stats.reloadTime > 0)) return 0;
  // For a reload of 2 s due at t = 12, the time 11.5 leaves a quarter, so the progress is 0.75.
  const double left = (reloadDoneAt_ - time().time()) / stats.reloadTime;
  return std::clamp(1.0f - static_cast<float>(left), 0.0f, 1.0f);
}

bool WeaponBehaviour::muzzleFlash() const {
  return lastShotTime_ >= 0 && time().time() - lastShotTime_ < kMuzzleFlashSeconds;
}

void WeaponBehaviour::onDisable() {
  reloading_ = false;  // a weapon put away mid-reload starts over when drawn again
  lastTrigger_ = false;
  // Both are cleared together: settleRecoil turns the camera by their difference, so clearing one
  // alone would jerk the view when the weapon is next drawn.
  recoil_ = viewKicked_ = 0;  // the view stays where the kick left it
  transform().localPosition = restPosition_;
  transform().localRotation = restRotation_;
  restingPose_ = true;
  if (ParticleSystem* f = flash_.get()) f->clear();
}

void WeaponBehaviour::reload() {
  // The test is for exactly zero, so an endless (negative) reserve can still reload.
  if (reloading_ || ammoInMagazine >= stats.magazine || reserveAmmo == 0) return;
  reloading_ = true;
  reloadDoneAt_ = time().time() + stats.reloadTime;
  if (Player* p = player())
    if (auto* source = p->object().get<AudioSource>(); source && reloadSound) source->playOneShot(reloadSound);
}

void WeaponBehaviour::finishReload() {
  reloading_ = false;
  // With a magazine of 30, 12 rounds left and 10 in reserve, 18 are wanted and 10 taken: the
  // magazine ends at 22 and the reserve at 0.
  const int wanted = std::max(stats.magazine - ammoInMagazine, 0);
  const int taken = reserveAmmo < 0 ? wanted : std::min(wanted, reserveAmmo);
  ammoInMagazine += taken;
  if (reserveAmmo >= 0) reserveAmmo -= taken;
}

bool WeaponBehaviour::fire() {
  const double now = time().time();
  const Ticks nowTicks = time().gameTicks();
  if (!ready() || nowTicks < nextShotAt_) return false;
  if (ammoInMagazine <= 0) {
    reload();
    return false;
  }
  Player* p = player();
  const Camera* camera = Camera::main(engine());
  const Vec3 origin = camera ? camera->position() : transform().position();
  const Vec3 forward = camera ? camera->forward() : transform().forward();

  // Held down, shots keep to their deadlines: the rate does not round to frames.
  const Ticks interval = Time::toTicks(stats.fireInterval);
  // A shot due at 100 ms but fired on the frame at 110 ms, with an interval of 100 ms, sets the
  // next deadline to 200 and not 210. Once the deadline is a whole game step or more behind, the
  // interval counts from now, so idle time does not save up shots.
  const bool onCadence = nowTicks - nextShotAt_ < time().gameStepTicks();
  nextShotAt_ = (onCadence ? nextShotAt_ : nowTicks) + interval;
  --ammoInMagazine;
  ++shotsFired_;
  lastShotTime_ = now;
  recoil_ += stats.recoil;
  if (p)
    if (auto* source = p->object().get<AudioSource>(); source && fireSound) source->playOneShot(fireSound);

  Hit hit;
  hit.damage = stats.damage;
  if (p) {
    hit.attacker = Ref<Object>(&p->object());
    hit.attackerPosition = p->transform().position();
  }
  // Every pellet's ray first, then the hits: a pellet that follows the killing one
  // still lands on that enemy's body.
  struct Landed {
    // Held as a Ref because an earlier pellet's hit may remove the collider before this one is
    // applied; the loop below checks for that.
    Ref<Collider> collider;
    Vec3 point, normal, direction;
  };
  std::vector<Landed> landed;
  std::array<Vec3, 3> ends{};
  std::size_t endCount = 0;
  App& random = engine().app();
  for (int i = 0; i < std::max(stats.pellets, 1); ++i) {
    // Two values are drawn per pellet even without spread, so the use of random numbers depends on
    // the pellet count alone.
    const float u = random.randomValue(), v = random.randomValue();
    const Vec3 dir = spreadDirection(forward, stats.spreadDegrees, u, v);
    const auto h = engine().physics().raycast(origin, dir, stats.range);
    // Just the first three pellets keep an end point for a tracer; a miss ends at the weapon's
    // range or kTracerReach, whichever is nearer.
    if (endCount < ends.size()) ends[endCount++] = h ? h->point : origin + dir * std::min(stats.range, kTracerReach);
    if (h) landed.push_back({h->collider, h->point, h->normal, dir});
  }
  showShot(ends.data(), endCount);
  for (const Landed& l : landed) {
    Collider* c = l.collider.get();
    if (!c) continue;
    // Read before applyHit, which may change or remove the object that was hit.
    const bool flesh = c->object().compareTag(kFleshTag);
    hit.point = l.point;
    hit.direction = l.direction;
    applyHit(*c, hit);
    impacts_.push_back({l.point, l.normal, now, flesh});
    if (impacts_.size() > kKeptImpacts) impacts_.pop_front();
  }
  // Emptying the magazine starts the reload without another trigger pull; with nothing in reserve,
  // reload does nothing.
  if (ammoInMagazine == 0) reload();
  return true;
}

bool WeaponBehaviour::autoShootSeesFlesh() {
  const Camera* camera = Camera::main(engine());
  if (!camera) return false;
  const auto hit = engine().physics().raycast(camera->position(), camera->forward(), kAutoShootRange);
  if (!hit) return false;
  // The ray reports what it meets first, so a wall in front of an enemy keeps the weapon quiet.
  const Object* o = hit->object();
  return o && o->compareTag(kFleshTag);
}

// The camera turns up with the kick and back down as it settles, by the change
// since the last frame: the player's own look in between is kept.
void WeaponBehaviour::settleRecoil(float dt) {
  // Exponential decay gives the same result however the time is cut into frames. With a recovery
  // of 8 and dt = 0.1 the factor is about 0.45, so a kick of 2 falls to 0.9 and the camera turns
  // back by 1.1 degrees.
  recoil_ *= std::exp(-std::max(stats.recoilRecovery, 0.0f) * dt);
  // Decay alone would not reach zero for a long time, and pose needs an exact zero to leave the
  // slot alone.
  if (recoil_ < 1e-3f) recoil_ = 0;
  const float turn = recoil_ - viewKicked_;
  viewKicked_ = recoil_;
  if (turn == 0) return;
  if (Camera* camera = object().getInParent<Camera>()) {
    Transform& t = camera->transform();
    t.localRotation = t.localRotation * glm::angleAxis(glm::radians(turn), Vec3{1, 0, 0});
  }
}

// Pushed back and tipped up by the kick; lowered, raised at the muzzle and rolled over
// through a reload.
void WeaponBehaviour::pose() {
  // Half a sine wave: nothing at the start, lowest at progress 0.5 and back up by the end, so the
  // weapon returns without a jump.
  const float dip = std::sin(std::numbers::pi_v<float> * reloadProgress());
  // The cap limits the model to 0.072 back and 24 degrees up; the camera's kick in settleRecoil is
  // not capped.
  const float kick = std::min(recoil_, 12.0f);
  const bool atRest = dip == 0 && kick == 0;
  if (atRest && restingPose_) return;  // moving the slot is not free: leave it be
  restingPose_ = atRest;
  transform().localPosition = restPosition_ + Vec3{0.0f, -0.14f * dip, 0.006f * kick};
  transform().localRotation = restRotation_ * glm::angleAxis(glm::radians(2.0f * kick + 15.0f * dip), Vec3{1, 0, 0}) *
                              glm::angleAxis(glm::radians(30.0f * dip), Vec3{0, 0, 1});
}

void WeaponBehaviour::update() {
  if (!(time().deltaTime() > 0)) return;  // paused
  const double now = time().time();
  // Done before the trigger is read, so a shot can follow in the same frame.
  if (reloading_ && now >= reloadDoneAt_) finishReload();
  Player* p = player();
  if (p && !p->dead()) {
    const Controls& c = p->controls;
    // A weapon that is not automatic fires on the press alone, hence the trigger state kept from
    // the last frame.
    bool trigger = stats.automatic ? c.fire : (c.fire && !lastTrigger_);
    lastTrigger_ = c.fire;
    // This bypasses the press test, so such a weapon also keeps firing while flesh is in sight, at
    // the pace fire allows.
    if (autoShoot && autoShootSeesFlesh()) trigger = true;
    // Reload comes before fire: when both are pressed and a reload starts, ready() turns false and
    // the shot is refused.
    if (c.reload) reload();
    if (trigger) fire();
  }
  // Placed after fire so that a shot's kick shows in its own frame, and outside the player check
  // so that recoil still settles after death.
  settleRecoil(static_cast<float>(time().deltaTime()));
  pose();
}

// The flame at the muzzle, and a tracer from it to where the first pellets went.
void WeaponBehaviour::showShot(const Vec3* ends, std::size_t count) {
  ParticleSystem* flash = flash_.get();
  if (!flash) return;
  // The flash system works in its own space, so the flame starts at its origin and points along
  // -z; the tracers need the muzzle's world position instead.
  emitMuzzleFlash(*flash, Vec3{0}, Vec3{0, 0, -1}, muzzleFlashSize);
  const Vec3 from = flash->transform().position();
  Effects& effects = Effects::of(scene());
  for (std::size_t i = 0; i < std::min<std::size_t>(count, 3); ++i) effects.tracer(from, ends[i]);
}

}  // namespace sp::kit
