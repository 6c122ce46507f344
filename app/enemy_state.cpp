/*
 * Reads the enemies' state out of the running game in two forms: a JSON list for the dump, and
 * script expectations that return an empty string when they hold and a sentence when they do not.
 * Both judge an enemy's first attack by the same test of whether it came without warning. A
 * further command moves an object, so a script can set up a scene first. The handlers keep the
 * engine getter and call it for each line instead of holding on to an engine.
 */
#include "app/enemy_state.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/numbers.h"
#include "engine/engine.h"
#include "kit/enemy.h"
#include "kit/enemy_animation.h"

namespace sp::sim {

using nlohmann::json;

namespace {
json vec(Vec3 v) {
  return json::array({v.x, v.y, v.z});
}

// Attacked before the player could know of it: never in view, nor alerted long enough.
bool unannounced(const kit::Enemy& e) {
  // A negative time means the event has not happened, so an enemy that has not attacked is not
  // reported.
  const double first = e.firstAttackTime();
  if (first < 0) return false;
  // Being seen counts only up to the moment of the attack: first in view at 12 s does not announce
  // an attack at 11 s.
  if (e.inPlayerViewAt() >= 0 && e.inPlayerViewAt() <= first) return false;
  // The 1e-9 absorbs rounding in the subtraction, so an attack exactly kWarningSeconds after the
  // alert still counts as announced.
  return !(e.alertedAt() >= 0 && first - e.alertedAt() >= kit::Enemy::kWarningSeconds - 1e-9);
}

std::string flagText(bool b) {
  return b ? "true" : "false";
}
}  // namespace

void describeEnemies(Engine& engine, json& state) {
  // Starts as an array so that a level without enemies gives [] and not null.
  json list = json::array();
  for (kit::Enemy* e : engine.findObjectsOfType<kit::Enemy>()) {
    json j;
    j["path"] = e->object().path();
    j["kind"] = e->settings.kind == kit::EnemyKind::Zombie ? "zombie" : "soldier";
    j["position"] = vec(e->transform().position());
    j["hitPoints"] = e->hitPoints;
    j["dead"] = e->dead();
    // An enemy without the animation component has no "pose" key, just as "firstAttack" is left
    // out until there has been one. Readers of the dump must allow for both.
    if (const auto* a = e->object().get<kit::EnemyAnimation>()) j["pose"] = kit::toString(a->pose());
    j["alerted"] = e->alerted();
    j["seesPlayer"] = e->seesPlayer();
    j["inPlayerView"] = e->inPlayerViewAt() >= 0;
    j["attacks"] = e->attacks();
    if (e->firstAttackTime() >= 0)
      j["firstAttack"] = {
          {"time", e->firstAttackTime()}, {"bearing", e->firstAttackBearing()}, {"announced", !unannounced(*e)}};
    list.push_back(std::move(j));
  }
  state["enemies"] = std::move(list);
}

void installEnemyScenario(ScenarioRunner& runner, std::function<Engine&()> engine) {
  // The words arrive with "expect" in a[0] and "enemy" in a[1], so OBJECT is a[2] and the whole
  // line is five words.
  runner.addExpectation("enemy", [engine](const Args& a) -> std::string {
    // expect enemy OBJECT pose POSE[|POSE...] | expect enemy OBJECT alerted|inview|dead true|false
    if (a.size() != 5) return "usage: expect enemy OBJECT pose POSE | alerted|inview|dead true|false";
    std::string error;
    Object* o = resolveObject(engine(), a[2], &error);
    if (!o) return error;
    const auto* e = o->get<kit::Enemy>();
    if (!e) return "'" + o->path() + "' is no enemy";
    std::string have;
    if (a[3] == "pose") {
      const auto* anim = o->get<kit::EnemyAnimation>();
      // An enemy without the animation component answers to the pose name "none".
      have = anim ? kit::toString(anim->pose()) : "none";
    } else if (a[3] == "alerted") {
      have = flagText(e->alerted());
    } else if (a[3] == "inview") {
      have = flagText(e->inPlayerViewAt() >= 0);
    } else if (a[3] == "dead") {
      have = flagText(e->dead());
    } else {
      return "expect enemy: '" + a[3] + "' is none of pose, alerted, inview, dead";
    }
    // POSE may name several, as aim|fire.
    const std::string wanted = "|" + a[4] + "|";
    // The bars on both sides make only whole names match: "aim|fire" becomes "|aim|fire|", which
    // contains "|fire|" but not "|fir|". The true and false answers go through the same test.
    return wanted.find("|" + have + "|") != std::string::npos ? "" : "'" + o->path() + "' " + a[3] + " is " + have;
  });
  runner.addExpectation("enemies", [engine](const Args& a) -> std::string {
    // expect enemies apart METRES | expect enemies announced | expect enemies alive OP N
    std::vector<const kit::Enemy*> living;
    // "announced" goes through all enemies, since one that has died may still have attacked
    // without warning; "apart" and "alive" use the living only.
    const std::vector<kit::Enemy*> all = engine().findObjectsOfType<kit::Enemy>();
    for (const kit::Enemy* e : all)
      if (!e->dead()) living.push_back(e);
    if (a.size() == 4 && a[2] == "apart") {
      const auto metres = finiteNumber(a[3]);
      if (!metres) return "'" + a[3] + "' is not a number";
      for (std::size_t i = 0; i < living.size(); ++i)
        for (std::size_t j = i + 1; j < living.size(); ++j) {
          Vec3 d = living[i]->transform().position() - living[j]->transform().position();
          // Height is dropped, so enemies on different floors can be too close: an offset of (3,
          // 10, 4) counts as 5 m. A pair exactly METRES apart passes.
          d.y = 0;
          if (glm::length(d) < *metres)
            return "'" + living[i]->object().path() + "' and '" + living[j]->object().path() + "' are " +
                   std::to_string(glm::length(d)) + " m apart";
        }
      return "";
    }
    if (a.size() == 3 && a[2] == "announced") {
      for (const kit::Enemy* e : all)
        if (unannounced(*e))
          return "'" + e->object().path() + "' attacked at " + std::to_string(e->firstAttackTime()) +
                 " s unseen and unannounced";
      return "";
    }
    if (a.size() == 5 && a[2] == "alive") {
      const auto n = finiteNumber(a[4]);
      if (!n) return "'" + a[4] + "' is not a number";
      const auto have = static_cast<double>(living.size());
      // Both sides are doubles here. With three living, "alive <= 2" fails and reports "3 enemies
      // are alive".
      const bool ok = a[3] == "==" ? have == *n : a[3] == ">=" ? have >= *n : a[3] == "<=" ? have <= *n : false;
      return ok ? "" : std::to_string(living.size()) + " enemies are alive";
    }
    return "usage: expect enemies apart METRES | announced | alive ==|>=|<= N";
  });
  runner.addCommand("place", [engine](const Args& a) -> std::string {
    // place OBJECT X Y Z [YAW]: sets an object's feet and, given, its heading.
    if (a.size() != 5 && a.size() != 6) return "usage: place OBJECT X Y Z [YAW]";
    std::string error;
    Object* o = resolveObject(engine(), a[1], &error);
    if (!o) return error;
    // Holds x, y, z and yaw, filled from a[2] to a[5]. Every number is parsed before the object is
    // touched, so a bad one leaves it where it was.
    float v[4] = {0, 0, 0, 0};
    for (std::size_t i = 2; i < a.size(); ++i) {
      const auto n = finiteNumber(a[i]);
      // The limit of a million either way applies to the yaw as well.
      if (!n || std::fabs(*n) > 1e6) return "'" + a[i] + "' is not a coordinate";
      v[i - 2] = static_cast<float>(*n);
    }
    o->transform().setPosition({v[0], v[1], v[2]});
    // Without YAW the object keeps its rotation; v[3] is then merely its initial 0 and must not be
    // applied.
    if (a.size() == 6) o->transform().setRotation(yawPitch(v[3]));
    return "";
  });
}

}  // namespace sp::sim
