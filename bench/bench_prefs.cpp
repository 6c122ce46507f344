// Preference reads happen every frame, writes when the player changes something; the
// file store's writes are real commits to a file in a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

class TempStore {
 public:
  TempStore() {
    std::string pattern = (fs::temp_directory_path() / "sp-bench-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    prefs_ = sp::Prefs::openFile(dir_ / "prefs.db", log_);
  }
  ~TempStore() {
    prefs_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;
  sp::Prefs& prefs() { return *prefs_; }

 private:
  fs::path dir_;
  sp::Log log_;
  std::unique_ptr<sp::Prefs> prefs_;
};

// Keys shaped like the game's, enough of them that lookups do not all hit one bucket.
std::vector<std::string> makeKeys(const char* prefix) {
  std::vector<std::string> keys;
  keys.reserve(256);
  for (int i = 0; i < 256; ++i) keys.push_back(std::string(prefix) + std::to_string(i));
  return keys;
}

void BM_ReadHit(benchmark::State& state) {
  TempStore store;
  const auto keys = makeKeys("settings.audio.volume.");
  for (std::size_t i = 0; i < keys.size(); ++i) store.prefs().setInt(keys[i], static_cast<std::int32_t>(i));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.prefs().getInt(keys[i++ & 255]));
  }
}
BENCHMARK(BM_ReadHit);

void BM_ReadMissing(benchmark::State& state) {
  TempStore store;
  for (const auto& key : makeKeys("settings.audio.volume.")) store.prefs().setInt(key, 1);
  const auto missing = makeKeys("settings.video.gamma.");
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.prefs().getFloat(missing[i++ & 255]));
  }
}
BENCHMARK(BM_ReadMissing);

void BM_WriteIntFile(benchmark::State& state) {
  TempStore store;
  const auto keys = makeKeys("progress.level.");
  std::int32_t value = 0;
  for (auto _ : state) {
    store.prefs().setInt(keys[static_cast<std::size_t>(value) & 255], value);
    ++value;
  }
}
BENCHMARK(BM_WriteIntFile);

void BM_WriteIntMemory(benchmark::State& state) {
  auto prefs = sp::Prefs::inMemory();
  const auto keys = makeKeys("progress.level.");
  std::int32_t value = 0;
  for (auto _ : state) {
    prefs->setInt(keys[static_cast<std::size_t>(value) & 255], value);
    ++value;
  }
  benchmark::DoNotOptimize(prefs->getInt(keys[0]));
}
BENCHMARK(BM_WriteIntMemory);

}  // namespace
