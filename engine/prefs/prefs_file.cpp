// The SQLite-backed store. Every value is also kept in an in-memory store, which serves
// all reads; each write goes to both, and to disk as its own committed transaction.
//
// Layout (PRAGMA user_version = 1):
//   prefs(key TEXT PRIMARY KEY, type TEXT 'int' | 'float', value INTEGER | REAL)
// The value column has no declared type, so SQLite keeps what we bind: a REAL column
// would quietly turn 3.0 into the integer 3 on disk.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <variant>

#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {
namespace {

namespace fs = std::filesystem;

// Bump (here and in kCreateSql) when the layout changes, and teach openStore to migrate
// the older one.
constexpr int kFormat = 1;
constexpr const char* kCreateSql =
    "BEGIN;"
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
constexpr const char* kUpsertSql = "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)";

// The files SQLite may keep beside the database; a set-aside copy takes all of them, and
// a fresh store must not find a stale journal of the old one.
constexpr const char* kCompanions[] = {"", "-wal", "-shm", "-journal"};

struct CloseDb {
  void operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

struct FinalizeStmt {
  void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;

struct Value {
  bool isFloat;
  std::int32_t i;
  float f;
};

struct Row {
  std::string key;
  Value value;
};

struct Opened {
  Db db;
  Stmt upsert;
  std::vector<Row> rows;
};

// Why a file could not be used; `damaged` when the file itself is at fault, rather
// than the folder, the disk or another process.
struct Problem {
  bool damaged;
  std::string what;
};

bool isDamage(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT: return true;
    default: return false;
  }
}

std::string describe(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  const char* detail = db != nullptr ? sqlite3_errmsg(db) : nullptr;
  if (detail != nullptr && text != detail) text.append(": ").append(detail);
  return text;
}

Problem failure(sqlite3* db, int rc, std::string_view doing) {
  return {isDamage(rc), std::string(doing) + ": " + describe(db, rc)};
}

int exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int prepare(sqlite3* db, const char* sql, Stmt& out, unsigned flags = 0) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
  out.reset(raw);
  return rc;
}

// Runs a statement that yields one row and reads its first column as text.
int queryText(sqlite3* db, const char* sql, std::string& out) {
  Stmt stmt;
  if (int rc = prepare(db, sql, stmt); rc != SQLITE_OK) return rc;
  int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_OK : rc;
  const auto* text = sqlite3_column_text(stmt.get(), 0);
  out.assign(text != nullptr ? reinterpret_cast<const char*>(text) : "");
  return SQLITE_OK;
}

int queryInt(sqlite3* db, const char* sql, std::int64_t& out) {
  Stmt stmt;
  if (int rc = prepare(db, sql, stmt); rc != SQLITE_OK) return rc;
  int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return rc;
  out = sqlite3_column_int64(stmt.get(), 0);
  return SQLITE_OK;
}

// Reads one stored row; nullopt when it is not something this code ever writes.
std::optional<Row> readRow(sqlite3_stmt* stmt) {
  if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT || sqlite3_column_type(stmt, 1) != SQLITE_TEXT) return std::nullopt;
  Row row;
  row.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
  const std::string_view type(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                              static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)));
  const int valueType = sqlite3_column_type(stmt, 2);
  if (type == "int" && valueType == SQLITE_INTEGER) {
    const std::int64_t v = sqlite3_column_int64(stmt, 2);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    row.value = {false, static_cast<std::int32_t>(v), 0.0f};
    return row;
  }
  if (type == "float" && valueType == SQLITE_NULL) {
    // SQLite stores a NaN as NULL.
    row.value = {true, 0, std::numeric_limits<float>::quiet_NaN()};
    return row;
  }
  if (type == "float" && valueType == SQLITE_FLOAT) {
    const double v = sqlite3_column_double(stmt, 2);
    // Narrowing a finite double beyond the float range is undefined; we never write one.
    if (std::isfinite(v) && std::fabs(v) > static_cast<double>(FLT_MAX)) return std::nullopt;
    row.value = {true, 0, static_cast<float>(v)};
    return row;
  }
  return std::nullopt;
}

