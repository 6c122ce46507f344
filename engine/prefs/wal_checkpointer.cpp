// The store's checkpoint thread; see wal_checkpointer.h.
#include "engine/prefs/wal_checkpointer.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace sp {

namespace {

class ThreadCheckpointer final : public WalCheckpointer {
 public:
  // `own` is opened, not yet used: from now on only the thread uses it.
  ThreadCheckpointer(sqlite3* writer, sqlite3* own, int pages)
      : writer_(writer), own_(own), pages_(pages), thread_([this] { run(); }) {
    // Replaces SQLite's own checkpoints on this connection.
    sqlite3_wal_hook(writer_, &ThreadCheckpointer::onCommit, this);
  }

  ~ThreadCheckpointer() override {
    sqlite3_wal_autocheckpoint(writer_, kPages);
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_close(own_);
  }

  ThreadCheckpointer(const ThreadCheckpointer&) = delete;
  ThreadCheckpointer& operator=(const ThreadCheckpointer&) = delete;

  void writerIdle() override {
    if (behind_.load(std::memory_order_relaxed)) ask();
  }

  void settle() override {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !asked_ && !running_; });
  }

 private:
  static int onCommit(void* self, sqlite3* /*db*/, const char* /*schema*/, int walPages) {
    static_cast<ThreadCheckpointer*>(self)->committed(walPages);
    return SQLITE_OK;
  }

  // On the writer's thread, after each of its commits. A WAL that started over is
  // checkpointed once it is full again. One that could not, as commits kept coming
  // during the checkpoint, is checkpointed again once it holds as many pages more:
  // checkpoints back to back would only contend with those commits for the disk.
  void committed(int walPages) {
    walPages_.store(walPages, std::memory_order_relaxed);
    if (walPages < lastWalPages_) nextAsk_ = pages_;
    lastWalPages_ = walPages;
    if (walPages < nextAsk_) return;
    nextAsk_ = walPages + pages_;
    ask();
  }

  void ask() {
    {
      const std::lock_guard lock(mutex_);
      if (asked_) return;
      asked_ = true;
    }
    wake_.notify_one();
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return asked_ || stopping_; });
      // What is still asked for at close is left to the writer's final checkpoint.
      if (stopping_) break;
      asked_ = false;
      running_ = true;
      lock.unlock();
      // Passive: copies what it can and never holds up a commit. A failure leaves the
      // WAL as it is, for a later commit to ask again; a WAL that grew while it ran is
      // taken up again when the writer pauses.
      int walFrames = 0, copied = 0;
      const int rc = sqlite3_wal_checkpoint_v2(own_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames, &copied);
      // Busy: a reader of another connection held it back. Behind also when it copied
      // all it saw, but commits came while it ran.
      const int now = std::max(walFrames, walPages_.load(std::memory_order_relaxed));
      behind_.store((rc == SQLITE_OK || rc == SQLITE_BUSY) && copied >= 0 && copied < now, std::memory_order_relaxed);
      lock.lock();
      running_ = false;
      idle_.notify_all();
    }
  }

  sqlite3* writer_;
  sqlite3* own_;
  const int pages_;
  int nextAsk_ = pages_;  // the writer's thread only, as is lastWalPages_
  int lastWalPages_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool asked_ = false;
  bool running_ = false;
  bool stopping_ = false;
  std::atomic<bool> behind_ = false;  // the last checkpoint left frames in the WAL
  std::atomic<int> walPages_ = 0;     // as the writer's last commit left it
  std::thread thread_;                // last: starts once everything it reads is set
};

}  // namespace

std::unique_ptr<WalCheckpointer> WalCheckpointer::start(sqlite3* writer, const std::filesystem::path& file, int pages) {
  sqlite3* own = nullptr;
  // Opened now, on the writer's thread, so that it is the writer's file and not one put
  // in its place later.
  if (sqlite3_open_v2(file.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_exec(own, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(own);
    return nullptr;
  }
  try {
    return std::make_unique<ThreadCheckpointer>(writer, own, pages);
  } catch (const std::exception&) {
    // No thread to be had: SQLite's own checkpoints go on.
    sqlite3_close(own);
    return nullptr;
  }
}

}  // namespace sp
