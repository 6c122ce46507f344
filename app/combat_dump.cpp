/*
 * Turns the combat HUD and the impact effects into JSON, and gives scenario scripts commands that
 * aim or turn the player and an expectation that checks the same state. Each call looks the
 * components up again through hudOf and effectsOf, so nothing is kept between calls. The dump and
 * the checks share markerName and quarter, so a word read in one is the word to test in the other.
 * Commands and expectations answer with an empty string on success and a message otherwise.
 */
#include "app/combat_dump.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/numbers.h"
#include "app/scenario.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "kit/damage.h"
#include "kit/enemy.h"
#include "level/combat_hud.h"
#include "level/impact_effects.h"

namespace sp::sim {

using nlohmann::json;

namespace {

const char* markerName(CombatHud::Marker m) {
  // There is no default case, so a compiler can warn when a new marker kind lacks a name; the "?"
  // after the switch only serves values outside the enum.
  switch (m) {
    case CombatHud::Marker::None: return "none";
    case CombatHud::Marker::Body: return "body";
    case CombatHud::Marker::Headshot: return "headshot";
    case CombatHud::Marker::Kill: return "kill";
  }
  return "?";
}

// The quarter round the player a bearing falls in.
const char* quarter(float bearing) {
  // Expects degrees within -180..180, positive to the right. The limits belong to front and back:
  // -45 is ahead, 135 is behind, -90 is left. An unwrapped 350 would count as behind.
  const float b = std::fabs(bearing);
  if (b <= 45) return "ahead";
  if (b >= 135) return "behind";
  return bearing > 0 ? "right" : "left";
}

CombatHud* hudOf(Engine& engine) {
  const auto all = engine.findObjectsOfType<CombatHud>();
  return all.empty() ? nullptr : all.front();
}

ImpactEffects* effectsOf(Engine& engine) {
  const auto all = engine.findObjectsOfType<ImpactEffects>();
  return all.empty() ? nullptr : all.front();
}

// A body part by name anywhere under the enemy: parts may sit inside one another.
Object* partNamed(Object& enemy, const std::string& name) {
  // The first match in the search order wins; a null answer makes the target command pass over
  // this enemy.
  for (kit::BodyPart* part : enemy.getAllInChildren<kit::BodyPart>())
    if (part->object().name() == name) return &part->object();
  return nullptr;
}

}  // namespace

json describeCombat(Engine& engine) {
  const CombatHud* hud = hudOf(engine);
  // nullptr becomes a JSON null, not an empty object.
  if (!hud) return nullptr;
  json directions = json::array();
  for (const CombatHud::Direction& d : hud->directions())
    if (d.live) directions.push_back({{"bearing", d.bearing}, {"quarter", quarter(d.bearing)}});
  json out = {{"marker", markerName(hud->marker())},
              {"spread", hud->spreadPixels()},
              {"spreadAtRest", hud->spreadAtRest()},
              {"directions", std::move(directions)},
              {"hurtFlash", hud->hurtFlashing()},
              {"lowHealth", hud->lowHealth()},
              {"notice", {{"kills", hud->noticeKills()}, {"coins", hud->noticeCoins()}}}};
  // Without impact effects the "impacts" key is absent altogether, so a reader must not count on
  // it.
  if (const ImpactEffects* fx = effectsOf(engine))
    out["impacts"] = {{"sparks", fx->liveSparks()}, {"marks", fx->liveMarks()}, {"puffs", fx->livePuffs()}};
  return out;
}

// The engine comes as a function, copied into each lambda and called on each use, so commands
// registered once act on whichever engine it returns at that moment.
void installCombatCommands(ScenarioRunner& runner, std::function<Engine&()> engine) {
  runner.addCommand("target", [engine](const Args& a) -> std::string {
    if (a.size() != 2) return "usage: target PART";
    Engine& e = engine();
    Object* player = kit::findPlayer(e);
    Camera* camera = Camera::main(e);
    if (!player || !camera) return "there is no player to aim";
    const Vec3 eye = camera->position();
    Object* best = nullptr;
    float nearest = 0;
    for (kit::Enemy* enemy : e.findObjectsOfType<kit::Enemy>()) {
      Object* part = enemy->dead() ? nullptr : partNamed(enemy->object(), a[1]);
      if (!part) continue;
      // Distance is measured from the camera to the part's own origin, so the ranking can differ
      // slightly from the collider centre aimed at below.
      const float d = glm::distance(part->transform().position(), eye);
      if (!best || d < nearest) best = part, nearest = d;
    }
    if (!best) return "no living enemy has a part '" + a[1] + "'";
    Vec3 at = best->transform().position();
    // The collider's centre is the better aim point, since a part's origin may lie at its edge; a
    // part without a collider is aimed at by its origin.
    if (auto* c = best->get<Collider>()) at = c->worldBounds().center();
    const Vec3 d = at - eye;
    // The aim is split: yaw turns the player, pitch only the camera. Forward is -z, hence the
    // minus signs: an offset of (-1, 0, -1) gives atan2(1, 1), a yaw of 45 degrees to the left. An
    // offset of (0, 1, -1) gives yaw 0 and pitch 45.
    player->transform().setRotation(yawPitch(glm::degrees(std::atan2(-d.x, -d.z))));
    camera->transform().localRotation = yawPitch(0, glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z))));
    return "";
  });
  runner.addCommand("turn", [engine](const Args& a) -> std::string {
    // A missing argument and one that is not a finite number both end as nullopt, so one check
    // covers them.
    const auto degrees = a.size() == 2 ? finiteNumber(a[1]) : std::nullopt;
    if (!degrees) return "usage: turn DEGREES";
    Object* player = kit::findPlayer(engine());
    if (!player) return "there is no player to turn";
    // Yaw grows to the left (towards -x from -z), so a turn to the right takes it away.
    player->transform().setRotation(player->transform().rotation() * yawPitch(-static_cast<float>(*degrees)));
    return "";
  });
  runner.addExpectation("combat", [engine](const Args& a) -> std::string {
    std::string usage =
        "usage: expect combat marker KIND | direction QUARTER | crosshair open|closed | hurtflash|lowhealth true|false "
        "| "
        "spread|sparks|marks|puffs|noticecoins OP VALUE";
    // The words "expect combat" take the first two places, so four are needed before a[2] and a[3]
    // may be read.
    if (a.size() < 4) return usage;
    Engine& e = engine();
    const CombatHud* hud = hudOf(e);
    if (!hud) return "there is no combat HUD";
    const std::string& what = a[2];
    if (what == "marker") {
      const std::string have = markerName(hud->marker());
      return have == a[3] ? "" : "the hit marker is " + have;
    }
    if (what == "direction") {
      std::string seen;
      for (const CombatHud::Direction& d : hud->directions())
        if (d.live) {
          // One live marker in the wanted quarter is enough; the bearings gathered in seen only
          // serve the failure message.
          if (a[3] == quarter(d.bearing)) return "";
          seen += (seen.empty() ? "" : ", ") + std::to_string(static_cast<int>(std::lround(d.bearing)));
        }
      return "no direction marker " + a[3] + (seen.empty() ? " (none showing)" : " (showing at " + seen + " degrees)");
    }
    if (what == "crosshair") {
      // Open: clearly wider than the weapon's own cone; closed: back on it.
      const float over = hud->spreadPixels() - hud->spreadAtRest();
      if (a[3] != "open" && a[3] != "closed") return usage;
      // The gap between the limits is deliberate slack: 2 units over the rest spread is neither
      // open nor closed, and both checks fail there.
      const bool ok = a[3] == "open" ? over > 3 : std::fabs(over) < 1;
      return ok ? "" : "the crosshair is " + std::to_string(over) + " canvas units wider than the weapon's cone";
    }
    if (what == "hurtflash" || what == "lowhealth") {
      if (a[3] != "true" && a[3] != "false") return usage;
      const bool have = what == "hurtflash" ? hud->hurtFlashing() : hud->lowHealth();
      return have == (a[3] == "true") ? "" : what + " is " + (have ? "true" : "false");
    }
    // Only the numeric checks come this far, and they need an operator and a value, as in "expect
    // combat sparks >= 1".
    if (a.size() != 5) return usage;
    const auto want = finiteNumber(a[4]);
    if (!want) return "'" + a[4] + "' is not a number";
    double have = 0;
    if (what == "spread") {
      have = hud->spreadPixels();
    } else if (what == "noticecoins") {
      have = hud->noticeCoins();
    } else if (what == "sparks" || what == "marks" || what == "puffs") {
      const ImpactEffects* fx = effectsOf(e);
      if (!fx) return "there are no impact effects";
      have = what == "sparks" ? fx->liveSparks() : what == "marks" ? fx->liveMarks() : fx->livePuffs();
    } else {
      return usage;
    }
    return compareNumbers(have, a[3], *want) ? "" : what + " is " + std::to_string(have);
  });
}

}  // namespace sp::sim
