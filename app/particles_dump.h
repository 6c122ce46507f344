#pragma once
// The particles alive now, for the runner: a block of the dump and `expect particles`.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace sp {
class Engine;
}

namespace sp::sim {

// {"all": N, KIND: N, ...}: the live particles of every active system, by its kind.
nlohmann::json describeParticles(Engine& engine);

// expect particles KIND|all OP N; the empty text when it holds, else what failed.
std::string expectParticles(Engine& engine, const std::vector<std::string>& args);

}  // namespace sp::sim
