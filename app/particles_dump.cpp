/*
 * Counts live particles for the dump and for a scenario check, both through countByKind, so the
 * two follow the same rules. Systems that are disabled or sit on an inactive object add nothing.
 * The counts are in a sorted map, which keeps the order of kinds in the failure text steady.
 */
#include "app/particles_dump.h"

#include <map>
#include <nlohmann/json.hpp>

#include "app/numbers.h"
#include "app/scenario.h"
#include "engine/engine.h"
#include "engine/particles.h"

namespace sp::sim {

namespace {
std::map<std::string, std::size_t> countByKind(Engine& engine) {
  std::map<std::string, std::size_t> counts;
  std::size_t all = 0;
  engine.forEachLoadedComponentOfKind<ParticleSystem>([&](ParticleSystem& s) {
    if (!s.object().activeInHierarchy() || !s.enabled()) return;
    counts[s.kind] += s.live();
    all += s.live();
  });
  // Two systems of one kind with 3 and 4 live and another kind with 2 give 7, 2 and "all" 9.
  counts["all"] = all;
  return counts;
}
}  // namespace

nlohmann::json describeParticles(Engine& engine) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [kind, n] : countByKind(engine)) out[kind] = n;
  return out;
}

std::string expectParticles(Engine& engine, const std::vector<std::string>& a) {
  if (a.size() != 5) return "usage: expect particles KIND|all OP N";
  const auto want = finiteNumber(a[4]);
  if (!want) return "'" + a[4] + "' is not a number";
  const auto counts = countByKind(engine);
  const auto it = counts.find(a[2]);
  // A kind without an active system counts as 0 and is not an error.
  const double have = it == counts.end() ? 0 : static_cast<double>(it->second);
  if (compareNumbers(have, a[3], *want)) return "";
  std::string seen;
  for (const auto& [kind, n] : counts) seen += (seen.empty() ? "" : ", ") + kind + " " + std::to_string(n);
  return a[2] + " particles: " + std::to_string(static_cast<long long>(have)) + " (" + seen + ")";
}

}  // namespace sp::sim
