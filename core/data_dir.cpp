#include "core/data_dir.h"

#include <cstdlib>
#include <system_error>

namespace sp {

std::filesystem::path dataDir() {
  if (const char* env = std::getenv("SP_DATA_DIR"); env && *env) return env;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path dir = exe.parent_path();
    for (int up = 0; up <= 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
      std::filesystem::path candidate = dir / "data";
      if (std::filesystem::is_regular_file(candidate / "weapons.toml", ec)) return candidate;
      if (dir == dir.root_path()) break;
    }
  }
  return "./data";
}

}  // namespace sp
