/*
 * Runs the main menu's buttons and dialogs, with the preference store as the state they share. On
 * entry it restores time and the cursor and fills in missing settings. Opening the settings panel
 * copies the stored values into its controls, and the change handlers write new values straight
 * back. The settings and exit dialogs lock the main canvas through setCanvasInteractable, and the
 * button that closes each of them unlocks it again.
 */
#include "frontend/main_menu_manager.h"

#include "ads/ad_manager.h"
#include "core/saved_state.h"
#include "engine/app.h"
#include "engine/bindings.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"
#include "frontend/music_on.h"

namespace sp {

void MainMenuManager::start() {
  time().setTimeScale(1.0f);
  if (AdManager* ads = AdManager::instance(engine())) ads->ShowSmallBanner();
  engine().input().cursorVisible = true;
  engine().input().cursorLocked = false;
  // First-run defaults only: a stored value, whatever it is, is the player's.
  Prefs& store = prefs();
  // Testing for the key rather than its value keeps a stored 0, such as sound switched off or a
  // spent grenade stock, from being reset on the next visit.
  if (!store.hasKey(keys::SoundState)) store.setInt(keys::SoundState, 1);
  if (!store.hasKey(keys::AutoShootState)) store.setInt(keys::AutoShootState, 1);
  if (!store.hasKey(keys::PlayerGrenades)) store.setInt(keys::PlayerGrenades, 10);
  if (!store.hasKey(keys::Volume)) store.setFloat(keys::Volume, 1.0f);
}

void MainMenuManager::update() {
  // The device back key arrives as Escape; while a key is being bound it cancels that instead.
  if (engine().input().getKey(KeyCode::Escape) && !engine().bindings().awaiting()) {
    setCanvasInteractable(false);
    if (exitPanel) exitPanel->setActive(true);
  }
}

// With no canvas, or a canvas without a CanvasGroup, this does nothing, so the dialogs still open
// but lock nothing behind them.
void MainMenuManager::setCanvasInteractable(bool interactable) {
  if (!mainCanvas) return;
  if (auto* group = mainCanvas->get<CanvasGroup>()) group->interactable = interactable;
}

void MainMenuManager::playButton() {
  engine().scenes().load(sceneToLoad);
}

void MainMenuManager::shop() {
  if (shopPanel) shopPanel->setActive(true);
}

void MainMenuManager::RateUs() {
  if (AdManager* ads = AdManager::instance(engine())) ads->RateUs();
  log().info("Rate Us Pressed");
}

void MainMenuManager::MoreGames() {
  if (AdManager* ads = AdManager::instance(engine())) ads->MoreGames();
  log().info("More Games Pressed");
}

void MainMenuManager::SettingsButton() {
  if (SettingsPanel) SettingsPanel->setActive(true);
  setCanvasInteractable(false);
  // Showing the stored values must not write them back through the change handlers.
  if (soundToggle) soundToggle->setIsOnWithoutNotify(prefs().getInt(keys::SoundState) == 1);
  if (autoShootToggle) autoShootToggle->setIsOnWithoutNotify(prefs().getInt(keys::AutoShootState) == 1);
  // A stored volume outside the range is shown as MusicOn plays it: 1.7 puts the slider at 1,
  // while the store keeps 1.7 until SetVolume writes a new value.
  if (volumeSlider) volumeSlider->setValueWithoutNotify(volumeSetting(prefs().getFloat(keys::Volume)));
}

void MainMenuManager::ExitSettingsButton() {
  if (SettingsPanel) SettingsPanel->setActive(false);
  setCanvasInteractable(true);
}

void MainMenuManager::SoundToggle(bool newValue) {
  prefs().setInt(keys::SoundState, newValue ? 1 : 0);
}

void MainMenuManager::AutoShoot(bool newValue) {
  prefs().setInt(keys::AutoShootState, newValue ? 1 : 0);
}

void MainMenuManager::SetVolume(float newVolume) {
  prefs().setFloat(keys::Volume, newVolume);
}

void MainMenuManager::YesExit() {
  engine().app().quit();
}

void MainMenuManager::NoExit() {
  if (exitPanel) exitPanel->setActive(false);
  setCanvasInteractable(true);
}

void MainMenuManager::RestartGameButton() {
  engine().scenes().load("MainMenu");
}

}  // namespace sp
