// The SQLite-backed store. Every value is also kept in an in-memory store, which serves
// all reads; each write goes to both, and to disk as its own committed transaction.
// Checkpoints run on a thread of their own (wal_checkpointer.h).
//
// Layout (PRAGMA user_version = 1):
//   prefs(key TEXT PRIMARY KEY, type TEXT 'int' | 'float', value INTEGER | REAL)
// The value column has no declared type, so SQLite keeps what we bind: a REAL column
// would quietly turn 3.0 into the integer 3 on disk.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <variant>

#include "engine/log.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/wal_checkpointer.h"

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

// Skipped rows are logged one by one up to this many; a hostile file may hold millions.
constexpr int kSkippedRowsLogged = 5;

// The longest a write waits for another connection's lock: a game frame or a few, never
// a freeze. What still fails is kept in memory and written by a later write.
constexpr int kBusyMilliseconds = 100;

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

// How a file is opened: for writing, or only read when writing is refused. An immutable
// read needs no -shm file at all, but does not see what is in the WAL.
enum class Access { ReadWrite, ReadOnly, Immutable };

struct Opened {
  Db db;  // null unless opened for writing
  Stmt upsert;
  std::vector<Row> rows;
  std::int64_t format = kFormat;
  std::vector<std::string> notes;  // what was not read, for the caller to log
};

// Why a file could not be used; `damaged` when the file itself is at fault, rather
// than the folder, the disk or another process.
struct Problem {
  bool damaged;
  std::string what;
};

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

// A key as a log line can show it: printable ASCII, the rest escaped, long ones cut.
std::string shown(std::string_view text) {
  constexpr std::size_t kMax = 40;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "'";
  for (const char c : text.substr(0, kMax)) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    }
  }
  if (text.size() > kMax) out += "...";
  return out + "'";
}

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

std::string_view columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text != nullptr ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                         : std::string_view();
}

const char* typeName(int sqliteType) {
  switch (sqliteType) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real";
    case SQLITE_TEXT: return "a text";
    case SQLITE_BLOB: return "a blob";
    default: return "null";
  }
}

// Reads one stored row; why not, when it is not something this code ever writes.
std::variant<Row, std::string> readRow(sqlite3_stmt* stmt) {
  if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) return std::string("its key is not a text");
  Row row;
  row.key = columnText(stmt, 0);
  const int typeType = sqlite3_column_type(stmt, 1);
  const std::string_view type = typeType == SQLITE_TEXT ? columnText(stmt, 1) : std::string_view();
  const int valueType = sqlite3_column_type(stmt, 2);
  if (typeType == SQLITE_TEXT && type == "int" && valueType == SQLITE_INTEGER) {
    const std::int64_t v = sqlite3_column_int64(stmt, 2);
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
      row.value = {false, static_cast<std::int32_t>(v), 0.0f};
      return row;
    }
    return "key " + shown(row.key) + ": the int " + std::to_string(v) + " is beyond 32 bits";
  }
  if (typeType == SQLITE_TEXT && type == "float" && valueType == SQLITE_NULL) {
    // SQLite stores a NaN as NULL.
    row.value = {true, 0, std::numeric_limits<float>::quiet_NaN()};
    return row;
  }
  if (typeType == SQLITE_TEXT && type == "float" && valueType == SQLITE_FLOAT) {
    const double v = sqlite3_column_double(stmt, 2);
    // Narrowing a finite double beyond the float range is undefined; we never write one.
    if (!std::isfinite(v) || std::fabs(v) <= static_cast<double>(FLT_MAX)) {
      row.value = {true, 0, static_cast<float>(v)};
      return row;
    }
    return "key " + shown(row.key) + ": the float " + std::to_string(v) + " is beyond the float range";
  }
  const std::string typeShown = typeType == SQLITE_TEXT ? shown(type) : typeName(typeType);
  return "key " + shown(row.key) + ": type " + typeShown + " with " + typeName(valueType) + " value";
}

