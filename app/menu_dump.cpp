/*
 * Turns the state of the loaded menu widgets into one JSON object and checks scenario expectations
 * against it. describeMenu walks the loaded objects, and the "menu" expectation calls it afresh on
 * each run, so a check reads the same values that a dump shows. A key is present only when its
 * widget was found, which is why the checks test for the key before they read it. An expectation
 * returns the empty text when it holds, and otherwise a usage line or what it found instead.
 */
#include "app/menu_dump.h"

#include <nlohmann/json.hpp>
#include <string>

#include "app/numbers.h"
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "engine/visual.h"
#include "frontend/page_indicator.h"
#include "frontend/tab_strip.h"
#include "frontend/weapon_selection_manager.h"

namespace sp::sim {

using nlohmann::json;

namespace {

// Opaque: its colour is, and so is every canvas group above it.
bool opaque(const Object& o) {
  const auto* image = o.get<Image>();
  if (!image || !image->enabled() || image->color.a < 1.0f) return false;
  // The walk starts at the object itself, so its own group counts too: one group at 0.9 anywhere
  // up to the root makes the image not opaque.
  for (const Object* p = &o; p; p = p->parent())
    if (const auto* g = p->get<CanvasGroup>(); g && g->alpha < 1.0f) return false;
  return true;
}

std::size_t visualsUnder(const Object& o) {
  // An object adds at most one, so a root without a visual over two children with one each gives
  // 2.
  std::size_t n = o.get<Visual>() ? 1 : 0;
  for (const auto& child : o.children()) n += visualsUnder(*child);
  return n;
}

json describeWeapons(const WeaponSelectionManager& shop) {
  json weapons = json::array();
  const std::int32_t selected = shop.selectedWeapon();
  // The lock states set the number of weapons. The price and model lists may be shorter or hold
  // nulls, and the label or the model keys are then left out.
  for (std::size_t i = 0; i < shop.weaponLockState.size(); ++i) {
    json w = {{"index", i},
              {"state", shop.isOwned(i) ? "owned" : "locked"},
              {"selected", static_cast<std::int32_t>(i) == selected}};
    if (i < shop.priceText.size() && shop.priceText[i]) w["label"] = shop.priceText[i]->text;
    if (i < shop.WeaponModel.size() && shop.WeaponModel[i])
      if (const auto* view = shop.WeaponModel[i]->get<ModelView>(); view && view->model) {
        w["model"] = view->model->path();
        w["parts"] = visualsUnder(*view->model.get());
        w["yaw"] = view->yawDegrees;
      }
    weapons.push_back(std::move(w));
  }
  return weapons;
}

}  // namespace

json describeMenu(Engine& engine) {
  json menu = json::object();
  json tabs = json::array();
  engine.forEachLoadedObject([&](Object& o) {
    if (const auto* strip = o.get<TabStrip>()) {
      const int chosen = strip->selected();
      // A null tab is skipped but still uses up its index, since selected() is compared with the
      // position in strip->tabs.
      for (std::size_t i = 0; i < strip->tabs.size(); ++i)
        if (strip->tabs[i])
          tabs.push_back({{"path", strip->tabs[i]->object().path()}, {"selected", static_cast<int>(i) == chosen}});
    }
    if (const auto* pager = o.get<PageIndicator>()) {
      // page() counts from 0 and the dump from 1, so page() 2 is written as 3.
      menu["levelPage"] = pager->page() + 1;
      menu["levelPages"] = pager->pages();
    }
    if (const auto* shop = o.get<WeaponSelectionManager>()) menu["weapons"] = describeWeapons(*shop);
  });
  if (!tabs.empty()) menu["tabs"] = std::move(tabs);
  return menu.empty() ? json(nullptr) : menu;
}

void installMenuExpectations(ScenarioRunner& runner, std::function<Engine&()> engine) {
  runner.addExpectation("menu", [engine](const Args& a) -> std::string {
    const char* usage =
        "usage: expect menu tab OBJECT | expect menu page N [of M] | expect menu weapon INDEX "
        "owned|locked|selected|unselected";
    if (a.size() < 4) return usage;
    Engine& e = engine();
    const json menu = describeMenu(e);
    if (a[2] == "tab" && a.size() == 4) {
      std::string error;
      const Object* tab = resolveObject(e, a[3], &error);
      if (!tab) return error;
      if (menu.is_null() || !menu.contains("tabs")) return "no tab strip is loaded";
      for (const auto& t : menu["tabs"])
        if (t["path"] == tab->path())
          return t["selected"].get<bool>() ? "" : "tab '" + tab->path() + "' is not selected";
      return "'" + tab->path() + "' is not a tab";
    }
    if (a[2] == "page" && (a.size() == 4 || (a.size() == 6 && a[4] == "of"))) {
      if (menu.is_null() || !menu.contains("levelPage")) return "no paged level list is loaded";
      const auto page = wholeNumber<int>(a[3], 0, 1000);
      // Without "of M" the present page count stands in for M, so only N can fail: while page 2 of
      // 5 shows, "page 2" is compared as 2 of 5.
      const auto pages = a.size() == 6 ? wholeNumber<int>(a[5], 0, 1000) : std::optional<int>(menu["levelPages"]);
      if (!page || !pages) return usage;
      const int have = menu["levelPage"], haveOf = menu["levelPages"];
      return have == *page && haveOf == *pages
                 ? ""
                 : "the level list shows page " + std::to_string(have) + " of " + std::to_string(haveOf);
    }
    if (a[2] == "weapon" && a.size() == 5) {
      if (menu.is_null() || !menu.contains("weapons")) return "no weapon panel is loaded";
      // With an empty list size() - 1 wraps to the largest std::size_t, so the range refuses
      // nothing; empty() must be tested before the list is indexed.
      const auto index = wholeNumber<std::size_t>(a[3], 0, menu["weapons"].size() - 1);
      if (menu["weapons"].empty() || !index) return "there is no weapon " + a[3];
      const json& w = menu["weapons"][*index];
      const std::string& want = a[4];
      if (want == "owned" || want == "locked")
        return w["state"] == want ? "" : "weapon " + a[3] + " is " + w["state"].get<std::string>();
      if (want == "selected" || want == "unselected")
        return w["selected"].get<bool>() == (want == "selected") ? "" : "weapon " + a[3] + " is not " + want;
      return usage;
    }
    return usage;
  });
  runner.addExpectation("opaque", [engine](const Args& a) -> std::string {
    if (a.size() != 4 || (a[3] != "true" && a[3] != "false")) return "usage: expect opaque OBJECT true|false";
    std::string error;
    const Object* o = resolveObject(engine(), a[2], &error);
    if (!o) return error;
    const bool have = opaque(*o);
    return have == (a[3] == "true") ? "" : "'" + o->path() + "' is " + (have ? "opaque" : "not opaque");
  });
}

}  // namespace sp::sim
