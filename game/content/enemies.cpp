/*
 * Turns a TOML document into settings for two enemies, soldier and zombie, and scales them by
 * level. Both entry points parse through a Reader that collects error messages, then `finish`
 * reads each enemy against a single table of stats. Reading goes on past a bad value where it can,
 * so one pass reports many faults, and data is handed out only if there were none. `atLevel`
 * applies the growth factors later and relies on the range checks made here.
 */
#include "game/content/enemies.h"

#include <algorithm>
#include <sstream>

#include "game/content/toml_reader.h"

namespace sp::content {
namespace {

using detail::member;
using detail::Reader;
using kit::EnemySettings;

// One numeric stat: its key, the member it fills and its limits. The pointer to member lets a loop
// fill fields of different names.
struct Stat {
  std::string_view key;
  float EnemySettings::*field;
  double lo, hi;
};

// A row added here makes its key required for both enemies, lets it grow and lists it in the error
// messages, with no further code.
constexpr Stat kStats[] = {
    {"hit_points", &EnemySettings::hitPoints, 1, 100000},
    {"shooting_range", &EnemySettings::shootingRange, 0, 500},
    {"attack_range", &EnemySettings::attackRange, 0, 50},
    {"damage", &EnemySettings::damage, 0, 1000},
    {"attack_interval", &EnemySettings::attackInterval, 0.05, 60},
    {"aim_error", &EnemySettings::aimErrorDegrees, 0, 45},
    {"moving_target_error", &EnemySettings::movingTargetErrorDegrees, 0, 45},
    {"long_range_error", &EnemySettings::longRangeErrorDegrees, 0, 45},
    {"flinch_error", &EnemySettings::flinchErrorDegrees, 0, 45},
    {"flinch_time", &EnemySettings::flinchSeconds, 0, 10},
    {"reaction_time", &EnemySettings::reactionTime, 0, 10},
    {"sight_range", &EnemySettings::sightRange, 1, 1000},
    {"walk_speed", &EnemySettings::walkSpeed, 0, 20},
    {"head_multiplier", &EnemySettings::headMultiplier, 0.1, 20},
    {"body_remove_after", &EnemySettings::bodyRemoveAfter, 0, 600},
};
// A growth may make a stat ten times more or less, never turn it round.
constexpr double kMinFactor = 0.1, kMaxFactor = 10;

// The result points into the static table, so it stays valid; nullptr means the key is no stat.
const Stat* statNamed(std::string_view key) {
  const auto* it = std::find_if(std::begin(kStats), std::end(kStats), [&](const Stat& s) { return s.key == key; });
  return it == std::end(kStats) ? nullptr : it;
}

std::string statList() {
  std::string list;
  for (const Stat& s : kStats) list += (list.empty() ? "" : ", ") + std::string(s.key);
  return list;
}

// Stream output keeps messages short: 0.05 and 500, where std::to_string would give 0.050000 and
// 500.000000.
std::string shown(double v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

// Each stat's factors at both ends; a straight line between keeps it in range if both ends are.
void readGrowth(Reader& r, const toml::table& t, const std::string& path, EnemyData& enemy) {
  for (auto&& [key, value] : t) {
    const std::string name = member(path, key.str());
    const Stat* stat = statNamed(key.str());
    if (!stat) {
      r.fail(key.source(), "'" + name + "' is no stat that can grow (expected " + statList() + ")");
      continue;
    }
    const toml::table* entry = r.table(value, name);
    if (!entry) continue;
    r.onlyKeys(*entry, name, {"first", "last"});
    // The node of a factor read well, for later messages; nullptr after reporting.
    auto factor = [&](const char* end, double& out) -> const toml::node* {
      const toml::node* n = r.get(*entry, name, end, true);
      const auto v = n ? r.number(*n, member(name, end), kMinFactor, kMaxFactor) : std::nullopt;
      if (!v) return nullptr;
      out = *v;
      return n;
    };
    double first = 1, last = 1;
    // Both ends are read before either is tested, so faults in `first` and `last` are reported
    // together.
    const toml::node* firstAt = factor("first", first);
    const toml::node* lastAt = factor("last", last);
    if (!firstAt || !lastAt) continue;
    // The limits apply to the product, because a permitted factor can still carry a stat too far:
    // damage 200 times 6 is 1200, above 1000.
    auto staysInRange = [&](double f, const toml::node& at, const char* level) {
      const double v = enemy.base.*stat->field * f;
      if (v >= stat->lo && v <= stat->hi) return true;
      r.fail(at, "'" + name + "' takes " + std::string(stat->key) + " to " + shown(v) + " at the " + level +
                     " level; it must stay from " + shown(stat->lo) + " to " + shown(stat->hi));
      return false;
    };
    if (!staysInRange(first, *firstAt, "first") || !staysInRange(last, *lastAt, "last")) continue;
    // The change is taken in double, then rounded: 1.1 to 0.9 gives just the -0.2 it says.
    enemy.growth.push_back({stat->field, static_cast<float>(first), static_cast<float>(last - first)});
  }
}

// Returns nullopt if the table, a stat or `body_stays` cannot be read. Unknown keys and growth
// faults are only recorded in the reader: the enemy still comes back, and `finish` withholds it
// because of the errors.
std::optional<EnemyData> readEnemy(Reader& r, const toml::table& root, std::string_view key, kit::EnemyKind kind) {
  const std::string path(key);
  const toml::node* n = r.get(root, "", key, true);
  const toml::table* t = n ? r.table(*n, path) : nullptr;
  if (!t) return std::nullopt;
  for (auto&& [k, value] : *t) {
    if (!statNamed(k.str()) && k.str() != "body_stays" && k.str() != "growth")
      r.fail(k.source(),
             "unknown key '" + member(path, k.str()) + "' (expected " + statList() + ", body_stays, growth)");
  }
  EnemyData enemy;
  enemy.base.kind = kind;
  bool good = true;
  for (const Stat& s : kStats) {
    const toml::node* v = r.get(*t, path, s.key, true);
    const auto x = v ? r.number(*v, member(path, s.key), s.lo, s.hi) : std::nullopt;
    if (x) enemy.base.*s.field = static_cast<float>(*x);
    // One failure keeps `good` false for the rest of the loop, which runs on to report the other
    // bad stats too.
    good = x.has_value() && good;
  }
  const toml::node* stays = r.get(*t, path, "body_stays", true);
  const auto b = stays ? r.boolean(*stays, member(path, "body_stays")) : std::nullopt;
  if (b) enemy.base.bodyStays = *b;
  // The checks below compare and multiply base values, so all of them must have been read.
  if (!good || !b) return std::nullopt;
  // Either range may be 0 by itself, for an enemy that only strikes or only shoots; both at 0
  // leave it no attack.
  if (!(enemy.base.shootingRange > 0) && !(enemy.base.attackRange > 0))
    r.fail(*t, "'" + path + "' neither shoots nor strikes: '" + member(path, "shooting_range") + "' or '" +
                   member(path, "attack_range") + "' must be above 0");
  if (const toml::node* g = r.get(*t, path, "growth", false))
    if (const toml::table* growth = r.table(*g, member(path, "growth")))
      readGrowth(r, *growth, member(path, "growth"), enemy);
  return enemy;
}

Loaded<Enemies> finish(Reader& r, const std::optional<toml::table>& doc) {
  Loaded<Enemies> out;
  std::optional<EnemyData> soldier, zombie;
  if (doc) {
    r.onlyKeys(*doc, "", {"soldier", "zombie"});
    soldier = readEnemy(r, *doc, "soldier", kit::EnemyKind::Soldier);
    zombie = readEnemy(r, *doc, "zombie", kit::EnemyKind::Zombie);
  }
  out.errors = r.takeErrors();
  // Needs both enemies and an empty error list, so a caller gets a full set or none.
  if (soldier && zombie && out.errors.empty()) out.data = Enemies{std::move(*soldier), std::move(*zombie)};
  return out;
}

}  // namespace

// Levels count from 0. With 11 levels, level 5 gives t = 0.5, so factors from 1 to 3 double the
// stat. A single level divides by 1 instead of 0 and uses the first factor. `t` is not clamped:
// keep `level` from 0 to `levels - 1`, as only that stretch was range-checked at load.
kit::EnemySettings EnemyData::atLevel(int level, int levels) const {
  const float t = static_cast<float>(level) / static_cast<float>(std::max(1, levels - 1));
  // Works on a copy, so each level is scaled from the base and not from an earlier result.
  kit::EnemySettings s = base;
  for (const Growth& g : growth)
    if (g.stat) s.*g.stat *= g.first + g.change * t;
  return s;
}

Loaded<Enemies> loadEnemies(const std::filesystem::path& file) {
  Reader r(file.string());
  auto doc = r.parseFile(file);
  return finish(r, doc);
}

// Ends in the same `finish` as loadEnemies, so text in memory meets the same checks as a file.
Loaded<Enemies> parseEnemies(std::string_view text, const std::string& sourceName) {
  Reader r(sourceName);
  auto doc = r.parseText(text);
  return finish(r, doc);
}

}  // namespace sp::content