// Reads every row this game understands; the others are skipped, with a note.
int readRows(sqlite3* db, const std::string& name, Opened& out) {
  Stmt load;
  if (int rc = prepare(db, "SELECT key, type, value FROM prefs", load); rc != SQLITE_OK) return rc;
  int rc = SQLITE_OK;
  int skipped = 0;
  while ((rc = sqlite3_step(load.get())) == SQLITE_ROW) {
    auto row = readRow(load.get());
    if (auto* r = std::get_if<Row>(&row)) {
      out.rows.push_back(std::move(*r));
    } else if (++skipped <= kSkippedRowsLogged) {
      out.notes.push_back("prefs: " + name + ": skipped a row this game does not understand (" +
                          std::get<std::string>(row) + "); the file keeps it");
    }
  }
  if (skipped > kSkippedRowsLogged)
    out.notes.push_back("prefs: " + name + ": skipped " + std::to_string(skipped - kSkippedRowsLogged) +
                        " more such rows");
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A file longer than the database in it: SQLite reads only the database's pages.
void noteUnreadTail(sqlite3* db, const fs::path& file, Opened& out) {
  std::int64_t pages = 0;
  std::int64_t pageSize = 0;
  if (queryInt(db, "PRAGMA page_count", pages) != SQLITE_OK || queryInt(db, "PRAGMA page_size", pageSize) != SQLITE_OK)
    return;
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  const auto used = static_cast<std::uintmax_t>(pages) * static_cast<std::uintmax_t>(pageSize);
  if (ec || size <= used) return;
  out.notes.push_back("prefs: " + file.string() + " holds " + std::to_string(size - used) +
                      " bytes after its last page, which are not read");
}

// SQLite's URI for a file (the read-only ways of opening need one).
std::string fileUri(const fs::path& file, Access access) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = file.is_absolute() ? "file://" : "file:";
  for (const char c : file.string()) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0 || std::strchr("/-._~", c) != nullptr) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[u >> 4];
      uri += kHex[u & 0xf];
    }
  }
  return uri + (access == Access::Immutable ? "?mode=ro&immutable=1" : "?mode=ro");
}

