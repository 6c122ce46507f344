/*
 * Reads the weapon list into WeaponData and converts it for the kit. loadWeapons and parseWeapons
 * differ only in where the text comes from; both hand the parsed document to finish, which has
 * readWeapons go through the entries, read each with readWeapon and check the rules that span
 * several weapons. One Reader gathers the errors of the whole run. The result is all or nothing: a
 * single error leaves the data empty, so a caller that gets a list can rely on its size, order and
 * distinct keys.
 */
#include "game/content/weapons.h"

#include <map>

#include "core/numbering.h"
#include "game/content/toml_reader.h"

namespace sp::content {
namespace {

using detail::element;
using detail::member;
using detail::Reader;

constexpr int kMaxPrice = 1'000'000;

// The parts of the first-person model; the body and the barrel are always there.
bool readModel(Reader& r, const toml::node& n, const std::string& name, kit::WeaponModel& m) {
  // Fills m part by part, so after a return of false it may hold a mix of read and default values
  // and must be dropped.
  const toml::table* t = r.table(n, name);
  if (!t) return false;
  r.onlyKeys(*t, name, {"body", "barrel", "magazine", "stock", "sight", "scope", "accent"});
  bool good = true;
  // An absent optional part keeps the model's default and is no failure. A required part needs at
  // least 0.005 on each axis, while an optional one may be 0.
  auto size = [&](std::string_view key, Vec3& out, bool required) {
    const toml::node* v = r.get(*t, name, key, required);
    if (!v) {
      good = good && !required;
      return;
    }
    // Held at arm's length: a part longer than a metre would fill the view.
    auto read = r.vec3(*v, member(name, key), required ? 0.005 : 0, 1.0);
    if (read) out = *read;
    good = read.has_value() && good;
  };
  size("body", m.body, true);
  size("barrel", m.barrel, true);
  size("magazine", m.magazine, false);
  size("stock", m.stock, false);
  size("sight", m.sight, false);
  if (const toml::node* v = r.get(*t, name, "scope", false)) {
    auto read = r.boolean(*v, member(name, "scope"));
    if (read) m.scope = *read;
    good = read.has_value() && good;
  }
  if (const toml::node* v = r.get(*t, name, "accent", true)) {
    auto read = r.color(*v, member(name, "accent"), nullptr);
    if (read) m.accent = *read;
    good = read.has_value() && good;
  } else {
    // get has already reported the missing key; only the result is left to mark.
    good = false;
  }
  return good;
}

// Each key in this list is required. A new one has to be added both here and as a field call
// below: without the first it is reported as unknown, without the second its value is ignored.
std::optional<WeaponData> readWeapon(Reader& r, const toml::table& t, const std::string& name) {
  r.onlyKeys(t, name,
             {"key", "name", "price", "damage", "fire_interval", "range", "magazine", "reload", "spread", "pellets",
              "automatic", "color", "reserve", "recoil", "recoil_recovery", "shot_pitch", "shot_length", "model"});
  WeaponData w;
  bool good = true;
  auto field = [&](std::string_view key, auto read) {
    const toml::node* n = r.get(t, name, key, true);
    // The read stands left of "&& good" so that it still runs after an earlier failure. The other
    // way round, the first bad field would hide the mistakes in those after it.
    good = (n && read(*n, member(name, key))) && good;
  };
  auto number = [&](float& out, double lo, double hi) {
    // The returned reader outlives this call, so it copies the bounds; out refers to a member of
    // w, which lives on.
    return [&out, &r, lo, hi](const toml::node& n, const std::string& nm) {
      auto v = r.number(n, nm, lo, hi);
      if (v) out = static_cast<float>(*v);
      return v.has_value();
    };
  };
  auto integer = [&](int& out, int lo, int hi) {
    return [&out, &r, lo, hi](const toml::node& n, const std::string& nm) {
      auto v = r.integer(n, nm, lo, hi);
      if (v) out = *v;
      return v.has_value();
    };
  };
  field("key", [&](const toml::node& n, const std::string& nm) {
    auto v = r.identifier(n, nm);
    if (v) w.key = *v;
    return v.has_value();
  });
  field("name", [&](const toml::node& n, const std::string& nm) {
    auto v = r.text(n, nm, 24);
    if (v) w.name = *v;
    return v.has_value();
  });
  field("price", integer(w.price, 0, kMaxPrice));
  field("damage", number(w.damage, 1, 1000));
  field("fire_interval", number(w.fireInterval, 0.02, 10));
  field("range", number(w.range, 1, 5000));
  field("magazine", integer(w.magazine, 1, 500));
  field("reload", number(w.reloadSeconds, 0.1, 30));
  field("spread", number(w.spreadDegrees, 0, 30));
  field("pellets", integer(w.pellets, 1, 32));
  field("automatic", [&](const toml::node& n, const std::string& nm) {
    auto v = r.boolean(n, nm);
    if (v) w.automatic = *v;
    return v.has_value();
  });
  field("color", [&](const toml::node& n, const std::string& nm) {
    auto v = r.color(n, nm, nullptr);
    // One colour serves both places; the model's copy is the one that reaches the kit through
    // kitStats.
    if (v) w.color = w.model.color = *v;
    return v.has_value();
  });
  field("reserve", integer(w.reserve, 0, 10'000));
  field("recoil", number(w.recoil, 0, 20));
  field("recoil_recovery", number(w.recoilRecovery, 0.5, 100));
  field("shot_pitch", number(w.shotPitch, 0.25, 4));
  field("shot_length", number(w.shotLength, 0.05, 2));
  field("model", [&](const toml::node& n, const std::string& nm) {
    // The model's table has no key for the body colour. It comes from "color", which must
    // therefore be read before "model", and is kept across the read.
    const Color body = w.model.color;
    const bool read = readModel(r, n, nm, w.model);
    w.model.color = body;
    return read;
  });
  if (!good) return std::nullopt;
  return w;
}

// A list of the wrong length is refused before any weapon is read. After that, a bad entry is
// skipped and the others are still checked.
void readWeapons(Reader& r, const toml::table& root, std::vector<WeaponData>& out) {
  r.onlyKeys(root, "", {"weapon"});
  const toml::node* n = r.get(root, "", "weapon", true);
  const toml::array* a = n ? r.array(*n, "weapon", kWeaponCount, kWeaponCount) : nullptr;
  if (!a) return;
  std::map<std::string, std::string, std::less<>> firstUse;  // key -> the weapon that has it
  for (std::size_t i = 0; i < a->size(); ++i) {
    const std::string name = element("weapon", i);
    const toml::table* t = r.table(*a->get(i), name);
    if (!t) continue;
    auto w = readWeapon(r, *t, name);
    if (!w) continue;
    // Neither this nor the price look-up below can be null: readWeapon succeeds only if both keys
    // are present.
    const toml::node& keyNode = *t->get("key");
    // emplace leaves the first entry in place, so a third weapon with the same key is also
    // reported against the first one.
    if (auto [it, fresh] = firstUse.emplace(w->key, name); !fresh) {
      r.fail(keyNode, "'" + member(name, "key") + "' repeats '" + w->key + "' of " + it->second +
                          "; every weapon needs its own ownership key");
      continue;
    }
    const toml::node& priceNode = *t->get("price");
    // readWeapon does not know the index and accepts 0 for any weapon, so the price rule is
    // checked here.
    if (i == 0 && w->price != 0)
      r.fail(priceNode, "'weapon[0].price' must be 0: the first weapon is owned from the start");
    if (i > 0 && w->price == 0)
      r.fail(priceNode, "'" + member(name, "price") + "' must be at least 1: it is bought with coins");
    if (i == 0 && w->key == "sniper")
      r.fail(keyNode,
             "'weapon[0].key' must not be 'sniper': the daily reward unlocks the sniper, so it cannot be the starting "
             "weapon");
    // If an earlier entry was skipped, positions here no longer match the file's; finish then
    // discards the list because of the error.
    out.push_back(std::move(*w));
  }
  // Checked only when nothing else is wrong, since a skipped weapon may have been the sniper and
  // the message would mislead.
  if (r.ok() && !firstUse.contains("sniper"))
    r.fail(*n, "no weapon has the key 'sniper', which the daily reward unlocks");
}

Loaded<std::vector<WeaponData>> finish(Reader& r, const std::optional<toml::table>& doc) {
  Loaded<std::vector<WeaponData>> out;
  std::vector<WeaponData> weapons;
  if (doc) readWeapons(r, *doc, weapons);
  // takeErrors moves the list out of the reader, so from here on out.errors must be asked, not
  // r.ok().
  out.errors = r.takeErrors();
  if (doc && out.errors.empty()) out.data = std::move(weapons);
  return out;
}

}  // namespace

Loaded<std::vector<WeaponData>> loadWeapons(const std::filesystem::path& file) {
  Reader r(file.string());
  auto doc = r.parseFile(file);
  return finish(r, doc);
}

Loaded<std::vector<WeaponData>> parseWeapons(std::string_view text, const std::string& sourceName) {
  // sourceName only labels the messages; no file is opened.
  Reader r(sourceName);
  auto doc = r.parseText(text);
  return finish(r, doc);
}

// Copies field by field, so a new field of WeaponData reaches the kit only once it is added here.
// Price stays behind, and the colour travels inside the model.
kit::WeaponStats kitStats(const WeaponData& w) {
  kit::WeaponStats s;
  s.name = w.name;
  s.key = w.key;
  s.damage = w.damage;
  s.fireInterval = w.fireInterval;
  s.range = w.range;
  s.magazine = w.magazine;
  s.reloadTime = w.reloadSeconds;
  s.spreadDegrees = w.spreadDegrees;
  s.pellets = w.pellets;
  s.automatic = w.automatic;
  s.reserveAmmo = w.reserve;
  s.recoil = w.recoil;
  s.recoilRecovery = w.recoilRecovery;
  s.shotPitch = w.shotPitch;
  s.shotLength = w.shotLength;
  s.model = w.model;
  return s;
}

// Keeps the order, so a key's position is its weapon index; no weapons give an empty list.
std::vector<std::string> weaponKeys(const std::vector<WeaponData>& weapons) {
  std::vector<std::string> keys;
  keys.reserve(weapons.size());
  for (const WeaponData& w : weapons) keys.push_back(w.key);
  return keys;
}

}  // namespace sp::content
