/*
 * Puts the state of the player's weapon in hand into a JSON object and checks one field of it
 * against the words of an `expect weapon` line. The check reads its values through weaponState and
 * picks the comparison by the JSON type, so a number, boolean or string added there can be checked
 * by name without further code.
 */
#include "app/weapon_state.h"

#include <sstream>

#include "app/numbers.h"
#include "app/scenario.h"
#include "kit/damage.h"
#include "kit/player_weapons.h"

namespace sp::sim {

using nlohmann::json;

json weaponState(Engine& engine) {
  Object* player = kit::findPlayer(engine);
  const auto* weapons = player ? player->get<kit::PlayerWeapons>() : nullptr;
  if (!weapons) return nullptr;
  json j;
  j["slot"] = weapons->currentWeapon();
  const kit::WeaponBehaviour* w = weapons->currentBehaviour();
  if (!w) return j;
  j["name"] = w->stats.name;
  j["key"] = w->stats.key;
  j["magazine"] = w->ammoInMagazine;
  j["magazineSize"] = w->stats.magazine;
  j["reserve"] = w->reserveAmmo;
  j["reloading"] = w->reloading();
  j["reloadProgress"] = w->reloadProgress();
  j["recoil"] = w->recoil();
  j["shotsFired"] = w->shotsFired();
  j["muzzleFlash"] = w->muzzleFlash();
  return j;
}

std::string expectWeapon(Engine& engine, const std::vector<std::string>& a) {
  const char* usage =
      "usage: expect weapon FIELD OP NUMBER | expect weapon FIELD true|false | expect weapon FIELD TEXT";
  // Words 0 and 1 are `expect weapon`: five words carry an operator, four do not.
  if (a.size() != 4 && a.size() != 5) return usage;
  const json state = weaponState(engine);
  if (state.is_null()) return "there is no player with weapons";
  const std::string& field = a[2];
  // Must come before the lookup below: on a const json, operator[] with a missing key is undefined
  // behaviour.
  if (!state.contains(field)) return "the weapon in hand has no '" + field + "' (" + state.dump() + ")";
  const json& have = state[field];
  if (a.size() == 5) {
    const auto want = finiteNumber(a[4]);
    if (!have.is_number() || !want) return usage;
    const double v = have.get<double>();
    const std::string& op = a[3];
    const bool ok = compareNumbers(v, op, *want);
    std::ostringstream s;
    s << "the weapon's " << field << " is " << v << ", expected " << op << " " << a[4];
    return ok ? "" : s.str();
  }
  if (have.is_boolean()) {
    // Without this a misspelt word would count as false.
    if (a[3] != "true" && a[3] != "false") return usage;
    return have.get<bool>() == (a[3] == "true") ? "" : "the weapon's " + field + " is " + have.dump();
  }
  if (have.is_string()) return have.get<std::string>() == a[3] ? "" : "the weapon's " + field + " is " + have.dump();
  // A number without an operator ends here, as in `expect weapon magazine 30`.
  return usage;
}

}  // namespace sp::sim
