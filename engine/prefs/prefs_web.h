#pragma once
// The store on the web, behind the same Prefs interface and with the same keys and
// semantics as the SQLite file: one entry of the browser's own key-value storage
// (localStorage) per key, written synchronously as the game writes it, so a write
// survives a reload, a tab closed right after it and a browser restart (an IndexedDB
// file system syncs later and can lose the last write when the tab closes).
//
// An entry is "strikepoint/KEY" = "i:DECIMAL" or "f:HEX" (the float's 32 bits, so it
// reads back exactly). Entries of other sites' code are not ours and never read; an
// entry of ours that this game does not understand is skipped, logged and left as it
// is; "strikepoint:format" names the layout, and a newer one is read as far as it is
// understood and never written. A write the storage refuses (quota, storage switched
// off) is kept in memory and retried with every later write.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/prefs.h"

namespace sp {

class KeyValueStorage {
 public:
  virtual ~KeyValueStorage() = default;
  // Every entry whose key starts with `prefix`; false when the storage cannot be read.
  virtual bool readAll(const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out) = 0;
  // False when the storage refuses the write.
  virtual bool write(const std::string& key, const std::string& value) = 0;
};

// A storage in memory, as a browser would keep it (tests).
class MemoryStorage : public KeyValueStorage {
 public:
  bool readAll(const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out) override;
  bool write(const std::string& key, const std::string& value) override;

  std::vector<std::pair<std::string, std::string>> entries;  // in the order first written
  bool refuseReads = false;
  bool refuseWrites = false;
};

// The browser's localStorage (the web build only).
std::unique_ptr<KeyValueStorage> browserStorage();

// Never fails: storage that cannot be read is reported and the store runs in memory.
// `log` must outlive the store or be replaced through setLog.
std::unique_ptr<Prefs> openKeyValuePrefs(std::shared_ptr<KeyValueStorage> storage, Log& log);

}  // namespace sp
