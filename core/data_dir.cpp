/*
 * Locates the content and baked navigation folders: an environment variable wins, then a search
 * upward from the executable, then a fallback path. Nothing is cached, so each call looks again.
 */
#include "core/data_dir.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace sp {

namespace {

// The first folder beside the executable or up to three above it for which `holds`.
template <class Holds>
std::optional<std::filesystem::path> besideExecutable(const std::filesystem::path& relative, Holds holds) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  std::filesystem::path dir = exe.parent_path();
  // For build/x/app/game this tries build/x/app, build/x, build and the folder above it.
  for (int up = 0; up <= 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
    std::filesystem::path candidate = dir / relative;
    if (holds(candidate)) return candidate;
    // The root is its own parent, so going on would only repeat this candidate.
    if (dir == dir.root_path()) break;
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path dataDir() {
  // An empty variable counts as unset; any other value is returned unchecked.
  if (const char* env = std::getenv("SP_DATA_DIR"); env && *env) return env;
  const auto found = besideExecutable("data", [](const std::filesystem::path& d) {
    std::error_code ec;
    return std::filesystem::is_regular_file(d / "weapons.toml", ec);
  });
  return found ? *found : std::filesystem::path("./data");
}

std::filesystem::path navBakeDir() {
  if (const char* env = std::getenv("SP_NAV_DIR"); env && *env) return env;
  const auto found = besideExecutable("data/nav", [](const std::filesystem::path& d) {
    std::error_code ec;
    return std::filesystem::is_directory(d, ec);
  });
  return found ? *found : dataDir() / "nav";
}

}  // namespace sp
