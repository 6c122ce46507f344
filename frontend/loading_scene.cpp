/*
 * Waits out a fixed pause under a banner, picks one of three scenes from a stored number and hands
 * it to an asynchronous load whose progress drives the bar. The sequence begun at start sets the
 * load going; until LoadScene has run, the per-frame update has no operation to read and leaves
 * the bar alone.
 */
#include "frontend/loading_scene.h"

#include <algorithm>
#include <string>

#include "ads/ad_manager.h"
#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {

void LoadingScene::start() {
  startSequence(showBannerThenLoad(), "LoadingScene");
}

Sequence LoadingScene::showBannerThenLoad() {
  if (AdManager* ads = AdManager::instance(engine())) ads->ShowLoadingBanner();
  co_await wait(kBannerSeconds);
  LoadScene();
}

void LoadingScene::LoadScene() {
  const std::string* chosen = nullptr;
  if (prefs().getInt(keys::SelectedMode) == 1)
    chosen = &sceneToLoadOne;
  else if (prefs().getInt(keys::SelectedMode) == 2)
    chosen = &sceneToLoadTwo;
  else if (prefs().getInt(keys::SelectedMode) == 3)
    chosen = &sceneToLoadThree;
  if (!chosen) {
    log().error("LoadingScene: SelectedMode is " + std::to_string(prefs().getInt(keys::SelectedMode)) +
                ", not 1, 2 or 3, so there is no level scene to load; the loader stays waiting");
    return;
  }
  loadingOperation = engine().scenes().loadAsync(*chosen);
}

void LoadingScene::update() {
  // Progress is divided by the data-ready mark, so 0.45 shows as half a bar and 0.9 as a full one;
  // anything beyond is clamped.
  if (loadingOperation && progressBar)
    progressBar->fillAmount = std::clamp(loadingOperation->progress() / kDataReadyProgress, 0.0f, 1.0f);
}

void LoadingScene::onDestroy() {
  // The level scene has replaced the loader: its banner goes too.
  if (AdManager* ads = AdManager::instance(engine())) ads->HideSuccessBanner();
}

}  // namespace sp
