// The store when things go wrong: damaged files, unusable folders, failing writes and a
// writer killed mid-stream.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>

#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "sp-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<const LogEntry*> errors(const Log& log) {
  std::vector<const LogEntry*> out;
  for (const auto& e : log.entries())
    if (e.level == LogLevel::Error) out.push_back(&e);
  return out;
}

// Set-aside databases beside `file` (not their -wal/-shm companions).
std::vector<fs::path> setAsideCopies(const fs::path& file) {
  std::vector<fs::path> out;
  const std::string prefix = file.filename().string() + ".damaged-";
  for (const auto& e : fs::directory_iterator(file.parent_path())) {
    const std::string name = e.path().filename().string();
    auto endsWith = [&](std::string_view s) { return name.size() >= s.size() && name.ends_with(s); };
    if (name.starts_with(prefix) && !endsWith("-wal") && !endsWith("-shm") && !endsWith("-journal"))
      out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void sql(const fs::path& file, const char* text) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, text, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

// A store big enough to span many pages, closed so that everything is in the main file.
void makeStore(const fs::path& file) {
  Log log;
  auto prefs = Prefs::openFile(file, log);
  for (int i = 0; i < 600; ++i)
    prefs->setInt("settings.controls.binding." + std::to_string(i) + std::string(40, 'k'), i);
  prefs.reset();
  ASSERT_FALSE(fs::exists(file.string() + "-wal"));
}

std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng() & 0xff);
  return out;
}

// Writes rows as a crashed game would leave them: in the WAL, not yet in the main file.
void leaveWal(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
  EXPECT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('late', 'int', 1)", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
  ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
}

void overwriteMiddlePage(const fs::path& file) {
  std::string bytes = readBytes(file);
  const std::size_t pages = bytes.size() / 4096;
  ASSERT_GE(pages, 8u);
  bytes.replace(pages / 2 * 4096, 4096, randomBytes(4096, 11));
  writeBytes(file, bytes);
}

TEST(PrefsDamagedFile, IsSetAsideAndReplacedByAFreshStore) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool damaged;
    const char* problem;  // part of the log line that says what was wrong
  };
  const Case cases[] = {
      {"garbage bytes", [](const fs::path& f) { writeBytes(f, randomBytes(4096, 7)); }, true, "not a database"},
      {"truncated to half",
       [](const fs::path& f) {
         makeStore(f);
         fs::resize_file(f, fs::file_size(f) / 2);
       },
       true, "malformed"},
      {"a page overwritten in the middle",
       [](const fs::path& f) {
         makeStore(f);
         overwriteMiddlePage(f);
       },
       true, "integrity check"},
      {"a page overwritten, with a WAL left by a crash",
       [](const fs::path& f) {
         makeStore(f);
         leaveWal(f);
         overwriteMiddlePage(f);
       },
       true, "integrity check"},
      {"someone else's database",
       [](const fs::path& f) {
         sql(f, "CREATE TABLE players(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO players VALUES(1, 'p');");
       },
       true, "tables of something else"},
      {"a row of unknown type",
       [](const fs::path& f) {
         makeStore(f);
         sql(f, "INSERT INTO prefs VALUES('skin', 'blob', x'00ff')");
       },
       true, "unknown type"},
      {"an int that is not 32-bit",
       [](const fs::path& f) {
         makeStore(f);
         sql(f, "INSERT INTO prefs VALUES('big', 'int', 4294967296)");
       },
       true, "unknown type"},
      {"a float beyond the float range",
       [](const fs::path& f) {
         makeStore(f);
         sql(f, "INSERT INTO prefs VALUES('huge', 'float', 1e300)");
       },
       true, "unknown type"},
      {"a format version from the future",
       [](const fs::path& f) {
         makeStore(f);
         sql(f, "PRAGMA user_version = 2");
       },
       true, "version 2"},
      {"our version without our table",
       [](const fs::path& f) { sql(f, "CREATE TABLE other(x); PRAGMA user_version = 1;"); }, true,
       "table cannot be read"},
      {"zero length", [](const fs::path& f) { writeBytes(f, ""); }, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    c.make(file);
    const std::string original = readBytes(file);
    const fs::path wal = file.string() + "-wal";
    const std::optional<std::string> originalWal = fs::exists(wal) ? std::optional(readBytes(wal)) : std::nullopt;

    Log log;
    auto prefs = Prefs::openFile(file, log);
    ASSERT_NE(prefs, nullptr);
    const auto copies = setAsideCopies(file);
    if (c.damaged) {
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(readBytes(copies[0]), original);
      if (originalWal) {
        EXPECT_EQ(readBytes(copies[0].string() + "-wal"), *originalWal);
      }
      const auto errs = errors(log);
      ASSERT_EQ(errs.size(), 1u);
      EXPECT_NE(errs[0]->text.find(file.string()), std::string::npos) << errs[0]->text;
      EXPECT_NE(errs[0]->text.find(copies[0].string()), std::string::npos) << errs[0]->text;
      EXPECT_NE(errs[0]->text.find(c.problem), std::string::npos) << errs[0]->text;
    } else {
      EXPECT_TRUE(copies.empty());
      EXPECT_TRUE(errors(log).empty());
    }

    EXPECT_TRUE(prefs->entries().empty());
    prefs->setInt("after", 42);
    prefs.reset();
    Log again;
    EXPECT_EQ(Prefs::openFile(file, again)->getInt("after"), 42);
    EXPECT_TRUE(again.entries().empty());
    EXPECT_EQ(setAsideCopies(file).size(), copies.size());
  }
}