// Opens the file and checks that it is a store of ours before anything is written to it,
// so that a damaged file can be set aside with the bytes it had. Only a ReadWrite open
// of a file of our format keeps the database open; the others are read and closed.
std::variant<Opened, Problem> openStore(const fs::path& file, Access access) {
  Opened out;
  sqlite3* raw = nullptr;
  int rc = access == Access::ReadWrite
               ? sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr)
               : sqlite3_open_v2(fileUri(file, access).c_str(), &raw,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  out.db.reset(raw);  // SQLite hands back a handle to close even when opening fails
  if (rc != SQLITE_OK) return failure(raw, rc, "cannot open it");
  sqlite3* db = raw;
  sqlite3_extended_result_codes(db, 1);
  // The checkpoint thread's connection holds its locks for moments (longer while it
  // recovers a killed run's WAL): a write that meets one waits for it rather than fail.
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  // A leftover WAL must not be checkpointed into a file we may still set aside.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));

  if (rc = queryInt(db, "PRAGMA user_version", out.format); rc != SQLITE_OK) return failure(db, rc, "cannot read it");

  std::string check;
  if (rc = queryText(db, "PRAGMA quick_check", check); rc != SQLITE_OK) return failure(db, rc, "cannot check it");
  if (check != "ok") return Problem{true, "it fails its integrity check: " + check};

  std::int64_t objects = 0;
  if (rc = queryInt(db, "SELECT count(*) FROM sqlite_master", objects); rc != SQLITE_OK)
    return failure(db, rc, "cannot read its tables");

  const std::string name = file.string();
  const bool fresh = out.format == 0 && objects == 0;
  if (out.format == 0 && !fresh) return Problem{true, "it holds tables of something else"};
  if (out.format > kFormat) {
    // A newer game's layout: whatever of it reads as ours is kept, nothing is written.
    if (rc = readRows(db, name, out); rc != SQLITE_OK)
      out.notes.push_back("prefs: " + name + ": its table cannot be read by this version (" + describe(db, rc) + ")");
    out.db.reset();
    return out;
  }
  if (!fresh && out.format != kFormat)
    return Problem{true, "it has an unknown format version " + std::to_string(out.format)};

  if (!fresh) {
    if (rc = readRows(db, name, out); rc != SQLITE_OK) {
      // SQLITE_ERROR here is a missing table or column: a layout we cannot read.
      if ((rc & 0xff) == SQLITE_ERROR) return Problem{true, "its table cannot be read: " + describe(db, rc)};
      return failure(db, rc, "cannot read its rows");
    }
    noteUnreadTail(db, file, out);
  }
  if (access != Access::ReadWrite) {
    out.db.reset();
    return out;
  }

  // WAL with synchronous=NORMAL: a commit is a single append, without waiting for the
  // disk, and survives the process being killed (though not the machine losing power).
  std::string mode;
  if (rc = queryText(db, "PRAGMA journal_mode=WAL", mode); rc != SQLITE_OK)
    return failure(db, rc, "cannot set its journal mode");
  if (mode != "wal") out.notes.push_back("prefs: " + name + " runs in journal mode '" + mode + "', not WAL");
  if (rc = exec(db, "PRAGMA synchronous=NORMAL"); rc != SQLITE_OK) return failure(db, rc, "cannot set it up");
  if (fresh) {
    if (rc = exec(db, kCreateSql); rc != SQLITE_OK) return failure(db, rc, "cannot create its table");
    out.format = kFormat;
  }
  if (rc = prepare(db, kUpsertSql, out.upsert, SQLITE_PREPARE_PERSISTENT); rc != SQLITE_OK)
    return failure(db, rc, "cannot prepare writing to it");
  // Reading works where writing will not (a read-only -shm beside it, for one).
  if (rc = exec(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return failure(db, rc, "cannot write to it");
  exec(db, "ROLLBACK");

  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
  return out;
}

// Opens for writing, making the folder first when it is missing.
std::variant<Opened, Problem> openForWriting(const fs::path& file) {
  if (const fs::path dir = file.parent_path(); !dir.empty()) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Problem{false, "cannot create the folder " + dir.string() + ": " + ec.message()};
  }
  return openStore(file, Access::ReadWrite);
}

// What a WAL holds, read as SQLite's recovery reads it: frames up to the last valid
// commit are the database; frames of the same generation after them never apply.
struct WalFrames {
  std::uint32_t committed = 0;
  std::uint32_t cutOff = 0;
  // Among those, a finished write: more than the one write in flight when the game
  // stopped was lost, so the WAL was damaged.
  bool finishedWriteLost = false;
};

std::uint32_t bigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The WAL's running checksum over 32-bit words in the byte order the header names.
void walChecksum(const unsigned char* p, std::size_t n, bool bigEndian, std::uint32_t& s0, std::uint32_t& s1) {
  auto word = [&](std::size_t i) {
    return bigEndian
               ? bigEndian32(p + i)
               : std::uint32_t{p[i + 3]} << 24 | std::uint32_t{p[i + 2]} << 16 | std::uint32_t{p[i + 1]} << 8 | p[i];
  };
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    s0 += word(i) + s1;
    s1 += word(i + 4) + s0;
  }
}

