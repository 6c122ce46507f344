#pragma once
// What the platform a suite runs on can offer its tests: the web build's suites run
// as wasm under node.
#include <sys/stat.h>

#include <filesystem>

namespace sp::testing_support {

#ifdef __EMSCRIPTEN__
// Emscripten's mkfifo under node makes a plain empty file: there is no pipe to refuse.
inline constexpr bool kCanMakeFifos = false;
// The web game's store is the browser's storage: Prefs::openFile keeps no file.
inline constexpr bool kHasStoreFiles = false;
// Nor does the web game keep a log file: the browser's console has its lines.
inline constexpr bool kHasLogFiles = false;
#else
inline constexpr bool kCanMakeFifos = true;
inline constexpr bool kHasStoreFiles = true;
inline constexpr bool kHasLogFiles = true;
#endif

// A named pipe: opening it would wait for a writer.
inline bool makeFifo(const std::filesystem::path& path) {
  std::filesystem::remove(path);
  return ::mkfifo(path.c_str(), 0600) == 0 && std::filesystem::is_fifo(path);
}

}  // namespace sp::testing_support
