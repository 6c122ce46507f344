/*
 * Plays the defusal of one bomb part and decides what follows. onTriggerStay() keeps testing until
 * the camera's ray meets an enemy-tagged object, then removes that tag, switches to the close-up
 * and starts AnimateTimerText(). When the timer ends, that sequence searches for remaining enemy
 * tags: if it finds one it restores the weapon, canvas and camera, otherwise it stops the
 * countdown and starts GameManager's win sequence.
 */
#include "level/diffusable_bomb.h"

#include <string>

#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"
#include "engine/time.h"
#include "kit/damage.h"
#include "level/game_manager.h"
#include "level/minimap_marker.h"
#include "level/time_limit.h"

namespace sp {

namespace {
constexpr float kAimRange = 5000.0f;
// The display counts from 9 and is blanked in the step that reaches 7.
constexpr int kTimerFirst = 9;
constexpr int kTimerBlankBelow = 7;
constexpr double kHandBackSeconds = 1.5;
}  // namespace

void DiffusableBomb::awake() {
  // Looked up once: if no rig is found at this moment, selectWeapon() can only log an error.
  PlayerWeaponsComponent = engine().findObjectOfType<kit::PlayerWeapons>();
}

void DiffusableBomb::onTriggerStay(Collider& /*other*/) {
  Camera* cam = Camera::main(engine());
  if (!cam) return;
  sHit = engine().physics().raycast(cam->position(), cam->forward(), kAimRange, kDefaultRaycastLayers);
  Object* target = sHit ? sHit->object() : nullptr;
  if (!target || !target->compareTag(kit::kEnemyTag)) return;

  if (ParticleSystem) ParticleSystem->setActive(false);
  startSequence(AnimateTimerText(), "DiffusableBomb.AnimateTimerText");
  // With the volume off, onTriggerStay() is not called again, so the defusal starts once.
  if (Collider* volume = object().get<Collider>()) volume->setEnabled(false);
  // The part being defused must lose its tag before the timer ends, or the search there would find
  // it and not reach the win.
  target->setTag(std::string(kUntagged));
  selectWeapon(kUnarmedSlot);
  if (GameManager* gm = GameManager::gameManager(engine()); gm && gm->CFCanvas) gm->CFCanvas->setEnabled(false);
  if (myCam) myCam->setActive(true);
  if (pliers) pliers->setActive(true);
  if (animator) animator->setBool(DetonatedString, true);
  if (MinimapMarker* marker = object().getInChildren<MinimapMarker>(true)) marker->active = false;
}

void DiffusableBomb::selectWeapon(int slot) {
  kit::PlayerWeapons* weapons = PlayerWeaponsComponent.get();
  if (!weapons) {
    log().error("DiffusableBomb '" + object().path() + "': no player weapons to switch to slot " +
                std::to_string(slot));
    return;
  }
  startSequence(weapons->selectWeapon(slot, false, false), "PlayerWeapons.selectWeapon");
}

// 9 appears after 1 s and 8 after 2 s; at 3 s the 7 is written and cleared with no wait between,
// so it is not seen.
Sequence DiffusableBomb::AnimateTimerText() {
  int counter = kTimerFirst;
  co_await wait(1.0);
  for (;;) {
    if (timerText) timerText->text = std::to_string(counter);
    --counter;
    if (counter < kTimerBlankBelow) break;
    co_await wait(1.0);
  }
  if (timerText) timerText->text.clear();

  if (engine().findWithTag(kit::kEnemyTag)) {
    co_await wait(kHandBackSeconds);
    // Read now, not remembered from the defusal start.
    const int weapon = prefs().getInt(keys::SelectedWeapon);
    if (!hasWeaponSlot(weapon))
      log().error("DiffusableBomb '" + object().path() + "': SelectedWeapon " + std::to_string(weapon) +
                  " is not a weapon index; handing back slot " + std::to_string(weaponSlot(weapon)));
    selectWeapon(weaponSlot(weapon));  // the kit falls back to slot 1 for a slot it does not have
    if (GameManager* gm = GameManager::gameManager(engine()); gm && gm->CFCanvas) gm->CFCanvas->setEnabled(true);
    if (myCam) myCam->setActive(false);
    co_return;
  }
  // Stopped first because the win sequence waits 2 s before it opens the win screen, and the
  // countdown must not run on meanwhile.
  if (TimeLimit* countdown = TimeLimit::instance(engine())) countdown->stopAllSequences();
  GameManager* gm = GameManager::gameManager(engine());
  if (!gm) {
    log().error("DiffusableBomb '" + object().path() + "': the last bomb is defused but there is no level controller");
    co_return;
  }
  startSequence(gm->wait(), "GameManager.wait");
}

Sequence DiffusableBomb::FlagBar(float seconds) {
  float elapsed = 0;
  while (elapsed < seconds) {
    elapsed += static_cast<float>(time().deltaTime());
    co_await nextFrame();
  }
  if (GameManager* gm = GameManager::gameManager(engine())) startSequence(gm->wait(), "GameManager.wait");
}

}  // namespace sp
