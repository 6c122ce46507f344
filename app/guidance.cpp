/*
 * Reads the minimap and the bomb guide out of the engine, as JSON for the state report and as
 * checks for scenario scripts. Both are looked up again at each call, so nothing here goes stale
 * when a level changes. The checks capture the host by reference, so it must outlive the runner
 * that holds them. A check returns an empty string when it holds, else the text to show.
 */
#include "app/guidance.h"

#include <nlohmann/json.hpp>
#include <string>

#include "app/numbers.h"
#include "app/scenario.h"
#include "engine/engine.h"
#include "level/bomb_guide.h"
#include "level/minimap.h"

namespace sp::sim {

using nlohmann::json;

namespace {

// These words go into the state and are compared with a script's argument, so renaming one changes
// both.
const char* hintName(BombGuide::Hint h) {
  switch (h) {
    case BombGuide::Hint::None: return "none";
    case BombGuide::Hint::WalkUp: return "walkup";
    case BombGuide::Hint::Aim: return "aim";
    case BombGuide::Hint::Defusing: return "defusing";
  }
  return "?";
}

BombGuide* guideOf(Engine& engine) {
  return engine.findObjectOfType<BombGuide>();
}

}  // namespace

void describeGuidance(Engine& engine, json& state) {
  if (const Minimap* map = Minimap::instance(engine)) {
    json dots = json::array();
    for (const auto& d : map->dots()) dots.push_back({d.at.x, d.at.y});
    json markers = json::array();
    // Those of the bombs in play: the other levels' stay hidden and say nothing.
    for (const auto& m : map->markers())
      if (const Object* o = m.object.get(); o && o->activeInHierarchy())
        markers.push_back({{"object", o->path()},
                           {"shown", m.shown},
                           {"onRim", m.onRim},
                           {"at", {m.at.x, m.at.y}},
                           {"distance", m.distance}});
    state["minimap"] = {
        {"radius", map->radius}, {"wallCells", map->wallCellsShown()}, {"dots", dots}, {"markers", markers}};
  }
  if (const BombGuide* guide = guideOf(engine)) state["defuseHint"] = hintName(guide->current());
}

void addGuidanceExpectations(ScenarioRunner& runner, Host& host) {
  runner.addExpectation("minimap", [&host](const Args& a) -> std::string {
    const char* usage = "usage: expect minimap dots|walls OP N | expect minimap marker OBJECT shown|hidden|rim";
    const Minimap* map = Minimap::instance(host.engine());
    if (!map) return "there is no minimap";
    // The words count from the command itself: in "expect minimap dots OP 3", a[2] is dots, a[3]
    // the operator and a[4] the number.
    if (a.size() == 5 && (a[2] == "dots" || a[2] == "walls")) {
      const auto want = wholeNumber<int>(a[4], 0, 1 << 20);
      if (!want) return usage;
      const int have = a[2] == "dots" ? static_cast<int>(map->dots().size()) : map->wallCellsShown();
      return compareNumbers(have, a[3], *want) ? "" : "the minimap shows " + std::to_string(have) + " " + a[2];
    }
    if (a.size() == 5 && a[2] == "marker") {
      std::string error;
      const Object* o = resolveObject(host.engine(), a[3], &error);
      if (!o) return error;
      // Unlike the report, this also finds markers whose object is inactive, so a script can name
      // one.
      for (const auto& m : map->markers()) {
        if (m.object.get() != o) continue;
        // Hidden is tested first: a marker that is not shown counts as hidden even when onRim is
        // set.
        const std::string have = !m.shown ? "hidden" : m.onRim ? "rim" : "shown";
        // A marker on the rim is shown too.
        const bool ok = a[4] == have || (a[4] == "shown" && have == "rim");
        return ok ? "" : "the minimap marker of '" + o->path() + "' is " + have;
      }
      return "'" + o->path() + "' has no minimap marker";
    }
    return usage;
  });
  runner.addExpectation("hint", [&host](const Args& a) -> std::string {
    if (a.size() != 3) return "usage: expect hint none|walkup|aim|defusing";
    const BombGuide* guide = guideOf(host.engine());
    // Without a guide the hint counts as none, so "expect hint none" passes there although the
    // report has no defuseHint.
    const std::string have = guide ? hintName(guide->current()) : "none";
    return have == a[2] ? "" : "the defuse hint is " + have;
  });
}

}  // namespace sp::sim
