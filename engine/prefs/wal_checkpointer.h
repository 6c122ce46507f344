#pragma once
// Keeps the store's WAL short without the game waiting for the disk. SQLite's own
// checkpoint runs inside the commit that fills the WAL and waits for two syncs there, a
// dropped frame; this one runs on a thread with a connection of its own, woken by the
// commit that fills the WAL. The writer's commits stay as they were: each one is in the
// WAL, and so survives the process being killed, before it returns.
//
// A checkpoint only copies what the commits have already put in the WAL, so a process
// killed in the middle of one loses nothing: SQLite reads the WAL again on the next open.
// The WAL starts over at the first commit after a checkpoint that copied all of it; while
// commits keep coming during every checkpoint it cannot, and grows until they pause. A
// checkpoint that fell short is run again at the writer's next idle moment, so the WAL
// starts over after the first pause longer than a checkpoint, not only after as many
// pages more.
#include <filesystem>
#include <memory>

struct sqlite3;

namespace sp {

class WalCheckpointer {
 public:
  // SQLite's own threshold, about 4 MB of WAL.
  static constexpr int kPages = 1000;

  // Takes over the checkpoints of `writer`, a connection to `file` in WAL mode, once its
  // WAL holds `pages` pages. Null when it cannot (the file cannot be opened a second
  // time, or no thread can be started): SQLite's own checkpoints go on then.
  static std::unique_ptr<WalCheckpointer> start(sqlite3* writer, const std::filesystem::path& file, int pages = kPages);

  // Finishes the checkpoint in progress and hands checkpointing back to SQLite; `writer`
  // must still be open. The final checkpoint is the writer's, when it closes.
  virtual ~WalCheckpointer() = default;

  // The writer has nothing to commit for a while (the store: a frame begins): a WAL the
  // last checkpoint could not copy all of is checkpointed again. Never waits.
  virtual void writerIdle() = 0;

  // Waits until no checkpoint is asked for or running (tests; the game never waits).
  virtual void settle() = 0;
};

}  // namespace sp
