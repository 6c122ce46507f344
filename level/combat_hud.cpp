/*
 * Turns combat events and polled state into HUD widgets. Landed hits and kill news arrive as
 * callbacks, which record what to show and until when; update later takes it down once that time
 * has passed. Shots and hurts are instead noticed by comparing the running counts of the weapon
 * and the player with the last ones seen. Update looks for the player first, so the steps after it
 * can use the handles in the same frame, and those steps cope with handles that are still empty.
 */
#include "level/combat_hud.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/saturating.h"
#include "kit/player.h"
#include "kit/player_movement.h"
#include "kit/player_weapons.h"
#include "kit/weapon.h"

namespace sp {

namespace {

// Skips empty handles, and calls setActive only on a real change, so it can run every frame.
void show(const Ref<Object>& o, bool on) {
  if (o && o->activeSelf() != on) o->setActive(on);
}

// Where a widget of this size sits with its middle at `at`.
void centreAt(RectTransform& r, Vec2 at) {
  r.rect.x = at.x - r.rect.w / 2;
  r.rect.y = at.y - r.rect.h / 2;
}

}  // namespace

void CombatHud::awake() {
  kit::registerPlayerHitListener(*this);
}

void CombatHud::start() {
  // Everything starts hidden, whatever the builder left showing.
  for (const Ref<Object>& m : hitMarkers) show(m, false);
  show(killNotice, false);
  for (const Ref<Image>& d : directionMarkers)
    if (d) d->object().setActive(false);
  if (hurtFlash) hurtFlash->object().setActive(false);
  if (lowHealthVignette) lowHealthVignette->object().setActive(false);
  // Matches healthShownLow_, which starts false: updateHealth writes the colour only when that
  // state flips.
  if (Text* t = healthText.get()) t->color = healthColor;
  for (std::size_t i = 0; i < spreadTicks.size(); ++i)
    if (Object* o = spreadTicks[i].get()) tickRects_[i] = Ref<RectTransform>(o->get<RectTransform>());
  for (std::size_t i = 0; i < directionMarkers.size(); ++i)
    if (Image* d = directionMarkers[i].get()) directionRects_[i] = Ref<RectTransform>(d->object().get<RectTransform>());
  // The game manager is looked up only here, so it has to exist by now for kill news to arrive.
  if (GameManager* gm = GameManager::gameManager(engine())) gm->onKillNews.addListener(*this, &CombatHud::onKillNews);
}

void CombatHud::findPlayer() {
  const double now = time().time();
  // Retries every half second while the player handle is empty, which includes a player that is
  // lost later.
  if (player_ || now < nextLookForPlayer_) return;
  nextLookForPlayer_ = now + 0.5;
  Object* o = kit::findPlayer(engine());
  if (!o) return;
  player_ = o->get<kit::Player>();
  movement_ = o->get<kit::PlayerMovement>();
  weapons_ = o->getInChildren<kit::PlayerWeapons>(true);
  camera_ = o->getInChildren<Camera>(true);
  if (const kit::Player* p = player_.get()) hurtsSeen_ = p->hurtCount();  // hits before the HUD saw the player are old
}

// --- What the player hits.

void CombatHud::onPlayerHitLanded(const kit::LandedHit& hit) {
  const Marker kind = hit.killed ? Marker::Kill : hit.head || hit.headshot ? Marker::Headshot : Marker::Body;
  // The pellets of one shot make one marker, the strongest, and one tick.
  const std::int64_t frame = time().frameCount();
  // Relies on the enum running from weakest to strongest: a Body after a Kill in the same frame is
  // dropped, a Kill after a Body replaces it. In a later frame even a weaker hit takes over.
  if (frame == markerFrame_ && static_cast<int>(kind) <= static_cast<int>(shown_)) return;
  const bool firstThisFrame = frame != markerFrame_;
  markerFrame_ = frame;
  shown_ = kind;
  markerUntil_ = time().time() + (kind == Marker::Kill ? kKillMarkerSeconds : kMarkerSeconds);
  // None has no widget, so kind and index differ by one: Kill is 3 and lights hitMarkers[2].
  for (std::size_t i = 0; i < hitMarkers.size(); ++i) show(hitMarkers[i], static_cast<std::size_t>(kind) == i + 1);
  if (firstThisFrame && markerSound)
    if (auto* source = object().get<AudioSource>()) source->playOneShot(markerSound);
}

void CombatHud::updateMarker(double now) {
  if (shown_ == Marker::None || now < markerUntil_) return;
  shown_ = Marker::None;
  for (const Ref<Object>& m : hitMarkers) show(m, false);
}

void CombatHud::updateSpread(float dt) {
  float cone = 0;
  if (const kit::PlayerWeapons* w = weapons_.get(); w && w->currentWeapon() != weaponSlot_) {
    // A new weapon in hand starts its count afresh; every shot since opens it.
    weaponSlot_ = w->currentWeapon();
    weapon_ = Ref<kit::WeaponBehaviour>(w->currentBehaviour());
    // Without this the difference between two weapons' totals would read as a shot and open the
    // ticks.
    if (weapon_) lastShots_ = weapon_->shotsFired();
  }
  if (const kit::WeaponBehaviour* weapon = weapon_.get()) {
    cone = std::max(weapon->stats.spreadDegrees, 0.0f);
    // Tests for a change, not an amount: several shots since the last frame add one step of bloom.
    if (weapon->shotsFired() != lastShots_) {
      lastShots_ = weapon->shotsFired();
      shotBloom_ = std::min(shotBloom_ + kShotBloom, kMaxShotBloom);
    }
  }
  // An exponential fade gives the same result at any frame rate: about 55% is left after 0.1 s.
  shotBloom_ *= std::exp(-6.0f * dt);
  float moving = 0;
  if (const kit::PlayerMovement* m = movement_.get()) {
    const Vec3 v = m->velocity();
    // Uses horizontal speed only, as a share of walking speed capped at one: half pace adds 1
    // degree. The floor of 0.1 prevents a division by zero.
    moving = kMovingBloom * std::min(std::sqrt(v.x * v.x + v.z * v.z) / std::max(m->walkSpeed, 0.1f), 1.0f);
    if (!m->grounded()) moving += kAirborneBloom;
  }
  // The cone's half-angle as canvas units from the centre: the view is 720 units tall.
  const float halfView = std::tan(glm::radians(std::clamp(camera_ ? camera_->fieldOfView : 60.0f, 10.0f, 170.0f) / 2));
  // Projects an angle onto the canvas. With a 60 degree view, 2 degrees give 0.0349 / 0.577 * 360,
  // about 22 units. The minimum of 6 keeps the ticks apart for a weapon with no spread.
  auto pixels = [halfView](float degrees) {
    return std::max(6.0f, std::tan(glm::radians(std::clamp(degrees, 0.0f, 60.0f))) / halfView * (kReferenceHeight / 2));
  };
  spreadAtRest_ = pixels(cone);
  const float target = pixels(cone + moving + shotBloom_);
  // The first frame jumps to the target, as there is nothing to ease from. Later ones close a
  // share of the gap, 30% at 60 frames a second, and the cap at 1 stops a long frame from
  // overshooting.
  spreadShown_ = spreadShown_ <= 0 ? target : spreadShown_ + (target - spreadShown_) * std::min(1.0f, dt * 18);
  // Same order as spreadTicks; canvas y grows downwards, so up is negative.
  const Vec2 way[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (std::size_t i = 0; i < tickRects_.size(); ++i)
    if (RectTransform* r = tickRects_[i].get()) {
      // Half the tick's length along its own direction, so its inner end, not its middle, marks
      // the edge of the spread.
      const float along = (i % 2 == 0 ? r->rect.h : r->rect.w) / 2;
      centreAt(*r, centre + way[i] * (spreadShown_ + along));
    }
}

// --- The kill notice.

void CombatHud::onKillNews(KillNews news, int coins) {
  // News arriving while the notice is open adds to its totals: two kills paying 50 and 30 coins
  // read "x2" and "+80".
  if (!noticeOpen_) {
    noticeKills_ = noticeHeadshots_ = noticeCoins_ = 0;
    noticeOpen_ = true;
  }
  switch (news) {
    case KillNews::Kill: noticeKills_ = addSaturated(noticeKills_, 1); break;
    case KillNews::Headshot: noticeHeadshots_ = addSaturated(noticeHeadshots_, 1); break;
    case KillNews::Coins: noticeCoins_ = addSaturated(noticeCoins_, std::max(coins, 0)); break;
  }
  // Any news restarts the full display time, so a streak stays in one notice.
  noticeUntil_ = time().time() + kNoticeSeconds;
  if (Text* t = killTitle.get()) {
    t->text = noticeHeadshots_ > 0 ? headshotText : enemyDownText;
    if (noticeKills_ > 1) t->text += " x" + std::to_string(noticeKills_);
  }
  if (Text* c = killCoins.get()) {
    c->text = noticeCoins_ > 0 ? "+" + std::to_string(noticeCoins_) + " " + coinsText : std::string();
    c->object().setActive(noticeCoins_ > 0);
  }
  show(killNotice, true);
}

void CombatHud::updateNotice(double now) {
  if (!noticeOpen_ || now < noticeUntil_) return;
  noticeOpen_ = false;
  noticeKills_ = noticeHeadshots_ = noticeCoins_ = 0;
  show(killNotice, false);
}

// --- What hits the player.

float CombatHud::bearingTo(Vec3 from) const {
  const kit::Player* p = player_.get();
  if (!p) return 0;
  Vec3 forward = camera_ ? camera_->forward() : p->transform().forward();
  // Only the heading counts: looking up or down, or a hit from above, must not change the bearing.
  forward.y = 0;
  Vec3 d = from - p->transform().position();
  d.y = 0;
  // Looking straight up or down, or a source directly overhead, leaves no heading, and normalizing
  // a zero vector would give NaN.
  if (glm::length(forward) < 1e-4f || glm::length(d) < 1e-4f) return 0;
  forward = glm::normalize(forward);
  // Forward turned a quarter clockwise seen from above: facing -z gives +x. A source on that side
  // then has a bearing of 90, one behind 180.
  const Vec3 right{-forward.z, 0, forward.x};
  return glm::degrees(std::atan2(glm::dot(d, right), glm::dot(d, forward)));
}

void CombatHud::updateDirections(double now) {
  if (const kit::Player* p = player_.get()) {
    const std::uint32_t count = p->hurtCount();
    // Only the last few: older ones were overwritten anyway.
    if (count - hurtsSeen_ > kit::Player::kKeptHurts) hurtsSeen_ = count - kit::Player::kKeptHurts;
    for (; hurtsSeen_ != count; ++hurtsSeen_) {
      // The recent hurts form a ring: hurt number n sits at n modulo its size, which is why the
      // skip above must come first.
      const kit::Hurt& hurt = p->recentHurts()[hurtsSeen_ % kit::Player::kKeptHurts];
      if (!hurt.located) continue;
      // The same attacker again renews its marker; another takes the oldest.
      std::size_t slot = nextIncoming_;
      for (std::size_t i = 0; i < incoming_.size(); ++i)
        if (incoming_[i].live && glm::distance(incoming_[i].from, hurt.from) < 1.0f) slot = i;
      // Moves on whenever the slot next in line was used, even by a renewal, so that the next
      // attacker does not overwrite the marker just refreshed.
      if (slot == nextIncoming_) nextIncoming_ = (nextIncoming_ + 1) % incoming_.size();
      incoming_[slot] = {hurt.from, hurt.time, true};
    }
  }
  for (std::size_t i = 0; i < incoming_.size(); ++i) {
    Incoming& in = incoming_[i];
    Image* image = directionMarkers[i].get();
    // Ages the entry before the widget is checked, since directions() reads these entries even
    // where no image was given.
    if (in.live && now - in.time >= kDirectionSeconds) in.live = false;
    if (!image) continue;
    if (image->object().activeSelf() != in.live) image->object().setActive(in.live);
    if (!in.live) continue;
    // Worked out afresh every frame from the stored world position, so the marker swings round as
    // the view turns.
    const float bearing = bearingTo(in.from);
    const float b = glm::radians(bearing);
    image->angle = bearing;
    // Fades in a straight line from 0.9, to 0.45 after 0.8 s.
    image->color.a = 0.9f * static_cast<float>(std::clamp(1.0 - (now - in.time) / kDirectionSeconds, 0.0, 1.0));
    if (RectTransform* r = directionRects_[i].get())
      centreAt(*r, directionCentre + Vec2{std::sin(b), -std::cos(b)} * kDirectionRadius);
  }
}

bool CombatHud::hurtFlashing() const {
  return hurtFlash && hurtFlash->object().activeSelf();
}

void CombatHud::updateHealth(double now) {
  const kit::Player* p = player_.get();
  if (Image* flash = hurtFlash.get()) {
    // A negative time means no hurt yet; using the full flash length then keeps the flash off.
    const double since = p && p->lastHurtTime() >= 0 ? now - p->lastHurtTime() : kFlashSeconds;
    const bool on = since < kFlashSeconds;
    if (flash->object().activeSelf() != on) flash->object().setActive(on);
    if (on) flash->color.a = 0.25f * static_cast<float>(1.0 - since / kFlashSeconds);
  }
  // With no player or no maximum, health counts as full, which also avoids dividing by zero.
  const float fraction = p && p->maximumHitPoints > 0 ? p->hitPoints / p->maximumHitPoints : 1.0f;
  lowHealth_ = p && !p->dead() && fraction <= kLowHealthFraction;
  if (Text* t = healthText.get(); t && healthShownLow_ != lowHealth_)
    t->color = lowHealth_ ? lowHealthColor : healthColor;
  healthShownLow_ = lowHealth_;
  // The gap shrinks with health: at half the threshold it is 0.6 + 0.4 * 0.5 = 0.8 s.
  if (lowHealth_ && now >= nextBeat_) {
    // Faster as it gets worse: a beat a second at the threshold, 0.6 s near the end.
    nextBeat_ = now + 0.6 + 0.4 * std::clamp(fraction / kLowHealthFraction, 0.0f, 1.0f);
    lastBeat_ = now;
    if (heartbeatSound)
      if (auto* source = object().get<AudioSource>()) source->playOneShot(heartbeatSound);
  }
  // Keeps the next beat due while health is fine, so the first one comes in the very frame it
  // turns low.
  if (!lowHealth_) nextBeat_ = now;
  if (Image* v = lowHealthVignette.get()) {
    if (v->object().activeSelf() != lowHealth_) v->object().setActive(lowHealth_);
    // Jumps to 0.9 on the beat and sinks towards 0.55, reaching about 0.68 after 0.2 s.
    if (lowHealth_) v->color.a = 0.55f + 0.35f * static_cast<float>(std::exp(-(now - lastBeat_) * 5));
  }
}

// Entries keep their marker's index, so slots that are not live stay in place with a bearing of 0.
std::array<CombatHud::Direction, CombatHud::kDirectionMarkers> CombatHud::directions() const {
  std::array<Direction, kDirectionMarkers> out{};
  for (std::size_t i = 0; i < incoming_.size(); ++i)
    if (incoming_[i].live) out[i] = {true, bearingTo(incoming_[i].from)};
  return out;
}

void CombatHud::update() {
  findPlayer();
  const double now = time().time();
  const auto dt = static_cast<float>(time().deltaTime());
  updateMarker(now);
  updateSpread(dt);
  updateNotice(now);
  updateDirections(now);
  updateHealth(now);
}

}  // namespace sp
