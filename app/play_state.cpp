#include "app/play_state.h"

#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "kit/damage.h"
#include "kit/player.h"
#include "level/game_manager.h"

namespace sp::host {

namespace {

// The level controller of this engine's level scene, if one is loaded.
GameManager* levelOf(Engine& engine) {
  GameManager* gm = GameManager::gameManager(engine);
  if (!gm || !gm->object().activeInHierarchy()) return nullptr;
  return gm;
}

bool shown(const Ref<Object>& screen) {
  return screen && screen->activeInHierarchy();
}

}  // namespace

bool inPlay(Engine& engine) {
  GameManager* gm = levelOf(engine);
  if (!gm || shown(gm->PauseMenu) || shown(gm->WinCanvas) || shown(gm->DeathCanvas)) return false;
  Object* player = kit::findPlayer(engine);
  const auto* p = player ? player->get<kit::Player>() : nullptr;
  return p && !p->dead();
}

bool levelBackKey(Engine& engine) {
  GameManager* gm = levelOf(engine);
  if (!gm) return false;
  if (shown(gm->PauseMenu)) {
    gm->ClosePauseMenu();
    return true;
  }
  if (!inPlay(engine)) return false;
  // As a press of the pause button that is shown (the touch one, or the one that names
  // the key) would, so the button's own rules hold.
  if (gm->CFCanvas) {
    bool any = false;
    for (const char* name : {"PauseButton", "PauseKeyHint"})
      if (Object* o = gm->CFCanvas->object().find(name); o && o->get<Button>()) {
        if (o->activeInHierarchy()) return o->get<Button>()->press();
        any = true;
      }
    if (any) return false;  // neither is shown now
  }
  gm->PauseButton();
  return true;
}

}  // namespace sp::host