std::string utcStamp(std::chrono::system_clock::time_point t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

// Earlier copies, including any that the current clock second would name, are kept.
TEST(PrefsDamagedFile, NeverOverwritesAnEarlierCopy) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  std::vector<std::pair<fs::path, std::string>> earlier;
  const auto now = std::chrono::system_clock::now();
  for (int s = 0; s < 3; ++s) {
    fs::path p = file.string() + ".damaged-" + utcStamp(now + std::chrono::seconds(s));
    earlier.emplace_back(p, "earlier " + std::to_string(s));
    writeBytes(p, earlier.back().second);
  }
  for (int round = 0; round < 2; ++round) {
    writeBytes(file, randomBytes(4096, 100 + static_cast<unsigned>(round)));
    Log log;
    Prefs::openFile(file, log)->setInt("x", round);
    EXPECT_EQ(errors(log).size(), 1u);
  }
  for (const auto& [path, bytes] : earlier) EXPECT_EQ(readBytes(path), bytes);
  const auto copies = setAsideCopies(file);
  EXPECT_EQ(copies.size(), earlier.size() + 2);
  std::vector<std::string> contents;
  for (const auto& p : copies) contents.push_back(readBytes(p));
  for (unsigned round = 0; round < 2; ++round)
    EXPECT_EQ(std::count(contents.begin(), contents.end(), randomBytes(4096, 100 + round)), 1);
}

TEST(PrefsUnusableLocation, FallsBackToMemory) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> prepare;  // returns the store's path
    bool needsPermissions;                                 // root ignores them
  };
  const Case cases[] = {
      {"parent is a file",
       [](const fs::path& dir) {
         writeBytes(dir / "file", "x");
         return dir / "file" / "prefs.db";
       },
       false},
      {"path is a folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "prefs.db");
         return dir / "prefs.db";
       },
       false},
      {"read-only folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "ro");
         fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return dir / "ro" / "prefs.db";
       },
       true},
      {"read-only parent of a missing folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "ro");
         fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return dir / "ro" / "sub" / "prefs.db";
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsPermissions && geteuid() == 0) continue;
    TempDir dir;
    const fs::path file = c.prepare(dir.path());
    Log log;
    auto prefs = Prefs::openFile(file, log);
    ASSERT_NE(prefs, nullptr);
    const auto errs = errors(log);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0]->text.find("memory"), std::string::npos) << errs[0]->text;
    prefs->setFloat("sensitivity", 1.25f);
    EXPECT_EQ(prefs->getFloat("sensitivity"), 1.25f);
    EXPECT_FALSE(fs::is_regular_file(file));
  }
}

std::size_t saveErrors(const Log& log) {
  std::size_t n = 0;
  for (const auto* e : errors(log))
    if (e->text.find("cannot save") != std::string::npos) ++n;
  return n;
}

TEST(PrefsWriteFailure, RemovedFileKeepsValuesInMemoryAndLogsOnce) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  Log log;
  auto prefs = Prefs::openFile(file, log);
  prefs->setInt("before", 1);
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  for (int i = 0; i < 200; ++i) prefs->setInt("k" + std::to_string(i % 20), i);
  prefs->setFloat("before", 2.5f);
  EXPECT_EQ(saveErrors(log), 1u);
  ASSERT_EQ(errors(log).size(), 1u);
  EXPECT_NE(errors(log)[0]->text.find(file.string()), std::string::npos);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(prefs->getInt("k" + std::to_string(k)), 180 + k);
  EXPECT_EQ(prefs->getFloat("before"), 2.5f);
  EXPECT_EQ(prefs->entries().size(), 21u);
}

