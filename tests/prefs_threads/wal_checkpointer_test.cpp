// The store's checkpoint thread, beside a writer on the main thread. Run under the thread
// sanitizer (ctest -L threads).
#include "engine/prefs/wal_checkpointer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "engine/log.h"
#include "engine/prefs/prefs.h"
#include "tests/prefs/pipe_values.h"
#include "tests/prefs/temp_dir.h"

namespace sp {
namespace {

namespace fs = std::filesystem;

using testing_prefs::readValue;
using testing_prefs::TempDir;

// A writer as the store sets one up, on a store file the store has made.
class Writer {
 public:
  explicit Writer(const fs::path& file) {
    Log log;
    Prefs::openFile(file, log);
    sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The checkpointer's connection may be recovering the WAL a killed writer left: wait
    // for it rather than fail the write.
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs VALUES(?1, 'int', ?2)", -1, &upsert_, nullptr);
  }
  ~Writer() {
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  sqlite3* db() { return db_; }
  bool setInt(const std::string& key, int value) {
    sqlite3_bind_text(upsert_, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, value);
    const bool done = sqlite3_step(upsert_) == SQLITE_DONE;
    sqlite3_reset(upsert_);
    return done;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

std::uintmax_t walBytes(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file.string() + "-wal", ec);
  return ec ? 0 : size;
}

constexpr std::uintmax_t kFrameBytes = 24 + 4096;

// The game writes in bursts (a level ends, a setting changes); between them the WAL is
// checkpointed and starts over, so it never holds much more than a checkpoint's worth.
TEST(WalCheckpointer, KeepsTheWalShortWhenWritesComeInBursts) {
  constexpr int kPages = 16;
  constexpr int kBurst = 40;
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  std::uintmax_t largest = 0;
  {
    Writer writer(file);
    auto checkpointer = WalCheckpointer::start(writer.db(), file, kPages);
    ASSERT_NE(checkpointer, nullptr);
    for (int burst = 0; burst < 100; ++burst) {
      for (int i = 0; i < kBurst; ++i) ASSERT_TRUE(writer.setInt("k" + std::to_string(i), burst));
      // The burst's last checkpoint may have run beside its last commits and fallen short;
      // the next frame, as the store's does, tells it the writer is idle.
      checkpointer->settle();
      checkpointer->writerIdle();
      checkpointer->settle();
      largest = std::max(largest, walBytes(file));
    }
  }
  // SQLite's own checkpoints would have let it reach 1000 pages; none at all, 4000.
  EXPECT_LE(largest, 4 * (kBurst + kPages) * kFrameBytes);
  Log log;
  auto prefs = Prefs::openFile(file, log);
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(prefs->getInt("k0"), 99);
  EXPECT_EQ(prefs->getInt("k39"), 99);
}

// A checkpoint that fell short (here a reader held it back; in play, commits kept coming)
// is run again when the writer pauses, without waiting for the WAL to grow by as much
// again: the next commit starts the WAL over.
TEST(WalCheckpointer, CatchesUpWithAWalLeftBehindWhenTheWriterPauses) {
  constexpr int kPages = 8;
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  Writer writer(file);
  auto checkpointer = WalCheckpointer::start(writer.db(), file, kPages);
  ASSERT_NE(checkpointer, nullptr);
  ASSERT_TRUE(writer.setInt("k0", 0));  // the reader's snapshot ends in the WAL
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM prefs;", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 0; i < 3 * kPages; ++i) ASSERT_TRUE(writer.setInt("k" + std::to_string(i % 4), i));
  checkpointer->settle();
  ASSERT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(reader);
  ASSERT_GT(walBytes(file), 2 * kPages * kFrameBytes);

  checkpointer->writerIdle();
  checkpointer->settle();
  ASSERT_TRUE(writer.setInt("k0", -1));
  // Started over: the WAL holds that commit alone.
  int walFrames = -1, copied = -1;
  ASSERT_EQ(sqlite3_wal_checkpoint_v2(writer.db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames, &copied), SQLITE_OK);
  EXPECT_LE(walFrames, 2);
}

// Closing while a checkpoint is asked for or running waits for it, and the writer's
// final checkpoint takes in all of the WAL.
TEST(WalCheckpointer, ClosingWithACheckpointPendingLosesNothing) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  Writer writer(file);
  for (int round = 0; round < 50; ++round) {
    auto checkpointer = WalCheckpointer::start(writer.db(), file, 1);
    ASSERT_NE(checkpointer, nullptr);
    ASSERT_TRUE(writer.setInt("round", round));
  }
  Log log;
  {
    auto prefs = Prefs::openFile(file, log);
    EXPECT_EQ(prefs->getInt("round"), 49);
    // The store's own checkpointer, asked at its first threshold and closed at once.
    for (int i = 0; i < WalCheckpointer::kPages; ++i) prefs->setInt("k" + std::to_string(i % 100), i);
  }
  EXPECT_TRUE(log.entries().empty());
  auto prefs = Prefs::openFile(file, log);
  EXPECT_TRUE(log.entries().empty());
  for (int k = 0; k < 100; ++k) EXPECT_EQ(prefs->getInt("k" + std::to_string(k)), WalCheckpointer::kPages - 100 + k);
}

constexpr int kKeys = 20;

// Writes first, first+1, ... to "K<value % 20>" with a checkpoint asked for every other
// page, so one is nearly always running; acknowledges each value once it is committed.
[[noreturn]] void writeWhileCheckpointing(const fs::path& file, int first, int fd) {
  Writer writer(file);
  auto checkpointer = WalCheckpointer::start(writer.db(), file, 2);
  if (!checkpointer) _exit(2);
  for (int i = first;; ++i) {
    if (!writer.setInt("K" + std::to_string(i % kKeys), i)) _exit(3);
    if (write(fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
  }
}

// A checkpoint copies what is already committed in the WAL: killed in the middle of
// one, the writer has lost nothing it was told was written.
TEST(WalCheckpointer, KilledDuringACheckpointLosesNothingCommitted) {
#if defined(__SANITIZE_THREAD__)
  // The thread sanitizer's own thread makes the test process threaded, and a child forked
  // from it may not start the checkpoint thread; the other tests here cover the races.
  GTEST_SKIP() << "forks a writer that starts threads";
#endif
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  std::mt19937 rng(0xc0ffee);
  std::vector<int> acked(kKeys, -1);
  int next = 0;
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writeWhileCheckpointing(file, next, fds[1]);
    }
    close(fds[1]);
    const int killAfter = std::uniform_int_distribution<int>(50, 1500)(rng);
    int lastAck = next - 1;
    int v = 0;
    for (int seen = 0; seen < killAfter && readValue(fds[0], v); ++seen) {
      lastAck = v;
      acked[static_cast<std::size_t>(v % kKeys)] = v;
    }
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;
    while (readValue(fds[0], v)) {
      lastAck = v;
      acked[static_cast<std::size_t>(v % kKeys)] = v;
    }
    close(fds[0]);

    Log log;
    auto prefs = Prefs::openFile(file, log);
    for (const auto& e : log.entries()) {
      EXPECT_NE(e.text.find("frame(s) of an unfinished write"), std::string::npos) << e.text;
    }
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "K" + std::to_string(k);
      if (acked[static_cast<std::size_t>(k)] >= 0) {
        EXPECT_GE(prefs->getInt(key), acked[static_cast<std::size_t>(k)]) << key;
      }
      EXPECT_LE(prefs->getInt(key), lastAck + 1) << key;
    }
    next = lastAck + 2;
  }
}

}  // namespace
}  // namespace sp
