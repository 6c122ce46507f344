// Preference reads happen every frame, writes when the player changes something; the
// file store's writes are real commits to a file in a temporary folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "bench/frame_times.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

class TempStore {
 public:
  TempStore() {
    std::string pattern = (fs::temp_directory_path() / "sp-bench-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    prefs_ = sp::Prefs::openFile(file(), log_);
  }
  ~TempStore() {
    prefs_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;
  sp::Prefs& prefs() { return *prefs_; }
  fs::path file() const { return dir_ / "prefs.db"; }
  const fs::path& dir() const { return dir_; }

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

// The bare SQLite the store is measured against: the store's table and upsert on a
// connection in WAL mode with synchronous=NORMAL, left to SQLite's own checkpoints.
class BareSqlite {
 public:
  explicit BareSqlite(const fs::path& file) {
    sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db_,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                       SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  }
  ~BareSqlite() {
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
  }
  BareSqlite(const BareSqlite&) = delete;
  BareSqlite& operator=(const BareSqlite&) = delete;

  bool setInt(const std::string& key, std::int32_t value) {
    sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), nullptr, SQLITE_UTF8);
    sqlite3_bind_text(upsert_, 2, "int", -1, nullptr);
    sqlite3_bind_int(upsert_, 3, value);
    const bool done = sqlite3_step(upsert_) == SQLITE_DONE;
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return done;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

// Durations of the baseline's writes, kept beside the store's FrameTimes.
struct Micros {
  std::vector<double> samples;
  template <class Write>
  void time(Write&& write) {
    const auto begin = std::chrono::steady_clock::now();
    write();
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
  }
  double at(double quantile) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(quantile * samples.size()))];
  }
  double mean() const { return std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size(); }
};

constexpr int kWrites = 20'000;
constexpr double kMaxWriteUs = 1000;  // a write never costs the player a frame
constexpr double kTargetRatio = 1.2;
constexpr int kWritesPerFrame = 4;

// Each iteration writes one key to the store and the same key to a bare SQLite file in
// the same folder, so both run on the same machine in the same moment; the store's
// write is the iteration's time. The store is written as the game writes it, in frames
// (`beginFrame`), here four writes to a frame, far more than a level's end writes; the
// store written back to back with no frame at all is BM_WriteIntFile.
void BM_WriteIntFileVsBareSqlite(benchmark::State& state) {
  TempStore store;
  BareSqlite bare(store.dir() / "bare.db");
  const auto keys = makeKeys("progress.level.");
  sp::bench::FrameTimes frames;
  Micros bareTimes;
  bareTimes.samples.reserve(kWrites);
  std::int32_t value = 0;
  for (auto _ : state) {
    const std::string& key = keys[static_cast<std::size_t>(value) & 255];
    bareTimes.time([&] { benchmark::DoNotOptimize(bare.setInt(key, value)); });
    frames.time(state, [&] { store.prefs().setInt(key, value); });
    ++value;
    if (value % kWritesPerFrame == 0) store.prefs().beginFrame();
  }
  frames.report(state, {.maxUs = kMaxWriteUs});
  state.counters["bare_median_us"] = bareTimes.at(0.5);
  state.counters["bare_p99_us"] = bareTimes.at(0.99);
  state.counters["bare_max_us"] = bareTimes.at(1.0);
  state.counters["bare_mean_us"] = bareTimes.mean();
  state.counters["ratio"] = state.counters["median_us"] / bareTimes.at(0.5);
  state.counters["target_ratio"] = kTargetRatio;
  state.SetLabel("target: max <= 1000 us, median <= 1.2x bare SQLite's");
}
BENCHMARK(BM_WriteIntFileVsBareSqlite)->UseManualTime()->Iterations(kWrites);

// The largest size the store's WAL reached, looked at every 64th write.
class WalPeak {
 public:
  explicit WalPeak(const TempStore& store) : wal_(store.file().string() + "-wal") {}
  void sample(std::int32_t writes) {
    if (writes % 64 != 0) return;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(wal_, ec);
    if (!ec) max_ = std::max(max_, size);
  }
  void report(benchmark::State& state) const { state.counters["wal_max_kib"] = static_cast<double>(max_) / 1024; }

 private:
  fs::path wal_;
  std::uintmax_t max_ = 0;
};

// The store alone, writing as fast as it can: the WAL's largest size is the one it
// reached while its checkpoints ran behind.
void BM_WriteIntFile(benchmark::State& state) {
  TempStore store;
  const auto keys = makeKeys("progress.level.");
  WalPeak wal(store);
  sp::bench::FrameTimes frames;
  std::int32_t value = 0;
  for (auto _ : state) {
    frames.time(state, [&] { store.prefs().setInt(keys[static_cast<std::size_t>(value) & 255], value); });
    wal.sample(++value);
  }
  frames.report(state, {.maxUs = kMaxWriteUs});
  wal.report(state);
}
BENCHMARK(BM_WriteIntFile)->UseManualTime()->Iterations(kWrites);

// The store as the game writes to it: bursts of writes (a level ends, the player goes
// through the settings), each longer than a checkpoint's worth of pages, with quiet
// frames between them. The WAL's largest size shows whether the checkpoints that fell
// behind in a burst catch up in the quiet that follows.
void BM_WriteIntFileInBursts(benchmark::State& state) {
  constexpr int kBurst = 1500;
  constexpr int kQuietFrames = 10;
  constexpr auto kFrame = std::chrono::microseconds(16667);
  TempStore store;
  const auto keys = makeKeys("progress.level.");
  WalPeak wal(store);
  sp::bench::FrameTimes frames;
  std::int32_t value = 0;
  for (auto _ : state) {
    frames.time(state, [&] { store.prefs().setInt(keys[static_cast<std::size_t>(value) & 255], value); });
    wal.sample(++value);
    if (value % kBurst == 0)
      for (int i = 0; i < kQuietFrames; ++i) {
        std::this_thread::sleep_for(kFrame);
        store.prefs().beginFrame();
      }
  }
  frames.report(state, {.maxUs = kMaxWriteUs});
  wal.report(state);
}
BENCHMARK(BM_WriteIntFileInBursts)->UseManualTime()->Iterations(6 * 1500);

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