// Runs `body` in a child process and returns its exit code (-1: it did not exit).
int inChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file size limit stands in for a full disk: writes fail while it holds, and once it
// is lifted the next write also saves what was refused.
TEST(PrefsWriteFailure, FullDiskKeepsValuesAndCatchesUpLater) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  const int code = inChild([&] {
    Log log;
    auto prefs = Prefs::openFile(file, log);
    if (!log.entries().empty()) return 10;
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit unlimited = limit;
    limit.rlim_cur = 64 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
    for (int i = 0; i < 100; ++i) prefs->setInt("k" + std::to_string(i), i * 7);
    if (saveErrors(log) != 1) return 12;
    for (int i = 0; i < 100; ++i)
      if (prefs->getInt("k" + std::to_string(i)) != i * 7) return 13;
    if (setrlimit(RLIMIT_FSIZE, &unlimited) != 0) return 14;
    prefs->setFloat("after", 0.75f);
    if (saveErrors(log) != 1) return 15;
    return 0;
  });
  ASSERT_EQ(code, 0);
  Log log;
  auto prefs = Prefs::openFile(file, log);
  EXPECT_TRUE(errors(log).empty());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(prefs->getInt("k" + std::to_string(i)), i * 7) << i;
  EXPECT_EQ(prefs->getFloat("after"), 0.75f);
}

struct ChildProcess {
  pid_t pid = -1;
  int fd = -1;
  ~ChildProcess() {
    if (fd >= 0) close(fd);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

bool readValue(int fd, std::int32_t& out) {
  char* p = reinterpret_cast<char*>(&out);
  std::size_t got = 0;
  while (got < sizeof out) {
    const ssize_t n = read(fd, p + got, sizeof out - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

constexpr int kKeys = 50;

// Writes first, first+1, ... to "K<value % 50>", acknowledging each value on `fd` once
// the setter has returned. Only ends by being killed.
[[noreturn]] void writeForever(const fs::path& file, std::int32_t first, int fd) {
  Log log;
  auto prefs = Prefs::openFile(file, log);
  if (!log.entries().empty()) _exit(2);
  for (std::int32_t i = first; i < first + 10'000'000; ++i) {
    prefs->setInt("K" + std::to_string(i % kKeys), i);
    if (!log.entries().empty()) _exit(3);
    if (write(fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
  }
  _exit(5);
}

TEST(PrefsCrash, KilledWriterLeavesOnlyWrittenValuesAndEveryAcknowledgedOne) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  std::mt19937 rng(0x5eed);
  std::vector<std::int32_t> acked(kKeys, -1);  // per key, the last value acknowledged
  std::int32_t next = 0;
  for (int run = 0; run < 30; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::int32_t first = next;
    ChildProcess child;
    child.pid = fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
      close(fds[0]);
      writeForever(file, first, fds[1]);
    }
    close(fds[1]);
    child.fd = fds[0];

    // Kill after a seeded number of acknowledgements (0: while it is still opening).
    const int killAfter = std::uniform_int_distribution<int>(0, 400)(rng);
    std::int32_t lastAck = first - 1;
    auto take = [&](std::int32_t v) {
      ASSERT_EQ(v, lastAck + 1);
      lastAck = v;
      acked[static_cast<std::size_t>(v % kKeys)] = v;
    };
    std::int32_t v = 0;
    for (int seen = 0; seen < killAfter && readValue(child.fd, v); ++seen) take(v);
    ASSERT_EQ(kill(child.pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    child.pid = -1;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended by itself: " << status;
    // What is still in the pipe was sent after its write had returned, too.
    while (readValue(child.fd, v)) take(v);

    Log log;
    auto prefs = Prefs::openFile(file, log);
    ASSERT_TRUE(log.entries().empty()) << log.entries()[0].text;
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "K" + std::to_string(k);
      const std::int32_t got = prefs->getInt(key);
      if (acked[static_cast<std::size_t>(k)] >= 0) {
        ASSERT_TRUE(prefs->hasKey(key)) << key;
        EXPECT_GE(got, acked[static_cast<std::size_t>(k)]) << key;
      }
      if (prefs->hasKey(key)) {
        EXPECT_EQ(got % kKeys, k) << key;
        // At most the one write in flight when the kill came.
        EXPECT_LE(got, lastAck + 1) << key;
      }
    }
    EXPECT_LE(prefs->entries().size(), static_cast<std::size_t>(kKeys));
    // The next writer starts past anything this one may have written unacknowledged.
    next = lastAck + 2;
  }
}

}  // namespace
}  // namespace sp
