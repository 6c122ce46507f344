#include "core/data_dir.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace sp {

namespace {

std::optional<std::filesystem::path> executableDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe.parent_path();
}

bool holdsContent(const std::filesystem::path& d) {
  std::error_code ec;
  return std::filesystem::is_regular_file(d / "weapons.toml", ec);
}

// The installed content: the install's bin/ and share/strikepoint/ sit at a fixed
// distance from each other wherever the prefix is (a package unpacked anywhere too).
std::optional<std::filesystem::path> installed() {
#ifdef SP_DATA_FROM_BIN
  if (const auto dir = executableDir()) {
    const std::filesystem::path candidate = (*dir / SP_DATA_FROM_BIN).lexically_normal();
    if (holdsContent(candidate)) return candidate;
  }
#endif
  return std::nullopt;
}

// The first folder beside the executable or up to three above it for which `holds`.
template <class Holds>
std::optional<std::filesystem::path> besideExecutable(const std::filesystem::path& relative, Holds holds) {
  const auto exeDir = executableDir();
  if (!exeDir) return std::nullopt;
  std::filesystem::path dir = *exeDir;
  for (int up = 0; up <= 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
    std::filesystem::path candidate = dir / relative;
    if (holds(candidate)) return candidate;
    if (dir == dir.root_path()) break;
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path dataDir() {
  if (const char* env = std::getenv("SP_DATA_DIR"); env && *env) return env;
  if (const auto dir = installed()) return *dir;
  const auto found = besideExecutable("data", holdsContent);
  return found ? *found : std::filesystem::path("./data");
}

std::filesystem::path navBakeDir() {
  if (const char* env = std::getenv("SP_NAV_DIR"); env && *env) return env;
  if (const auto dir = installed()) return *dir / "nav";
  const auto found = besideExecutable("data/nav", [](const std::filesystem::path& d) {
    std::error_code ec;
    return std::filesystem::is_directory(d, ec);
  });
  return found ? *found : dataDir() / "nav";
}

}  // namespace sp