// Opens the file and checks that it is a store of ours before anything is written to it,
// so that a damaged file can be set aside with the bytes it had.
std::variant<Opened, Problem> openStore(const fs::path& file, Log& log) {
  Opened out;
  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  out.db.reset(raw);  // SQLite hands back a handle to close even when opening fails
  if (rc != SQLITE_OK) return failure(raw, rc, "cannot open it");
  sqlite3* db = raw;
  sqlite3_extended_result_codes(db, 1);
  // A leftover WAL must not be checkpointed into a file we may still set aside.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));

  std::int64_t format = 0;
  if (rc = queryInt(db, "PRAGMA user_version", format); rc != SQLITE_OK) return failure(db, rc, "cannot read it");

  std::string check;
  if (rc = queryText(db, "PRAGMA quick_check", check); rc != SQLITE_OK) return failure(db, rc, "cannot check it");
  if (check != "ok") return Problem{true, "it fails its integrity check: " + check};

  std::int64_t objects = 0;
  if (rc = queryInt(db, "SELECT count(*) FROM sqlite_master", objects); rc != SQLITE_OK)
    return failure(db, rc, "cannot read its tables");

  const bool fresh = format == 0 && objects == 0;
  if (format == 0 && !fresh) return Problem{true, "it holds tables of something else"};
  if (!fresh && format != kFormat) return Problem{true, "it has an unknown format version " + std::to_string(format)};

  if (!fresh) {
    Stmt load;
    if (rc = prepare(db, "SELECT key, type, value FROM prefs", load); rc != SQLITE_OK) {
      // SQLITE_ERROR here is a missing table or column: a layout we cannot read.
      if ((rc & 0xff) == SQLITE_ERROR) return Problem{true, "its table cannot be read: " + describe(db, rc)};
      return failure(db, rc, "cannot read its table");
    }
    while ((rc = sqlite3_step(load.get())) == SQLITE_ROW) {
      auto row = readRow(load.get());
      if (!row) return Problem{true, "it holds a row of unknown type"};
      out.rows.push_back(std::move(*row));
    }
    if (rc != SQLITE_DONE) return failure(db, rc, "cannot read its rows");
  }

  // WAL with synchronous=NORMAL: a commit is a single append, without waiting for the
  // disk, and survives the process being killed (though not the machine losing power).
  std::string mode;
  if (rc = queryText(db, "PRAGMA journal_mode=WAL", mode); rc != SQLITE_OK)
    return failure(db, rc, "cannot set its journal mode");
  if (mode != "wal") log.warning("prefs: " + file.string() + " runs in journal mode '" + mode + "', not WAL");
  if (rc = exec(db, "PRAGMA synchronous=NORMAL"); rc != SQLITE_OK) return failure(db, rc, "cannot set it up");
  if (fresh) {
    if (rc = exec(db, kCreateSql); rc != SQLITE_OK) return failure(db, rc, "cannot create its table");
  }
  if (rc = prepare(db, kUpsertSql, out.upsert, SQLITE_PREPARE_PERSISTENT); rc != SQLITE_OK)
    return failure(db, rc, "cannot prepare writing to it");

  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
  return out;
}

std::string utcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

bool anyExists(const fs::path& p) {
  std::error_code ec;
  for (const char* suffix : kCompanions)
    if (fs::exists(fs::symlink_status(withSuffix(p, suffix), ec))) return true;
  return false;
}

// Moves the closed database and its companions to a name of their own; never onto an
// earlier set-aside copy. Returns the new name of the database.
std::optional<fs::path> setAside(const fs::path& file, std::string& why) {
  const fs::path base = withSuffix(file, ".damaged-" + utcStamp());
  for (int n = 1; n <= 1000; ++n) {
    const fs::path target = n == 1 ? base : withSuffix(base, "." + std::to_string(n));
    if (anyExists(target)) continue;
    for (const char* suffix : kCompanions) {
      const fs::path from = withSuffix(file, suffix);
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(from, ec))) continue;
      fs::rename(from, withSuffix(target, suffix), ec);
      if (ec) {
        why = "cannot move " + from.string() + ": " + ec.message();
        return std::nullopt;
      }
    }
    return target;
  }
  why = "no free name beside it";
  return std::nullopt;
}

class FilePrefs final : public Prefs {
 public:
  FilePrefs(const fs::path& file, Log& log, Opened opened)
      : name_(file.string()),
        log_(&log),
        db_(std::move(opened.db)),
        upsert_(std::move(opened.upsert)),
        identity_(identify(name_)) {
    for (const Row& row : opened.rows) {
      if (row.value.isFloat)
        cache_->setFloat(row.key, row.value.f);
      else
        cache_->setInt(row.key, row.value.i);
    }
  }

  std::int32_t getInt(std::string_view key) const override { return cache_->getInt(key); }
  float getFloat(std::string_view key) const override { return cache_->getFloat(key); }
  bool hasKey(std::string_view key) const override { return cache_->hasKey(key); }
  void setLog(Log& log) override { log_ = &log; }
  std::vector<Entry> entries() const override { return cache_->entries(); }

  void setInt(std::string_view key, std::int32_t value) override {
    cache_->setInt(key, value);
    save(key, {false, value, 0.0f});
  }
  void setFloat(std::string_view key, float value) override {
    cache_->setFloat(key, value);
    save(key, {true, 0, value});
  }

