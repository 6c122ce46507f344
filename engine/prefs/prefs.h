#pragma once
// The preferences store: string keys with 32-bit integer or 32-bit float values.
//
// What the game relies on:
//  - a missing key reads 0 (integer) or 0.0 (float);
//  - values stay typed: reading a key as the other type also yields 0 / 0.0, as the
//    game never stores one key under two types and a mismatch means the key is not
//    the one the reader is looking for;
//  - a write is visible to every later read at once, and is committed to disk before
//    it returns, so nothing the game wrote is lost if the process is killed;
//  - reads come from memory.
// A file that is damaged (not a database, truncated, failing its check) is moved aside
// under a name that keeps it, reported in the log, and replaced by a fresh store. A row
// this game does not understand is skipped and logged; the rest of the file is kept.
// A file that can be read but not written (a read-only folder, a full disk) is read, and
// its changes are kept in memory and saved once it can be written again; a file of a
// newer game is read as far as this one understands it and never written.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sp {

class Log;

// What the player should be told about the store (the main menu shows each once).
enum class PrefsNotice : std::uint8_t {
  Damaged,     // the file could not be read: it was set aside and the game starts afresh
  Newer,       // the file is a newer game's: it is kept as it is, changes are not saved
  CannotSave,  // changes cannot be saved now: they are kept in memory and retried
};

// The notices a store holds for the player: each kind is raised at most once in the
// store's life, and is news until taken.
class PrefsNoticeBoard {
 public:
  void raise(PrefsNotice n) {
    if ((shown_ & bit(n)) == 0) pending_ |= bit(n);
  }
  // What was caught up with before the player was told is no longer news.
  void withdraw(PrefsNotice n) { pending_ &= ~bit(n); }
  std::vector<PrefsNotice> take() {
    std::vector<PrefsNotice> out;
    for (PrefsNotice n : {PrefsNotice::Damaged, PrefsNotice::Newer, PrefsNotice::CannotSave})
      if ((pending_ & bit(n)) != 0) out.push_back(n);
    shown_ |= pending_;
    pending_ = 0;
    return out;
  }

 private:
  static unsigned bit(PrefsNotice n) { return 1u << static_cast<unsigned>(n); }
  unsigned pending_ = 0, shown_ = 0;
};

class Prefs {
 public:
  virtual ~Prefs() = default;

  // A store kept only in memory (tests, the headless runner without --store).
  static std::unique_ptr<Prefs> inMemory();
  // A store in an SQLite file; the folder is created when missing. Never fails:
  // a file that cannot be used at all is reported and the store runs in memory.
  // `log` must outlive the store, which reports failed writes to it.
  static std::unique_ptr<Prefs> openFile(const std::filesystem::path& file, Log& log);
  // Where the store lives by default: $SP_STORE, else $XDG_DATA_HOME/strikepoint/prefs.db,
  // else ~/.local/share/strikepoint/prefs.db.
  static std::filesystem::path defaultPath();

  virtual std::int32_t getInt(std::string_view key) const = 0;
  virtual float getFloat(std::string_view key) const = 0;
  virtual void setInt(std::string_view key, std::int32_t value) = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;

  // Where later failures (a write that cannot be saved) are reported; the engine that
  // owns the store points it at its own log, as the store may outlive the log it was
  // opened with (a restart of the game keeps the store).
  virtual void setLog(Log& /*log*/) {}

  // The engine calls this as each frame begins: a store may check once a frame what it
  // would otherwise check at every write (that its file is still there).
  virtual void beginFrame() {}

  // The notices raised since the last call, each kind at most once in the store's life.
  // A failure to save that has been caught up with is no longer news.
  virtual std::vector<PrefsNotice> takeNotices() { return {}; }

  // Every key with its typed value, sorted by key (state dumps).
  struct Entry {
    std::string key;
    bool isFloat;
    std::int32_t intValue;
    float floatValue;
  };
  virtual std::vector<Entry> entries() const = 0;
};

}  // namespace sp
