/*
 * Runs a level from its start to its win or loss. start() reads the chosen mode and level from the
 * preferences, creates the player and has EnemiesPooling create the enemies; from then on the
 * kit's callbacks drive it. onEnemyDead() counts the level's entry in enemeisToSpawn down and at
 * zero either starts wait(), which opens the win screen, or brings the level's bomb into play,
 * while onPlayerDead() opens the loss screen. Coins and progress go straight to the preferences,
 * and progress is written only while currentLevel, the level played, equals storedLevel_, the
 * level asked for.
 */
#include "level/game_manager.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ads/ad_manager.h"
#include "core/economy.h"
#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefs/prefs.h"
#include "engine/time.h"
#include "kit/enemy.h"
#include "kit/player_rig.h"
#include "kit/player_weapons.h"
#include "kit/weapon.h"
#include "level/enemies_pooling.h"

namespace sp {

namespace {

// An empty reference is skipped, so a screen or button that the scene leaves unassigned needs no
// check at the call.
void activate(const Ref<Object>& object) {
  if (object) object->setActive(true);
}

}  // namespace

GameManager* GameManager::gameManager(Engine& engine) {
  return engine.singletons().get<GameManager>();
}

void GameManager::awake() {
  if (environment) scene().instantiate(environment);
  engine().singletons().set<GameManager>(*this);
  kit::registerLevelEvents(*this);
}

void GameManager::start() {
  // PauseButton can leave the scale at 0, and the buttons that load another scene do not put it
  // back, so each level sets its own.
  time().setTimeScale(1.0f);
  // Reward holds what this level's kills have paid so far: onBodyRemovalStarted() adds to it and
  // startCoinsAnimation() reads it, so it must begin at 0.
  prefs().setInt(keys::Reward, 0);
  totalHeadshots = 0;
  // Has to run before the player and the enemies are created, as both are looked up by
  // currentLevel.
  readLevel();
  InstantiatePlayer();
  if (CFCanvas) CFCanvas->object().setActive(true);
  // The pool's size and the number of deaths needed to finish come from the same entry, so the two
  // agree. A level without an entry gets an empty pool.
  const int* enemies = enemiesLeft();
  if (EnemiesPooling* pool = EnemiesPooling::instance(engine())) pool->PoolEnemies(enemies ? *enemies : 0);
  updateEnemiesText();
  if (sceneStartClip && audioSource) audioSource->playOneShot(sceneStartClip);
  activate(explosives);
}

void GameManager::readLevel() {
  Prefs& store = prefs();
  shootingSavedLevel = readProgress(store, log(), "GameManager", keys::SavedLevel);
  ZombiesSavedLevel = readProgress(store, log(), "GameManager", keys::ZombiesSavedLevel);
  BombSavedLevel = readProgress(store, log(), "GameManager", keys::BombSavedLevel);
  selectedMode = store.getInt(keys::SelectedMode);
  storedLevel_ = store.getInt(keys::SelectedLevel);
  currentLevel = storedLevel_;

  if (selectedMode != kModeNone && !isMode(selectedMode))
    log().error("GameManager: SelectedMode " + std::to_string(selectedMode) +
                " is not a game mode (1 to 3); the level is played but no progress is saved");
  // A damaged or hand-edited store must not index past the scene's arrays: play the
  // nearest level the scene has, and save no progress for it.
  const int levels = static_cast<int>(enemeisToSpawn.size());
  // Kept apart from the range check below because a clamp to 0 .. -1 is undefined. currentLevel
  // then stays as stored and enemiesLeft() returns nullptr.
  if (levels == 0) {
    log().error("GameManager: the scene has no per-level enemy counts; playing level " + std::to_string(storedLevel_) +
                " without enemies");
  } else if (storedLevel_ < 0 || storedLevel_ >= levels) {
    // With 10 levels a stored 12 plays level 9 and a stored -3 plays level 0. storedLevel_ keeps
    // the raw number, and that difference is what later stops ActivateWinCanvas() from saving.
    currentLevel = std::clamp(storedLevel_, 0, levels - 1);
    log().error("GameManager: SelectedLevel " + std::to_string(storedLevel_) + " is outside this scene's " +
                std::to_string(levels) + " levels; playing level " + std::to_string(currentLevel) +
                " instead, without saving progress");
  }
}

// The pointer leads into enemeisToSpawn itself, so onEnemyDead() counts down by writing through
// it. Use it at once: resizing the vector would leave it dangling.
int* GameManager::enemiesLeft() {
  if (currentLevel < 0 || static_cast<std::size_t>(currentLevel) >= enemeisToSpawn.size()) return nullptr;
  return &enemeisToSpawn[static_cast<std::size_t>(currentLevel)];
}

void GameManager::InstantiatePlayer() {
  if (!player) return;
  const Object* spawn = nullptr;
  if (!playerSpawnPosition.empty()) {
    const std::size_t last = playerSpawnPosition.size() - 1;
    // A level past the list takes the last start point: level 5 with 3 entries uses index 2. The
    // max with 0 comes before the cast, since a negative level would turn into a huge unsigned
    // number.
    const std::size_t index = std::min(static_cast<std::size_t>(std::max(currentLevel, 0)), last);
    if (static_cast<int>(index) != currentLevel)
      log().error("GameManager: playerSpawnPosition has no entry for level " + std::to_string(currentLevel) +
                  "; the player starts at entry " + std::to_string(index));
    spawn = playerSpawnPosition[index].get();
  }
  // Reached both when the list is empty and when the chosen entry refers to no object.
  if (!spawn) {
    log().error("GameManager: no player start point for level " + std::to_string(currentLevel) +
                "; the player starts at the controller");
    spawn = &object();
  }
  // The rig starts on the chosen weapon, and its weapons take the auto-shoot setting.
  const int weapon = prefs().getInt(keys::SelectedWeapon);
  if (!hasWeaponSlot(weapon))
    log().error("GameManager: SelectedWeapon " + std::to_string(weapon) +
                " is not a weapon index; the player starts on slot " + std::to_string(weaponSlot(weapon)));
  // Only a stored 1 turns auto-shoot on; toggleAutoshoot() writes 1 or 0.
  const kit::RigStart start{weaponSlot(weapon), prefs().getInt(keys::AutoShootState) == 1};
  Object& rig =
      kit::instantiatePlayer(scene(), player, start, spawn->transform().position(), spawn->transform().rotation());
  // Kept so that toggleAutoshoot() can reach the weapons during the level.
  playerWeapons_ = rig.get<kit::PlayerWeapons>();
}

void GameManager::updateEnemiesText() {
  const int* enemies = enemiesLeft();
  if (enemiesLeftText) enemiesLeftText->text = std::to_string(enemies ? *enemies : 0);
}

void GameManager::onEnemyDead() {
  // Each death calls in one replacement until the pool runs out. With 5 enemies and 3 allowed at
  // once, the first two deaths bring in the fourth and fifth, the next three bring in nobody, and
  // the fifth leaves a count of 0.
  if (EnemiesPooling* pool = EnemiesPooling::instance(engine())) pool->InstantiateAnEnemy();
  int left = 0;
  if (int* enemies = enemiesLeft()) {
    *enemies = addSaturated(*enemies, -1);
    left = *enemies;
  }
  updateEnemiesText();
  onKillNews.invoke(KillNews::Kill, 0);
  // `left` stays 0 when the level has no entry, so a death reported there goes straight on to the
  // end of the level.
  if (left >= 1) return;
  if (!isBombDiffuse) {
    startSequence(wait(), "GameManager.wait");
    return;
  }
  Object* bomb = currentLevel >= 0 && static_cast<std::size_t>(currentLevel) < Bomb.size()
                     ? Bomb[static_cast<std::size_t>(currentLevel)].get()
                     : nullptr;
  if (!bomb) {
    // Without a bomb to defuse the level could never be won.
    log().error("GameManager: no bomb for level " + std::to_string(currentLevel) + " (" + std::to_string(Bomb.size()) +
                " in the scene); the level is won without one");
    startSequence(wait(), "GameManager.wait");
    return;
  }
  // The level is not won yet: with a bomb in play nothing here starts wait(), which is left to the
  // bomb.
  bomb->setActive(true);
  if (BombsObjectiveText) {
    BombsObjectiveText->setActive(true);
    BombsObjectiveText->destroy(3.0);
  }
}

void GameManager::addHeadshot() {
  totalHeadshots = addSaturated(totalHeadshots, 1);
  onKillNews.invoke(KillNews::Headshot, 0);
}

void GameManager::onBodyRemovalStarted() {
  Prefs& store = prefs();
  // Read afresh each time: the win and the shop write these too.
  store.setInt(keys::PlayerCoins, addSaturated(store.getInt(keys::PlayerCoins), kCoinsPerKill));
  // Kept beside the balance, which also holds coins from earlier, so that the win screen can tell
  // what this level earned.
  store.setInt(keys::Reward, addSaturated(store.getInt(keys::Reward), kCoinsPerKill));
  onKillNews.invoke(KillNews::Coins, kCoinsPerKill);
}

// The win screen opens after 2 seconds, the banner follows at 2.5 and Add1 at 4.5. The ad manager
// is looked up anew after each pause, as it may have gone meanwhile.
Sequence GameManager::wait() {
  if (AdManager* a = AdManager::instance(engine())) a->HideSmallBanner();
  // The sp:: is needed, since plain wait names this method inside the class.
  co_await sp::wait(2.0);
  ActivateWinCanvas();
  co_await sp::wait(0.5);
  if (AdManager* a = AdManager::instance(engine())) a->ShowSuccessBanner();
  co_await sp::wait(2.0);
  if (AdManager* a = AdManager::instance(engine())) a->Add1();
}

bool GameManager::isOpen(const Ref<Object>& screen) {
  return screen && screen->activeSelf();
}

void GameManager::ActivateWinCanvas() {
  // The player can still die during the two seconds before this call, and a loss screen already
  // open then stands. An open win screen also stops a second call from paying the bonus again.
  if (isOpen(WinCanvas) || isOpen(DeathCanvas)) return;
  Prefs& store = prefs();
  const bool playedAsStored = storedLevel_ == currentLevel;
  if (currentLevel == kZombiesUnlockLevel && playedAsStored) store.setInt(keys::ZombieModeState, 1);
  if (CFCanvas) CFCanvas->sortingOrder = -1;
  // The start, win and loss clips share one source. While it is playing, the win or loss clip is
  // dropped, not queued.
  if (audioSource && !audioSource->isPlaying()) audioSource->playOneShot(winAudioClip, 1.0f);

  int progress = 0;
  switch (selectedMode) {
    case kModeShooting: progress = shootingSavedLevel; break;
    case kModeZombies: progress = ZombiesSavedLevel; break;
    case kModeBomb: progress = BombSavedLevel; break;
    default: break;
  }
  // Progress moves only when the level won is the next one due. With 4 saved, winning level 4
  // stores 5, while replaying level 2 stores nothing; at the mode's cap it stops.
  if (isMode(selectedMode) && playedAsStored && progress < progressCap(selectedMode) && progress == currentLevel)
    store.setInt(progressKey(selectedMode), progress + 1);

  activate(WinCanvas);
  startCoinsAnimation();
}

void GameManager::startCoinsAnimation() {
  Prefs& store = prefs();
  const int level = store.getInt(keys::SelectedLevel);
  if (selectedMode == kModeBomb ? level == progressCap(kModeBomb) : level == progressCap(kModeShooting))
    isLastLevel = true;
  // The kill coins are already in PlayerCoins, so the balance gains only the win bonus below,
  // while `reward`, the number shown, is kills and bonus together.
  reward = addSaturated(store.getInt(keys::Reward), kCoinsPerWin);
  store.setInt(keys::PlayerCoins, addSaturated(store.getInt(keys::PlayerCoins), kCoinsPerWin));
  startSequence(StartText(), "GameManager.StartText");
}

Sequence GameManager::StartText() {
  co_await sp::wait(1.0);
  // By index: the scene may change Statement while this waits.
  for (std::size_t i = 0; i < Statement.size(); ++i) {
    if (rewardText) rewardText->text += Statement[i];
    co_await sp::wait(0.1);
  }
  // Counts up in tens: a reward of 50 shows 0, 10 and so on to 50 in six steps. The counter is 64
  // bits wide because `reward` may sit at the top of int, where adding 10 to an int would
  // overflow.
  for (std::int64_t i = 0; i <= reward; i += 10) {
    if (coinsColl) coinsColl->text = std::to_string(i);
    co_await sp::wait(0.03);
  }
  co_await sp::wait(0.5);
  if (headshotsText) headshotsText->text = headshotsLabel + std::to_string(totalHeadshots);
  co_await sp::wait(0.5);
  // The last level shows just the first two buttons, along with lastLevelCanvas, and ends the
  // sequence before the loop that brings in the whole list.
  if (isLastLevel) {
    if (!Buttons.empty()) activate(Buttons[0]);
    co_await sp::wait(0.3);
    if (Buttons.size() > 1) activate(Buttons[1]);
    activate(lastLevelCanvas);
    co_return;
  }
  const std::vector<Ref<Object>> buttons = Buttons;  // a copy: the list may change while this waits
  for (const Ref<Object>& button : buttons) {
    activate(button);
    co_await sp::wait(0.3);
  }
}

void GameManager::onPlayerDead(const std::string& message) {
  for (kit::Enemy* enemy : engine().findObjectsOfType<kit::Enemy>()) {
    enemy->settings.shootingRange = 0;
    enemy->settings.attackRange = 0;
  }
  ActivateLooseCanvas(message);
}

void GameManager::ActivateLooseCanvas(const std::string& cause) {
  if (CFCanvas) CFCanvas->sortingOrder = -1;
  if (audioSource && !audioSource->isPlaying() && LooseAudioClip) audioSource->playOneShot(LooseAudioClip, 1.0f);
  activate(DeathCanvas);
  if (messageBox) messageBox->text = cause;
  startSequence(ActivateDeathButtons(), "GameManager.ActivateDeathButtons");
}

// The buttons come one by one after the loss screen: the first at 2.0 seconds, the second at 2.7,
// the third at 3.4.
Sequence GameManager::ActivateDeathButtons() {
  co_await sp::wait(2.0);
  const std::vector<Ref<Object>> buttons = DeadButtons;  // a copy: the list may change while this waits
  for (const Ref<Object>& button : buttons) {
    activate(button);
    co_await sp::wait(0.7);
  }
}

void GameManager::PauseButton() {
  if (AdManager* a = AdManager::instance(engine())) a->ShowInterstitial();
  if (CFCanvas) CFCanvas->sortingOrder = -1;
  time().setTimeScale(approximately(time().timeScale(), 0.0f) ? 1.0f : 0.0f);
  activate(PauseMenu);
  // Both toggles are set from the store whenever the menu opens, so they show the settings as last
  // saved.
  if (autoShootToggle) autoShootToggle->setIsOn(prefs().getInt(keys::AutoShootState) == 1);
  if (soundToggle) soundToggle->setIsOn(prefs().getInt(keys::SoundState) == 1);
}

void GameManager::ClosePauseMenu() {
  if (PauseMenu) PauseMenu->setActive(false);
  if (CFCanvas) CFCanvas->sortingOrder = 1;
  // The scale from before the pause is not remembered; play resumes at 1 whatever it was.
  time().setTimeScale(1.0f);
}

void GameManager::toggleAutoshoot(bool newValue) {
  // The setting goes to three places: the weapon woken last, for now; the player's weapons, for
  // those that start later; and the key, which InstantiatePlayer() reads in the next level.
  if (kit::WeaponBehaviour* weapon = kit::WeaponBehaviour::lastWoken(engine())) weapon->autoShoot = newValue;
  // Weapons that start later take the new value, as from the key.
  if (kit::PlayerWeapons* weapons = playerWeapons_.get()) weapons->autoShootAtStart = newValue;
  prefs().setInt(keys::AutoShootState, newValue ? 1 : 0);
}

void GameManager::toggleSound(bool newValue) {
  prefs().setInt(keys::SoundState, newValue ? 1 : 0);
}

void GameManager::MainMenuButton() {
  engine().scenes().load(0);
}

void GameManager::NextLevelButton() {
  // Stored before the load, because the next level's readLevel() takes its number from this key.
  prefs().setInt(keys::SelectedLevel, addSaturated(prefs().getInt(keys::SelectedLevel), 1));
  engine().scenes().load("Loading");
}

void GameManager::RestartButton() {
  // SelectedLevel is left alone, so the reloaded scene reads the same level again.
  engine().scenes().load(scene().buildIndex());
}

void GameManager::onDestroy() {
  // wait() shows this banner and nothing else here hides it, so it would otherwise stay up after
  // the level is gone.
  if (AdManager* a = AdManager::instance(engine())) a->HideSuccessBanner();
}

}  // namespace sp
