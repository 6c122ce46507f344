/*
 * Copies the stored settings onto the player, its camera and the touch controls on every update.
 * The player and the controls' original rectangles are captured before anything is changed, and
 * each new value is worked out from those originals, so repeated updates do not compound.
 */
#include "level/settings_in_play.h"

#include "core/game_settings.h"
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "kit/damage.h"
#include "kit/player.h"

namespace sp {

// A control at x = 1100 held to the right edge (1280) with scale 1.5 moves to 1280 - 180 * 1.5 =
// 1010, its width growing by the same factor.
Rect SettingsInPlay::scaledAboutAnchor(const Rect& r, const Anchors& a, float scale) {
  if (a.min != a.max) return r;
  const Vec2 corner{a.min.x * kReferenceWidth, a.min.y * kReferenceHeight};
  return {corner.x + (r.x - corner.x) * scale, corner.y + (r.y - corner.y) * scale, r.w * scale, r.h * scale};
}

// The rectangles as built, taken once: every later size is a scale of them.
void SettingsInPlay::takeTouchControls() {
  if (touchTaken_) return;
  touchTaken_ = true;
  for (const Ref<Object>& o : touchControls) {
    Object* obj = o.get();
    if (!obj) continue;
    if (auto* rect = obj->get<RectTransform>()) bases_.push_back({Ref<RectTransform>(rect), rect->rect});
    if (!obj->get<CanvasGroup>()) obj->add<CanvasGroup>();
  }
}

void SettingsInPlay::findPlayer() {
  if (player_) return;
  Object* o = kit::findPlayer(engine());
  if (!o) return;
  player_ = o->get<kit::Player>();
  camera_ = o->getInChildren<Camera>(true);
  // Read before update() first multiplies it; reading it again later would turn 2 at 1.5 into 3,
  // then 4.5.
  if (const kit::Player* p = player_.get()) baseSensitivity_ = p->lookSensitivity;
}

void SettingsInPlay::update() {
  const GameSettings s = readSettings(prefs(), log());
  findPlayer();
  takeTouchControls();
  if (kit::Player* p = player_.get()) {
    p->lookSensitivity = baseSensitivity_ * s.lookSensitivity;
    p->invertY = s.invertY;
  }
  if (Camera* c = camera_.get()) c->fieldOfView = s.fieldOfView;
  for (const Base& b : bases_)
    if (RectTransform* rect = b.rect.get()) rect->rect = scaledAboutAnchor(b.laidOut, rect->anchors, s.touchSize);
  for (const Ref<Object>& o : touchControls)
    if (Object* obj = o.get())
      if (auto* g = obj->get<CanvasGroup>()) g->alpha = s.touchAlpha;
}

}  // namespace sp