 private:
  int write(std::string_view key, const Value& v) {
    sqlite3_stmt* s = upsert_.get();
    // The text is only read by the step below, so SQLite need not copy it (SQLITE_STATIC).
    // An empty view may have a null data(), which SQLite would bind as NULL.
    int rc = sqlite3_bind_text64(s, 1, key.empty() ? "" : key.data(), key.size(), nullptr, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(s, 2, v.isFloat ? "float" : "int", -1, nullptr);
    if (rc == SQLITE_OK)
      rc = v.isFloat ? sqlite3_bind_double(s, 3, static_cast<double>(v.f)) : sqlite3_bind_int(s, 3, v.i);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // The device and inode of the file, to notice it being deleted or replaced.
  using Identity = std::optional<std::pair<dev_t, ino_t>>;
  static Identity identify(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
  }

  // SQLite goes on writing to a deleted file without complaint, and whatever it writes
  // there is gone once the game exits.
  bool stillInPlace() const { return identity_ && identify(name_) == identity_; }

  int attempt(std::string_view key, const Value& v) { return stillInPlace() ? write(key, v) : SQLITE_READONLY_DBMOVED; }

  void save(std::string_view key, const Value& v) {
    if (int rc = attempt(key, v); rc != SQLITE_OK) {
      failed(rc);
      unsaved_.insert_or_assign(std::string(key), v);
      return;
    }
    if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
    // The disk works again: catch up on what it refused earlier.
    if (!unsaved_.empty()) saveUnsaved();
  }

  void saveUnsaved() {
    int rc = stillInPlace() ? exec(db_.get(), "BEGIN") : SQLITE_READONLY_DBMOVED;
    for (auto it = unsaved_.begin(); rc == SQLITE_OK && it != unsaved_.end(); ++it) rc = write(it->first, it->second);
    if (rc == SQLITE_OK) rc = exec(db_.get(), "COMMIT");
    if (rc != SQLITE_OK) {
      failed(rc);
      return;
    }
    unsaved_.clear();
  }

  // Reports a failed write once per kind of failure: a full disk fails every write, and
  // a log line per write would bury everything else.
  void failed(int rc) {
    if (std::find(reported_.begin(), reported_.end(), rc) == reported_.end()) {
      reported_.push_back(rc);
      const std::string why =
          rc == SQLITE_READONLY_DBMOVED ? "the file was deleted or replaced" : describe(db_.get(), rc);
      log_->error("prefs: cannot save to " + name_ + " (" + why +
                 "); keeping changes in memory, later writes retry them");
    }
    // Some failures end the transaction, some leave it open; either way start clean.
    if (sqlite3_get_autocommit(db_.get()) == 0) exec(db_.get(), "ROLLBACK");
  }

  std::string name_;
  Log* log_;
  std::unique_ptr<Prefs> cache_ = Prefs::inMemory();
  Db db_;
  Stmt upsert_;  // declared after db_, so finalized before the database closes
  std::map<std::string, Value, std::less<>> unsaved_;
  std::vector<int> reported_;
  Identity identity_;
};

std::unique_ptr<Prefs> openOrRecover(const fs::path& file, Log& log) {
  const std::string name = file.string();
  const std::string inMemoryOnly = "; keeping preferences in memory only";
  if (file.empty()) {
    log.error("prefs: no file given" + inMemoryOnly);
    return Prefs::inMemory();
  }
  if (const fs::path dir = file.parent_path(); !dir.empty()) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      log.error("prefs: cannot create the folder " + dir.string() + " (" + ec.message() + ")" + inMemoryOnly);
      return Prefs::inMemory();
    }
  }

  auto result = openStore(file, log);
  if (auto* opened = std::get_if<Opened>(&result)) return std::make_unique<FilePrefs>(file, log, std::move(*opened));
  // openStore has closed the database by now: its files are only moved once closed.
  const Problem problem = std::get<Problem>(result);
  if (!problem.damaged) {
    log.error("prefs: cannot use " + name + " (" + problem.what + ")" + inMemoryOnly);
    return Prefs::inMemory();
  }

  std::string why;
  const auto aside = setAside(file, why);
  if (!aside) {
    log.error("prefs: " + name + " is damaged (" + problem.what + ") and cannot be moved aside (" + why + ")" +
              inMemoryOnly);
    return Prefs::inMemory();
  }
  log.error("prefs: " + name + " is damaged (" + problem.what + "); moved it aside to " + aside->string() +
            " and starting with a fresh store");

  result = openStore(file, log);
  if (auto* opened = std::get_if<Opened>(&result)) return std::make_unique<FilePrefs>(file, log, std::move(*opened));
  log.error("prefs: cannot create a fresh store at " + name + " (" + std::get<Problem>(result).what + ")" +
            inMemoryOnly);
  return Prefs::inMemory();
}

}  // namespace

std::unique_ptr<Prefs> Prefs::openFile(const std::filesystem::path& file, Log& log) {
  // The game starts whatever the file is like: nothing leaves this function.
  try {
    return openOrRecover(file, log);
  } catch (const std::exception& e) {
    log.error("prefs: cannot open " + file.string() + " (" + e.what() + "); keeping preferences in memory only");
  } catch (...) {
    log.error("prefs: cannot open " + file.string() + "; keeping preferences in memory only");
  }
  return inMemory();
}

}  // namespace sp
