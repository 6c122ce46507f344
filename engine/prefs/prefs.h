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
// under a name that keeps it, reported in the log, and replaced by a fresh store.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sp {

class Log;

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
