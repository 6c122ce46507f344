/*
 * Builds the widgets that answer hits, kills and damage, and hands references to them, with their
 * sounds and texts, to one CombatHud component. Widgets round the crosshair share one panel and
 * are placed in its local coordinates, while the vignette and the flash fill the canvas. The
 * level's HUD has to be built first, because its health text is looked up by path at the end.
 */
#include "game/scenes/hud_combat.h"

#include <cmath>
#include <string>

#include "engine/ui/widgets.h"
#include "game/sounds.h"
#include "game/ui_builder.h"
#include "level/combat_hud.h"
#include "level/impact_effects.h"

namespace sp {

namespace {

constexpr Color kBodyMarker = kWhite;
constexpr Color kHeadshotMarker = Color::rgba8(255, 200, 40);
constexpr Color kKillMarker = Color::rgba8(235, 45, 35);
constexpr Color kOutline = Color::rgba8(0, 0, 0, 150);

// Nothing of the feedback takes the pointer: the touch controls lie under it.
Image& mark(Object& parent, const std::string& name, Rect rect, Color color, const std::string& picture = {}) {
  Image& i = ui::image(parent, name, rect, color, picture);
  i.raycastTarget = false;
  return i;
}

// Four short strokes on the diagonals round `centre`, each pointing at it.
Object& hitMarker(Object& parent, const std::string& name, Vec2 centre, float radius, Vec2 stroke, Color color) {
  Object& group = ui::group(parent, name);
  for (int i = 0; i < 4; ++i) {
    const float degrees = 45.0f + 90.0f * static_cast<float>(i);
    const float a = degrees * 3.14159265f / 180.0f;
    // The angle runs clockwise from straight up, since y grows downwards: at 45 degrees and radius
    // 16 the stroke's middle lies about 11.3 right of and 11.3 above the centre.
    const Vec2 at = centre + Vec2{std::sin(a), -std::cos(a)} * radius;
    const std::string n = std::to_string(i);
    // A dark edge under each stroke keeps it readable against the sky.
    mark(group, "Edge" + n, {at.x - stroke.x / 2 - 1, at.y - stroke.y / 2 - 1, stroke.x + 2, stroke.y + 2}, kOutline)
        .angle = degrees;
    mark(group, "Stroke" + n, {at.x - stroke.x / 2, at.y - stroke.y / 2, stroke.x, stroke.y}, color).angle = degrees;
  }
  return group;
}

}  // namespace

void buildCombatFeedback(Scene& scene, const ContentSet& content) {
  auto T = [&](const char* key) { return content.text(key); };
  Object& canvas = ui::canvas(scene, "CombatFeedback", -1);
  auto& hud = canvas.add<CombatHud>();
  canvas.add<AudioSource>();
  hud.heartbeatSound = sounds::heartbeat();
  hud.markerSound = sounds::hitConfirm();
  hud.enemyDownText = T("combat.enemy_down");
  hud.headshotText = T("combat.headshot");
  hud.coinsText = T("combat.coins");

  // Over the whole screen, out to its edges.
  hud.lowHealthVignette =
      Ref<Image>(mark(canvas, "LowHealthVignette", {0, 0, 1280, 720}, Color::rgba8(150, 0, 0), "vignette"));
  ui::fill(hud.lowHealthVignette->object());
  hud.hurtFlash = Ref<Image>(mark(canvas, "HurtFlash", {0, 0, 1280, 720}, Color::rgba8(210, 20, 10)));
  ui::fill(hud.hurtFlash->object());

  // Round the crosshair, which is the middle of the whole window, notch or not.
  Object& middle = ui::pin(ui::panel(canvas, "AroundCrosshair", {440, 160, 400, 400}, kClear), anchors::kCentre);
  // The HUD's crosshair image has the same setting; if only one of them kept to the safe area, a
  // notch could shift the markers off the crosshair.
  middle.get<RectTransform>()->safeArea = false;
  middle.get<Image>()->raycastTarget = false;
  // Local to the panel: 440 + 200 and 160 + 200 give 640, 360, the middle of the 1280 by 720
  // layout.
  const Vec2 centre{200, 200};
  hud.centre = centre;
  hud.directionCentre = centre;
  const char* ticks[] = {"SpreadUp", "SpreadRight", "SpreadDown", "SpreadLeft"};
  for (std::size_t i = 0; i < 4; ++i) {
    // The names run clockwise from the top, so the even ones, up and down, are 5 wide and 12 tall,
    // and the odd ones lie flat.
    const bool upright = i % 2 == 0;
    const Rect r = upright ? Rect{0, 0, 5, 12} : Rect{0, 0, 12, 5};
    Image& edge = mark(middle, ticks[i], r, kOutline);
    // A child of the dark edge, inset by 1 on each side (3 by 10 inside 5 by 12), so the one
    // reference to the edge covers both.
    mark(edge.object(), "Stroke", {1, 1, r.w - 2, r.h - 2}, Color::rgba8(255, 255, 255, 230));
    hud.spreadTicks[i] = Ref<Object>(edge.object());
  }
  hud.hitMarkers[0] = Ref<Object>(hitMarker(middle, "HitMarkerBody", centre, 16, {3, 9}, kBodyMarker));
  hud.hitMarkers[1] = Ref<Object>(hitMarker(middle, "HitMarkerHeadshot", centre, 18, {3.5f, 12}, kHeadshotMarker));
  hud.hitMarkers[2] = Ref<Object>(hitMarker(middle, "HitMarkerKill", centre, 20, {4.5f, 15}, kKillMarker));
  for (std::size_t i = 0; i < CombatHud::kDirectionMarkers; ++i)
    hud.directionMarkers[i] = Ref<Image>(
        mark(middle, "DamageDirection" + std::to_string(i), {0, 0, 120, 14}, Color::rgba8(230, 30, 20, 230)));

  // Under the crosshair, clear of the weapon and the touch keys.
  Object& notice = ui::pin(ui::panel(canvas, "KillNotice", {440, 440, 400, 90}, kClear), anchors::kCentre);
  notice.get<Image>()->raycastTarget = false;
  hud.killNotice = Ref<Object>(notice);
  hud.killTitle = Ref<Text>(ui::text(notice, "KillTitle", {0, 0, 400, 50}, "", 34, kKillMarker));
  hud.killCoins = Ref<Text>(ui::text(notice, "KillCoins", {0, 48, 400, 40}, "", 28, ui::kAccent));

  // Must match the names the level scene gives these objects; if the path finds nothing,
  // healthText and healthColor are left as they were.
  if (Object* health = scene.findByPath("HUD/HealthPanel/HealthText")) {
    hud.healthText = Ref<Text>(health->get<Text>());
    // Taken while the text still has the colour it was built with, before any low-health
    // colouring.
    if (hud.healthText) hud.healthColor = hud.healthText->color;
  }
  hud.lowHealthColor = ui::kBad;

  scene.createObject("ImpactEffects").add<ImpactEffects>();
}

}  // namespace sp
