/*
 * Records at start, for each bomb found, the handles that show its state, then works out every
 * frame from them what the guidance should say. Bombs are checked one by one: a live marker moves
 * the beacon and sets flags, and the flags together choose a single hint. A change of hint
 * restarts the typing clock, and the text shown is then derived from the time passed since, not
 * from a count of frames.
 */
#include "level/bomb_guide.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/utf8.h"
#include "kit/damage.h"
#include "level/diffusable_bomb.h"
#include "level/minimap_marker.h"

namespace sp {

namespace {
constexpr double kPlayerLookGap = 0.5;
constexpr float kBob = 0.25f;
constexpr double kBobPeriod = 1.6;
const std::string kNoText;
}  // namespace

void BombGuide::start() {
  // Every bomb of the scene, revealed or not, once: later frames only look at them.
  engine().forEachLoadedComponentOfKind<DiffusableBomb>([&](DiffusableBomb& b) {
    Watched w;
    w.bomb = Ref<DiffusableBomb>(&b);
    w.marker = Ref<MinimapMarker>(b.object().getInChildren<MinimapMarker>(true));
    if (Object* beacon = b.object().find(kBeaconName)) {
      w.beacon = Ref<Object>(beacon);
      // The resting height is kept because update writes height plus bob; adding to the current
      // height would let the beacon drift.
      w.beaconHeight = beacon->transform().localPosition.get().y;
    }
    w.volume = Ref<Collider>(b.object().get<Collider>());
    bombs_.push_back(std::move(w));
  });
  // Hidden by hand, since update touches the panel only when the hint changes and it begins at
  // None.
  if (Object* panel = hintPanel.get()) panel->setActive(false);
}

const std::string& BombGuide::textOf(Hint h) const {
  switch (h) {
    case Hint::WalkUp: return walkUpText;
    case Hint::Aim: return aimText;
    case Hint::Defusing: return defusingText;
    case Hint::None: break;
  }
  // The result is a reference, so this case needs a string that outlives the call.
  return kNoText;
}

void BombGuide::update() {
  if (bombs_.empty()) return;
  Object* p = player_.get();
  // While the handle is empty the search runs at most every half second.
  if (!p && time().time() >= nextPlayerLook_) {
    nextPlayerLook_ = time().time() + kPlayerLookGap;
    player_ = Ref<Object>(kit::findPlayer(engine()));
    p = player_.get();
  }
  // The point tested is one unit above the player's position. Without a player the zero is a
  // filler, as the test below checks p first.
  const Vec3 body = p ? p->transform().position() + Vec3{0, 1.0f, 0} : Vec3{0};
  const auto bob = static_cast<float>(kBob * std::sin(2 * 3.14159265358979 * time().time() / kBobPeriod));
  bool armed = false, inside = false, defusing = false;
  for (Watched& w : bombs_) {
    const DiffusableBomb* bomb = w.bomb.get();
    if (!bomb || !bomb->object().activeInHierarchy()) continue;
    const MinimapMarker* marker = w.marker.get();
    // A bomb without a marker counts as armed.
    const bool live = marker ? marker->active : true;
    if (Object* beacon = w.beacon.get()) {
      if (beacon->activeSelf() != live) beacon->setActive(live);
      if (live) {
        Vec3 at = beacon->transform().localPosition;
        at.y = w.beaconHeight + bob;
        beacon->transform().localPosition = at;
      }
    }
    if (live) {
      armed = true;
      const Collider* volume = w.volume.get();
      if (p && volume && volume->enabled() && volume->containsPoint(body)) inside = true;
    } else if (bomb->myCam && bomb->myCam->activeSelf()) {
      defusing = true;
    }
  }
  // One bomb being defused outranks standing inside another's volume, which outranks an armed bomb
  // elsewhere.
  const Hint want = defusing ? Hint::Defusing : inside ? Hint::Aim : armed ? Hint::WalkUp : Hint::None;
  Text* line = hint.get();
  if (want != hint_) {
    hint_ = want;
    typingSince_ = time().time();
    typed_ = 0;
    if (line) line->text.clear();
    if (Object* panel = hintPanel.get()) panel->setActive(want != Hint::None);
  }
  const std::string& full = textOf(hint_);
  const std::size_t characters = utf8::characterCount(full);
  if (typed_ >= characters) return;
  // The extra one shows the first letter at once: at 45 letters a second, 0.1 s gives 4 + 1 = 5.
  const auto letters = static_cast<std::size_t>(std::max(0.0, (time().time() - typingSince_) * lettersPerSecond)) + 1;
  const std::size_t n = std::min(letters, characters);
  if (n == typed_) return;
  typed_ = n;
  // Cuts at a character's end in bytes, so a multi-byte UTF-8 letter is not split.
  if (line) line->text.assign(full, 0, utf8::prefixBytes(full, n));
}

}  // namespace sp