WalFrames scanWal(const fs::path& wal) {
  constexpr std::size_t kHeader = 32;
  constexpr std::size_t kFrameHeader = 24;
  WalFrames out;
  std::ifstream in(wal, std::ios::binary);
  unsigned char header[kHeader];
  if (!in.read(reinterpret_cast<char*>(header), kHeader)) return out;
  const std::uint32_t magic = bigEndian32(header);
  const std::uint32_t pageSize = bigEndian32(header + 8);
  // SQLite starts over any WAL whose header is not valid: nothing of it applies.
  if ((magic & ~1u) != 0x377f0682u || pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
    return out;
  const bool bigEndian = (magic & 1u) != 0;
  std::uint32_t s0 = 0;
  std::uint32_t s1 = 0;
  walChecksum(header, 24, bigEndian, s0, s1);
  if (s0 != bigEndian32(header + 24) || s1 != bigEndian32(header + 28)) return out;

  std::vector<unsigned char> frame(kFrameHeader + pageSize);
  bool intact = true;
  std::uint32_t sameGeneration = 0;
  std::uint32_t lostCommits = 0;
  std::uint32_t lastLostCommit = 0;
  for (std::uint32_t n = 1;; ++n) {
    in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    // Frames with other salts are left over from before the WAL last started over.
    if (got < 16 || std::memcmp(frame.data() + 8, header + 16, 8) != 0) break;
    sameGeneration = n;
    const bool complete = got == frame.size();
    const bool commit = complete && bigEndian32(frame.data() + 4) != 0;
    if (intact && complete && bigEndian32(frame.data()) != 0) {
      walChecksum(frame.data(), 8, bigEndian, s0, s1);
      walChecksum(frame.data() + kFrameHeader, pageSize, bigEndian, s0, s1);
      intact = s0 == bigEndian32(frame.data() + 16) && s1 == bigEndian32(frame.data() + 20);
    } else {
      intact = false;
    }
    if (intact && commit) out.committed = n;
    if (!intact && commit) {
      ++lostCommits;
      lastLostCommit = n;
    }
    if (!complete) break;
  }
  out.cutOff = sameGeneration - out.committed;
  out.finishedWriteLost = lostCommits > 1 || (lostCommits == 1 && lastLostCommit != sameGeneration);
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

// What a store that is not open for writing does with a write.
enum class Later {
  Retry,  // open the file for writing again, and catch up then
  Never,  // nothing: the file is left as it is (a newer game's, or not all read)
};

class FilePrefs final : public Prefs {
 public:
  // A store open for writing.
  static std::unique_ptr<Prefs> writing(const fs::path& file, Log& log, Opened opened,
                                        std::initializer_list<PrefsNotice> notices = {}) {
    return std::unique_ptr<Prefs>(new FilePrefs(file, log, std::move(opened), notices));
  }
  // A store that cannot write now, holding what could be read; its open has been
  // reported already.
  static std::unique_ptr<Prefs> notWriting(const fs::path& file, Log& log, std::vector<Row> rows, Later later,
                                           std::initializer_list<PrefsNotice> notices) {
    auto prefs = std::unique_ptr<FilePrefs>(new FilePrefs(file, log, Opened{.rows = std::move(rows)}, notices));
    prefs->later_ = later;
    prefs->reported_.push_back(kNotOpen);
    return prefs;
  }

  std::int32_t getInt(std::string_view key) const override { return cache_->getInt(key); }
  float getFloat(std::string_view key) const override { return cache_->getFloat(key); }
  bool hasKey(std::string_view key) const override { return cache_->hasKey(key); }
  void setLog(Log& log) override { log_ = &log; }
  void beginFrame() override {
    writesSinceLookup_ = kWritesPerLookup;
    if (checkpointer_) checkpointer_->writerIdle();
  }
  std::vector<Entry> entries() const override { return cache_->entries(); }

  void setInt(std::string_view key, std::int32_t value) override {
    cache_->setInt(key, value);
    save(key, {false, value, 0.0f});
  }
  void setFloat(std::string_view key, float value) override {
    cache_->setFloat(key, value);
    save(key, {true, 0, value});
  }

  std::vector<PrefsNotice> takeNotices() override { return notices_.take(); }

 private:
  // Not an SQLite code: the file is not open for writing.
  static constexpr int kNotOpen = -1;

  FilePrefs(const fs::path& file, Log& log, Opened opened, std::initializer_list<PrefsNotice> notices)
      : path_(file),
        name_(file.string()),
        log_(&log),
        db_(std::move(opened.db)),
        upsert_(std::move(opened.upsert)),
        identity_(identify(name_)) {
    if (db_) checkpointer_ = WalCheckpointer::start(db_.get(), path_);
    for (const Row& row : opened.rows) {
      if (row.value.isFloat)
        cache_->setFloat(row.key, row.value.f);
      else
        cache_->setInt(row.key, row.value.i);
    }
    for (PrefsNotice n : notices) notices_.raise(n);
  }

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
  // there is gone once the game exits. Looking costs a system call, a tenth of a write:
  // the file is looked up at the first write of each frame and at least every
  // kWritesPerLookup writes. Nothing more is lost by noticing a few writes late: once
  // the file is gone every change is kept in memory only, as those writes were.
  static constexpr int kWritesPerLookup = 32;
  bool stillInPlace() {
    if (writesSinceLookup_ >= kWritesPerLookup) {
      inPlace_ = identity_ && identify(name_) == identity_;
      writesSinceLookup_ = 0;
    }
    ++writesSinceLookup_;
    return inPlace_;
  }

  // Opens the file for writing once the folder or the disk allows it again. Only the
  // file that was read, or a fresh one where there was none, is written to.
  bool reopen() {
    auto result = openForWriting(path_);
    auto* opened = std::get_if<Opened>(&result);
    if (opened == nullptr || opened->format != kFormat) return false;
    if (identity_ ? identify(name_) != identity_ : !opened->rows.empty()) {
      later_ = Later::Never;
      log_->error("prefs: " + name_ + " was replaced while it could not be written; leaving it as it is");
      return false;
    }
    db_ = std::move(opened->db);
    upsert_ = std::move(opened->upsert);
    identity_ = identify(name_);
    writesSinceLookup_ = kWritesPerLookup;
    checkpointer_ = WalCheckpointer::start(db_.get(), path_);
    log_->info("prefs: " + name_ + " can be written again; saving the changes kept in memory");
    return true;
  }

  int attempt(std::string_view key, const Value& v) {
    if (!db_ && !reopen()) return kNotOpen;
    return stillInPlace() ? write(key, v) : SQLITE_READONLY_DBMOVED;
  }

  void save(std::string_view key, const Value& v) {
    if (!db_ && later_ == Later::Never) return;
    if (int rc = attempt(key, v); rc != SQLITE_OK) {
      failed(rc);
      unsaved_.insert_or_assign(std::string(key), v);
      return;
    }
    if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
    // The disk works again: catch up on what it refused earlier.
    if (!unsaved_.empty()) saveUnsaved();
    if (unsaved_.empty()) notices_.withdraw(PrefsNotice::CannotSave);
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
    notices_.raise(PrefsNotice::CannotSave);
    if (std::find(reported_.begin(), reported_.end(), rc) == reported_.end()) {
      reported_.push_back(rc);
      const std::string why = rc == SQLITE_READONLY_DBMOVED ? "the file was deleted or replaced"
                              : rc == kNotOpen              ? "it cannot be opened for writing"
                                                            : describe(db_.get(), rc);
      log_->error("prefs: cannot save to " + name_ + " (" + why +
                  "); keeping changes in memory, later writes retry them");
    }
    // Some failures end the transaction, some leave it open; either way start clean.
    if (db_ && sqlite3_get_autocommit(db_.get()) == 0) exec(db_.get(), "ROLLBACK");
  }

  fs::path path_;
  std::string name_;
  Log* log_;
  std::unique_ptr<Prefs> cache_ = Prefs::inMemory();
  Db db_;
  Stmt upsert_;  // declared after db_, so finalized before the database closes
  // After db_ too, so stopped while the database is still open.
  std::unique_ptr<WalCheckpointer> checkpointer_;
  std::map<std::string, Value, std::less<>> unsaved_;
  std::vector<int> reported_;
  Identity identity_;
  int writesSinceLookup_ = kWritesPerLookup;  // the first write looks
  bool inPlace_ = false;
  Later later_ = Later::Retry;
  PrefsNoticeBoard notices_;
};

void logNotes(Log& log, const Opened& opened) {
  for (const auto& note : opened.notes) log.warning(note);
}

// A store on a file that is open for writing (or of a newer game: read, never written).
std::unique_ptr<Prefs> use(const fs::path& file, Log& log, Opened opened) {
  logNotes(log, opened);
  if (opened.format <= kFormat) return FilePrefs::writing(file, log, std::move(opened));
  log.warning("prefs: " + file.string() + " has format version " + std::to_string(opened.format) +
              ", newer than this game's " + std::to_string(kFormat) +
              "; reading what this version understands, and keeping changes in memory so as not to write over it");
  return FilePrefs::notWriting(file, log, std::move(opened.rows), Later::Never, {PrefsNotice::Newer});
}

// The file could not be opened for writing for a reason other than damage (the folder
// or the disk refuses): read it without writing, and write later when it can be.
std::unique_ptr<Prefs> readOnly(const fs::path& file, Log& log, const Problem& refused, const WalFrames& wal) {
  const std::string name = file.string();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) {
    log.error("prefs: cannot use " + name + " (" + refused.what +
              "); keeping preferences in memory, later writes retry saving them");
    return FilePrefs::notWriting(file, log, {}, Later::Retry, {PrefsNotice::CannotSave});
  }
  auto result = openStore(file, Access::ReadOnly);
  Access used = Access::ReadOnly;
  if (auto* p = std::get_if<Problem>(&result); p != nullptr && !p->damaged) {
    result = openStore(file, Access::Immutable);
    used = Access::Immutable;
  }
  auto* opened = std::get_if<Opened>(&result);
  if (opened == nullptr) {
    log.error("prefs: cannot use " + name + " (" + refused.what + ") nor read it (" + std::get<Problem>(result).what +
              "); leaving it as it is and keeping preferences in memory only");
    return FilePrefs::notWriting(file, log, {}, Later::Never, {PrefsNotice::CannotSave});
  }
  if (opened->format > kFormat) return use(file, log, std::move(*opened));
  logNotes(log, *opened);
  // An immutable read does not see the WAL: writing later would bury what is in it.
  const bool walUnread = used == Access::Immutable && wal.committed > 0;
  log.error("prefs: cannot write to " + name + " (" + refused.what + "); reading it as it is" +
            (walUnread ? " without the changes in its -wal, which cannot be read so; keeping changes in memory only"
                       : ", and keeping changes in memory; later writes retry saving them"));
  return FilePrefs::notWriting(file, log, std::move(opened->rows), walUnread ? Later::Never : Later::Retry,
                               {PrefsNotice::CannotSave});
}

std::unique_ptr<Prefs> openOrRecover(const fs::path& file, Log& log) {
  const std::string name = file.string();
  if (file.empty()) {
    log.error("prefs: no file given; keeping preferences in memory only");
    return FilePrefs::notWriting(file, log, {}, Later::Never, {PrefsNotice::CannotSave});
  }

  const WalFrames wal = scanWal(withSuffix(file, "-wal"));
  if (wal.finishedWriteLost)
    log.error("prefs: " + name + "-wal is damaged: " + std::to_string(wal.cutOff) +
              " frame(s) at its end are not applied, and the finished writes among them are lost");
  else if (wal.cutOff > 0)
    log.warning("prefs: " + name + "-wal ends in " + std::to_string(wal.cutOff) +
                " frame(s) of an unfinished write, which are not applied; that change is lost");

  auto result = openForWriting(file);
  if (auto* opened = std::get_if<Opened>(&result)) return use(file, log, std::move(*opened));
  // openStore has closed the database by now: its files are only moved once closed.
  const Problem problem = std::get<Problem>(result);
  if (!problem.damaged) return readOnly(file, log, problem, wal);

  std::string why;
  const auto aside = setAside(file, why);
  if (!aside) {
    log.error("prefs: " + name + " is damaged (" + problem.what + ") and cannot be moved aside (" + why +
              "); leaving it as it is and keeping preferences in memory only");
    return FilePrefs::notWriting(file, log, {}, Later::Never, {PrefsNotice::Damaged, PrefsNotice::CannotSave});
  }
  log.error("prefs: " + name + " is damaged (" + problem.what + "); moved it aside to " + aside->string() +
            " and starting with a fresh store");

  result = openStore(file, Access::ReadWrite);
  if (auto* opened = std::get_if<Opened>(&result))
    return FilePrefs::writing(file, log, std::move(*opened), {PrefsNotice::Damaged});
  log.error("prefs: cannot create a fresh store at " + name + " (" + std::get<Problem>(result).what +
            "); keeping preferences in memory, later writes retry saving them");
  return FilePrefs::notWriting(file, log, {}, Later::Retry, {PrefsNotice::Damaged, PrefsNotice::CannotSave});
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
