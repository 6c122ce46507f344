// The store when things go wrong: damaged files, unusable folders, failing writes and a
// writer killed mid-stream.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
#include "tests/prefs/killed_writer.h"
#include "tests/prefs/pipe_values.h"
#include "tests/prefs/temp_dir.h"

namespace sp {
namespace {

namespace fs = std::filesystem;

using testing_prefs::ChildProcess;
using testing_prefs::onlyACutOffWrite;
using testing_prefs::readValue;
using testing_prefs::TempDir;

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes have left its buffer
  // before the store opens the file.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The pointers lead into the log's own entries, so use them before the log gets more lines or goes
// away.
std::vector<const LogEntry*> errors(const Log& log) {
  std::vector<const LogEntry*> out;
  for (const auto& e : log.entries())
    if (e.level == LogLevel::Error) out.push_back(&e);
  return out;
}

// Set-aside databases beside `file` (not their -wal/-shm companions).
std::vector<fs::path> setAsideCopies(const fs::path& file) {
  std::vector<fs::path> out;
  // For prefs.db the copies begin with "prefs.db.damaged-"; what follows is a time stamp.
  const std::string prefix = file.filename().string() + ".damaged-";
  for (const auto& e : fs::directory_iterator(file.parent_path())) {
    const std::string name = e.path().filename().string();
    auto endsWith = [&](std::string_view s) { return name.size() >= s.size() && name.ends_with(s); };
    if (name.starts_with(prefix) && !endsWith("-wal") && !endsWith("-shm") && !endsWith("-journal"))
      out.push_back(e.path());
  }
  // A directory is listed in no particular order, so sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// Changes a database behind the store's back, on a connection of its own. Closing the last
// connection moves a WAL into the main file, so the change is there when the store opens it. Call
// it only while no Prefs has the file open.
void sql(const fs::path& file, const char* text) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, text, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  // sqlite3_free accepts null, which is what `message` stays when the statement succeeds.
  sqlite3_free(message);
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

// A store big enough to span many pages, closed so that everything is in the main file.
void makeStore(const fs::path& file) {
  Log log;
  auto prefs = Prefs::openFile(file, log);
  // Keys of 67 to 69 characters come to about 41,000 bytes over 600 rows, which is more than the 8
  // pages overwriteMiddlePage asks for.
  for (int i = 0; i < 600; ++i)
    prefs->setInt("settings.controls.binding." + std::to_string(i) + std::string(40, 'k'), i);
  // Closes the store. The check below matters because pages left in a WAL would be read in place
  // of those a case damages in the main file.
  prefs.reset();
  ASSERT_FALSE(fs::exists(file.string() + "-wal"));
}

// The same seed gives the same bytes, so a test can make them again later to recognise a file's
// content.
std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng() & 0xff);
  return out;
}

// Writes a row as a crashed game would leave it: in the WAL, not yet in the main file.
void leaveWal(const fs::path& file, const std::string& key = "late") {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Closing the last connection would normally copy the WAL into the main file and delete it. With
  // this setting the row stays in the -wal file, as after a crash. The file must already be in WAL
  // mode, which SQLite remembers in the file itself.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
  // The key goes into the SQL as it is, so it must not hold a quote.
  const std::string insert = "INSERT INTO prefs VALUES('" + key + "', 'int', 1)";
  EXPECT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
  ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
}

// A small saved game, closed so that everything is in the main file.
void makeSavedGame(const fs::path& file) {
  Log log;
  // Declared after the log and so destroyed first: the store closes on return while its log still
  // exists.
  auto prefs = Prefs::openFile(file, log);
  prefs->setInt("PlayerCoins", 350);
  prefs->setInt("SavedLevel", 4);
  prefs->setFloat("Volume", 0.5f);
}

void expectSavedGame(const Prefs& prefs) {
  EXPECT_EQ(prefs.getInt("PlayerCoins"), 350);
  EXPECT_EQ(prefs.getInt("SavedLevel"), 4);
  // 0.5 has an exact binary form, so comparing for equality is sound.
  EXPECT_EQ(prefs.getFloat("Volume"), 0.5f);
}

std::vector<const LogEntry*> warnings(const Log& log) {
  std::vector<const LogEntry*> out;
  for (const auto& e : log.entries())
    if (e.level == LogLevel::Warning) out.push_back(&e);
  return out;
}

std::int64_t countRows(const fs::path& file, const char* where) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const std::string query = std::string("SELECT count(*) FROM prefs WHERE ") + where;
  sqlite3_stmt* stmt = nullptr;
  // Stays -1 when the query fails, so a failure cannot pass for a count of zero.
  std::int64_t n = -1;
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    n = sqlite3_column_int64(stmt, 0);
  // The statement has to go first: sqlite3_close refuses a connection that still has one.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return n;
}

// Damages the content but not the structure at the start: the file keeps its size and its header,
// so SQLite still takes it for a database and only a look at the pages can find the harm.
void overwriteMiddlePage(const fs::path& file) {
  std::string bytes = readBytes(file);
  const std::size_t pages = bytes.size() / 4096;
  ASSERT_GE(pages, 8u);
  // The division comes first and rounds down to a page boundary: with 21 pages it replaces the one
  // at index 10, from byte 40960. With at least 8 pages the index is 4 or more, so the first page,
  // which holds the header, is untouched.
  bytes.replace(pages / 2 * 4096, 4096, randomBytes(4096, 11));
  writeBytes(file, bytes);
}

TEST(PrefsDamagedFile, IsSetAsideAndReplacedByAFreshStore) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    // When true, the file must be set aside with one error and one notice. An empty file is not
    // damage: it simply becomes a new store.
    bool damaged;
    const char* problem;  // part of the log line that says what was wrong
  };
  const Case cases[] = {
      {"garbage bytes", [](const fs::path& f) { writeBytes(f, randomBytes(4096, 7)); }, true, "not a database"},
      {"truncated to half",
       [](const fs::path& f) {
         makeStore(f);
         // The header still gives the old page count, so the file is shorter than it claims.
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
         // Has to come before the overwrite, because it opens the file with SQLite and inserts a
         // row. The row's page lies in the WAL and the damage in the main file, and both files
         // must be kept.
         leaveWal(f);
         overwriteMiddlePage(f);
       },
       true, "integrity check"},
      {"someone else's database",
       [](const fs::path& f) {
         sql(f, "CREATE TABLE players(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO players VALUES(1, 'p');");
       },
       true, "tables of something else"},
      {"the header overwritten, the rows intact",
       [](const fs::path& f) {
         makeStore(f);
         std::string bytes = readBytes(f);
         // An SQLite file is recognised by its first 16 bytes, so without them even intact rows
         // cannot be reached through SQLite.
         bytes.replace(0, 16, std::string(16, 'x'));
         writeBytes(f, bytes);
       },
       true, "not a database"},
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
    // Taken after the damage and before the store opens, as the content that the copy must match
    // byte for byte.
    const std::string original = readBytes(file);
    const fs::path wal = file.string() + "-wal";
    // No value means there was no WAL, which is different from one with no bytes.
    const std::optional<std::string> originalWal = fs::exists(wal) ? std::optional(readBytes(wal)) : std::nullopt;

    Log log;
    auto prefs = Prefs::openFile(file, log);
    ASSERT_NE(prefs, nullptr);
    const auto copies = setAsideCopies(file);
    if (c.damaged) {
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(readBytes(copies[0]), original);
      if (originalWal) {
        // The WAL has to move with its database under the matching name: it may hold rows that the
        // main file lacks, and SQLite finds it by that name.
        EXPECT_EQ(readBytes(copies[0].string() + "-wal"), *originalWal);
      }
      const auto errs = errors(log);
      ASSERT_EQ(errs.size(), 1u);
      EXPECT_NE(errs[0]->text.find(file.string()), std::string::npos) << errs[0]->text;
      EXPECT_NE(errs[0]->text.find(copies[0].string()), std::string::npos) << errs[0]->text;
      EXPECT_NE(errs[0]->text.find(c.problem), std::string::npos) << errs[0]->text;
      // Taking the notices also empties the list, which the second call below relies on.
      EXPECT_EQ(prefs->takeNotices(), std::vector{PrefsNotice::Damaged});
    } else {
      EXPECT_TRUE(copies.empty());
      EXPECT_TRUE(errors(log).empty());
    }
    EXPECT_TRUE(prefs->takeNotices().empty()) << "told once";

    // Nothing is salvaged from a damaged file: even with all its rows intact, the new store starts
    // empty.
    EXPECT_TRUE(prefs->entries().empty());
    prefs->setInt("after", 42);
    prefs.reset();
    Log again;
    // The replacement must be an ordinary store on disk: it keeps the value, opens without a log
    // line and is not set aside in its turn. The temporary Prefs closes at the end of the
    // statement, before the file is opened again below.
    EXPECT_EQ(Prefs::openFile(file, again)->getInt("after"), 42);
    EXPECT_TRUE(again.entries().empty());
    EXPECT_EQ(setAsideCopies(file).size(), copies.size());
    EXPECT_TRUE(Prefs::openFile(file, again)->takeNotices().empty());
  }
}

// Gives the stamp in the form the copies use: eight digits of date, T, six digits of time, Z. It
// must stay in step with the store's naming, or the test below would no longer cause a clash of
// names.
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
  // Takes the names of this second and the next two, so the store's first choice is still in use
  // if the clock ticks over while the test runs.
  for (int s = 0; s < 3; ++s) {
    fs::path p = file.string() + ".damaged-" + utcStamp(now + std::chrono::seconds(s));
    earlier.emplace_back(p, "earlier " + std::to_string(s));
    writeBytes(p, earlier.back().second);
  }
  for (int round = 0; round < 2; ++round) {
    writeBytes(file, randomBytes(4096, 100 + static_cast<unsigned>(round)));
    Log log;
    // Opens, writes and closes in one statement. The first round leaves a good store, which the
    // second round's garbage then replaces.
    Prefs::openFile(file, log)->setInt("x", round);
    EXPECT_EQ(errors(log).size(), 1u);
  }
  for (const auto& [path, bytes] : earlier) EXPECT_EQ(readBytes(path), bytes);
  const auto copies = setAsideCopies(file);
  // Three earlier copies and one for each round make five.
  EXPECT_EQ(copies.size(), earlier.size() + 2);
  std::vector<std::string> contents;
  contents.reserve(copies.size());
  for (const auto& p : copies) contents.push_back(readBytes(p));
  // Making the garbage again from seeds 100 and 101 shows that each round's file was kept once,
  // and that the second did not replace the first.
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
         // Read and execute without write: the folder can be entered and listed, but nothing can
         // be created in it.
         fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return dir / "ro" / "prefs.db";
       },
       true},
      {"read-only parent of a missing folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "ro");
         fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         // Here the folder for the store is missing too, and its parent does not let it be
         // created.
         return dir / "ro" / "sub" / "prefs.db";
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For root the folder would be writable and the store would open normally, so the case would
    // prove nothing.
    if (c.needsPermissions && geteuid() == 0) continue;
    TempDir dir;
    const fs::path file = c.prepare(dir.path());
    Log log;
    auto prefs = Prefs::openFile(file, log);
    ASSERT_NE(prefs, nullptr);
    const auto errs = errors(log);
    // One error covers the whole fallback and has to tell that values are kept in memory.
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0]->text.find("memory"), std::string::npos) << errs[0]->text;
    prefs->setFloat("sensitivity", 1.25f);
    EXPECT_EQ(prefs->getFloat("sensitivity"), 1.25f);
    // Also holds where the path is a folder: it must not have been turned into a file.
    EXPECT_FALSE(fs::is_regular_file(file));
  }
}

// Runs `body` in a child process and returns its exit code (-1: it did not exit).
int inChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  // Leaves without running the test program's exit handlers a second time. The body's own locals
  // are gone by then, so a store opened in it has been closed.
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal has no exit code and gives -1, so a crash cannot pass for 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One row that this game would never write costs that row only.
TEST(PrefsBadRows, AreSkippedAndLoggedWhileEveryGoodRowIsKept) {
  struct Case {
    const char* name;
    const char* insert;
    std::string key;
    const char* logged;
    // False for the key that is a blob: x'4b' holds the byte of "K" but is not equal to the text
    // 'K'. Writing "K" therefore adds a second row and leaves the bad one in place.
    bool replacedByWrite = true;  // writing the key replaces the row
  };
  // Each insert breaks one rule. 4294967296 is 2 to the power 32, while an int ends at 2147483647;
  // 1e300 is far above the largest float, about 3.4e38. In the last, the newline must be logged as
  // \x0a so that one row cannot make two log lines.
  const Case cases[] = {
      {"a type this game does not know", "INSERT INTO prefs VALUES('skin', 'blob', x'00ff')", "skin",
       "type 'blob' with a blob value"},
      {"an int beyond 32 bits", "INSERT INTO prefs VALUES('big', 'int', 4294967296)", "big", "beyond 32 bits"},
      {"a float beyond the float range", "INSERT INTO prefs VALUES('huge', 'float', 1e300)", "huge",
       "beyond the float range"},
      {"an int stored as a text", "INSERT INTO prefs VALUES('PlayerGrenades', 'int', '10')", "PlayerGrenades",
       "type 'int' with a text value"},
      {"a key that is not a text", "INSERT INTO prefs VALUES(x'4b', 'int', 1)", "K", "key is not a text", false},
      {"a key the log must not print as it is", "INSERT INTO prefs VALUES('bad' || char(10) || 'key', 'int', 1.5)",
       "bad\nkey", "key 'bad\\x0akey'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    makeSavedGame(file);
    sql(file, c.insert);

    Log log;
    auto prefs = Prefs::openFile(file, log);
    expectSavedGame(*prefs);
    EXPECT_FALSE(prefs->hasKey(c.key));
    EXPECT_TRUE(errors(log).empty());
    const auto warns = warnings(log);
    ASSERT_EQ(warns.size(), 1u);
    EXPECT_NE(warns[0]->text.find(c.logged), std::string::npos) << warns[0]->text;
    // A bad row is not a damaged file: nothing is set aside and the player is told nothing.
    EXPECT_TRUE(setAsideCopies(file).empty());
    EXPECT_TRUE(prefs->takeNotices().empty());

    prefs->setInt(c.key, 7);
    prefs.reset();
    Log again;
    prefs = Prefs::openFile(file, again);
    // Once replaced, the row is valid and the log is silent. The blob key is still there and must
    // be warned about again.
    EXPECT_EQ(again.entries().empty(), c.replacedByWrite);
    EXPECT_EQ(prefs->getInt(c.key), 7);
    expectSavedGame(*prefs);
  }
}

TEST(PrefsBadRows, ManyTakeAFewLogLinesAndStayInTheFile) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  makeSavedGame(file);
  // Adds skin1 to skin1000 in one statement, each with a type the store skips.
  sql(file,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
      "INSERT INTO prefs SELECT 'skin' || i, 'blob', x'00' FROM n");
  Log log;
  auto prefs = Prefs::openFile(file, log);
  expectSavedGame(*prefs);
  EXPECT_EQ(prefs->entries().size(), 3u);
  // The first 5 rows may have a line each and one more line sums up the other 995.
  EXPECT_LE(log.entries().size(), 6u);
  EXPECT_TRUE(log.contains("skipped 995 more", LogLevel::Warning));
  prefs->setInt("PlayerCoins", 400);
  prefs.reset();
  // Skipped rows are left in the file, even after the store has written to it and closed.
  EXPECT_EQ(countRows(file, "type = 'blob'"), 1000);
}

// A newer game's file is read as far as this game understands it and is never written:
// the newer game finds it as it left it.
TEST(PrefsNewerFormat, IsReadAsFarAsUnderstoodAndNeverWrittenOver) {
  struct Case {
    const char* name;
    const char* change;
    bool rowsRead;
    const char* logged;
  };
  // Both versions are above 1, the one this game writes. The first file keeps the table and adds a
  // row of an unknown type, which is skipped; in the second the table has another name, so nothing
  // can be read.
  const Case cases[] = {
      {"our table and more",
       "PRAGMA user_version = 2; CREATE TABLE achievements(id TEXT PRIMARY KEY);"
       "INSERT INTO prefs VALUES('nickname', 'text', 'ace');",
       true, "type 'text'"},
      {"a table this game cannot read", "PRAGMA user_version = 7; ALTER TABLE prefs RENAME TO settings;", false,
       "cannot be read by this version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    makeSavedGame(file);
    sql(file, c.change);
    const std::string original = readBytes(file);

    // The second run repeats every check on the same file. It would find 999 coins in place of 350
    // if the first had saved its write.
    for (int run = 0; run < 2; ++run) {
      Log log;
      auto prefs = Prefs::openFile(file, log);
      if (c.rowsRead)
        expectSavedGame(*prefs);
      else
        EXPECT_TRUE(prefs->entries().empty());
      EXPECT_TRUE(errors(log).empty());
      EXPECT_TRUE(log.contains("newer than this game's", LogLevel::Warning));
      EXPECT_TRUE(log.contains(c.logged, LogLevel::Warning));
      EXPECT_EQ(prefs->takeNotices(), std::vector{PrefsNotice::Newer});
      prefs->setInt("PlayerCoins", 999);
      // The new value counts for this run only: it is held in memory.
      EXPECT_EQ(prefs->getInt("PlayerCoins"), 999);
    }
    // Compares the whole file, so a change that leaves the rows alone, such as a new version
    // number, would fail too.
    EXPECT_EQ(readBytes(file), original);
    EXPECT_TRUE(setAsideCopies(file).empty());
  }
}

// The saved game of makeSavedGame, with the writes (400 coins, a reward of 50) made
// while the file could not be written, all in the file and opened without a word.
void expectCaughtUp(const fs::path& file) {
  Log log;
  auto prefs = Prefs::openFile(file, log);
  // An empty log also means that no half-written WAL or unread bytes were left behind.
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(prefs->getInt("PlayerCoins"), 400);
  EXPECT_EQ(prefs->getInt("Reward"), 50);
  EXPECT_EQ(prefs->getInt("SavedLevel"), 4);
}

// Opening a WAL store needs a -shm file beside it. Where none can be made, the store is
// still read, and what the game writes waits in memory until the file can be written.
TEST(PrefsCannotWriteAtOpen, FullDiskStillReadsTheStoreAndCatchesUpLater) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  makeSavedGame(file);
  // The store must fit under the limit set below, so that it is the -shm file which cannot be
  // made.
  ASSERT_LT(fs::file_size(file), 16u * 1024);
  const int code = inChild([&] {
    // By default this signal ends a process that writes past its file size limit. Ignored, the
    // write fails with an error instead, as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered. The hard one stays, so the child may raise the soft limit
    // back without privileges.
    const rlimit unlimited = limit;
    limit.rlim_cur = 16 * 1024;  // room for the store, not for the 32 KiB of a -shm file
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    Log log;
    auto prefs = Prefs::openFile(file, log);
    if (prefs->getInt("PlayerCoins") != 350 || prefs->getInt("SavedLevel") != 4 || prefs->getFloat("Volume") != 0.5f)
      return 11;
    if (errors(log).size() != 1 || !log.contains("cannot write to", LogLevel::Error)) return 12;
    // This write cannot reach the file. It must be readable at once and must not add a second
    // error.
    prefs->setInt("PlayerCoins", 400);
    if (prefs->getInt("PlayerCoins") != 400 || errors(log).size() != 1) return 13;
    if (setrlimit(RLIMIT_FSIZE, &unlimited) != 0) return 14;
    // The first write after the limit is lifted carries the earlier one with it, so both the 400
    // coins and the reward reach the file.
    prefs->setInt("Reward", 50);
    if (errors(log).size() != 1 || !log.contains("can be written again", LogLevel::Info)) return 15;
    // Caught up before the player was told: nothing is left to tell.
    if (!prefs->takeNotices().empty()) return 16;
    return 0;
  });
  ASSERT_EQ(code, 0);
  expectCaughtUp(file);
}

// Must differ from every code a body returns; the one below uses 0 and 10 to 17.
constexpr int kSkip = 77;

// Runs `body` in a child whose file permissions hold, as they do not for root: root's
// child becomes an unprivileged user that owns `dir`. kSkip when that cannot be done.
int withPermissions(const fs::path& dir, const std::function<int()>& body) {
  if (geteuid() != 0) return inChild(body);
  constexpr uid_t kNobody = 65534;
  return inChild([&] {
    // Done while the child is still root, since the new user could not take over the files. lchown
    // changes a link itself and not its target.
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (lchown(e.path().c_str(), kNobody, kNobody) != 0) return kSkip;
    // The iterator gives what is inside the folder but not the folder itself.
    if (lchown(dir.c_str(), kNobody, kNobody) != 0) return kSkip;
    // The order matters: changing groups needs root's rights, and setuid gives them up for good.
    // Only the child changes, so the parent can still clean up.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return kSkip;
    return body();
  });
}

TEST(PrefsCannotWriteAtOpen, ReadOnlyFolderStillReadsTheStoreAndCatchesUpLater) {
  struct Case {
    const char* name;
    bool crashed;  // a WAL and its -shm left beside the store, read-only as the folder
  };
  for (const Case& c : {Case{"a closed store", false}, Case{"a store with a WAL left by a crash", true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    makeSavedGame(file);
    if (c.crashed) leaveWal(file);
    const int code = withPermissions(dir.path(), [&] {
      // The result is ignored because a closed store has neither file. The folder comes after
      // them.
      for (const char* suffix : {"-wal", "-shm"}) chmod((file.string() + suffix).c_str(), 0444);
      if (chmod(dir.path().c_str(), 0555) != 0) return 10;
      Log log;
      auto prefs = Prefs::openFile(file, log);
      if (prefs->getInt("PlayerCoins") != 350 || prefs->getFloat("Volume") != 0.5f) return 11;
      // The row is only in the WAL, so finding it shows that the WAL was read although its files
      // and folder are read-only.
      if (c.crashed && prefs->getInt("late") != 1) return 12;
      if (errors(log).size() != 1 || !log.contains("cannot write to", LogLevel::Error)) return 13;
      // The notice is taken while the store still cannot be written. In the full disk test it is
      // first asked for after the store has caught up, and there is none.
      if (prefs->takeNotices() != std::vector{PrefsNotice::CannotSave}) return 14;
      prefs->setInt("PlayerCoins", 400);
      if (prefs->getInt("PlayerCoins") != 400 || errors(log).size() != 1) return 15;
      // The folder and the two files must all be writable again before the next write, which is
      // the one that catches up.
      if (chmod(dir.path().c_str(), 0755) != 0) return 16;
      for (const char* suffix : {"-wal", "-shm"}) chmod((file.string() + suffix).c_str(), 0644);
      prefs->setInt("Reward", 50);
      return errors(log).size() == 1 ? 0 : 17;
    });
    // Ends the whole test, not just this round of the loop.
    if (code == kSkip) GTEST_SKIP() << "cannot drop root's privileges, so a read-only folder is writable";
    ASSERT_EQ(code, 0);
    expectCaughtUp(file);
  }
}

// Bytes of a WAL frame: after the 32-byte header, frame n (from 1) of a 4096-byte page.
constexpr std::size_t walFrameAt(std::size_t n) {
  // Each frame has a 24-byte header before its page, so frame 1 starts at byte 32, frame 2 at 4152
  // and frame 20 at 78312. Counting from 0 would wrap around, as the type is unsigned.
  return 32 + (n - 1) * (24 + 4096);
}

// A WAL that starts over keeps its old frames after the new ones, under other salts.
void leaveRestartedWal(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
  // Each insert is a transaction of its own and adds at least one frame, so the WAL grows to 20
  // frames or more.
  for (int i = 0; i < 20; ++i) {
    const std::string insert = "INSERT OR REPLACE INTO prefs VALUES('old" + std::to_string(i) + "', 'int', 1)";
    ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // Once every frame has been copied into the main file, the next write may start again at the
  // beginning of the WAL. The file is not shortened, so 'late' covers the first frames and the old
  // ones stay behind it.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(FULL)", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('late', 'int', 1)", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
  // The length shows that old frames are still there; a WAL holding only the new row would be far
  // shorter.
  ASSERT_GE(fs::file_size(file.string() + "-wal"), walFrameAt(20));
}

// What SQLite silently leaves unread is logged.
TEST(PrefsPartlyRead, FramesAndBytesThatAreNotReadAreLogged) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    // The first two cases are normal leftovers of SQLite and must not alarm anyone, which is why
    // no level is given for them.
    std::optional<LogLevel> level;  // of the one line logged; none: nothing is logged
    const char* logged;
    bool lateRead;  // the row the WAL was to add
  };
  const Case cases[] = {
      {"a WAL left by a crash", [](const fs::path& f) { leaveWal(f); }, std::nullopt, "", true},
      {"a WAL that started over", [](const fs::path& f) { leaveRestartedWal(f); }, std::nullopt, "", true},
      {"a write cut off in the middle of a frame",
       [](const fs::path& f) {
         leaveWal(f);
         // The last frame is now 100 bytes short. Its transaction was not completed, so 'late' is
         // not read, but the saved game in the main file is.
         fs::resize_file(f.string() + "-wal", fs::file_size(f.string() + "-wal") - 100);
       },
       LogLevel::Warning, "-wal ends in 1 frame(s) of an unfinished write", false},
      {"a damaged frame before a later write",
       [](const fs::path& f) {
         leaveWal(f, "late");
         // The second call opens the store with its WAL still there and adds its frame behind the
         // first one.
         leaveWal(f, "later");
         const std::string wal = f.string() + "-wal";
         std::string bytes = readBytes(wal);
         // Byte 156 of the file: past the 32-byte WAL header, the frame's 24-byte header and 100
         // bytes into its page. The XOR is sure to change the byte. WAL checksums build on one
         // another, so reading stops at this frame and the good one after it is lost as well.
         bytes[walFrameAt(1) + 24 + 100] ^= 0x5a;
         writeBytes(wal, bytes);
       },
       LogLevel::Error, "-wal is damaged", false},
      {"bytes after the last page",
       [](const fs::path& f) {
         leaveWal(f);
         // 5000 is not a multiple of the 4096-byte page, and the header does not count these
         // bytes. They hide nothing, so the WAL's row is still read.
         std::ofstream(f, std::ios::binary | std::ios::app) << std::string(5000, '\0');
       },
       LogLevel::Warning, "holds 5000 bytes after its last page", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    makeSavedGame(file);
    c.make(file);
    Log log;
    auto prefs = Prefs::openFile(file, log);
    expectSavedGame(*prefs);
    EXPECT_EQ(prefs->hasKey("late"), c.lateRead);
    if (!c.level) {
      EXPECT_TRUE(log.entries().empty()) << log.entries()[0].text;
      continue;
    }
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, *c.level);
    EXPECT_NE(log.entries()[0].text.find(c.logged), std::string::npos) << log.entries()[0].text;
  }
}

// Counts only failures to save, apart from errors about opening, which have other words.
std::size_t saveErrors(const Log& log) {
  std::size_t n = 0;
  for (const auto* e : errors(log))
    if (e->text.find("cannot save") != std::string::npos) ++n;
  return n;
}

// The file is looked up at the first write of a frame, not at every write.
TEST(PrefsWriteFailure, RemovedFileIsNoticedAtTheFirstWriteOfTheNextFrame) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  Log log;
  auto prefs = Prefs::openFile(file, log);
  prefs->setInt("before", 1);
  // On POSIX an open file lives on after its name is removed, so writes to it would still succeed
  // and then be lost. Only looking for the file by name can show that it has gone.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  // Makes the next write the first of a frame, which is when the file is looked up.
  prefs->beginFrame();
  prefs->setInt("after", 2);
  EXPECT_EQ(saveErrors(log), 1u);
  EXPECT_EQ(prefs->takeNotices(), std::vector{PrefsNotice::CannotSave});
  EXPECT_EQ(prefs->getInt("after"), 2);
}

TEST(PrefsWriteFailure, RemovedFileKeepsValuesInMemoryAndLogsOnce) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  Log log;
  auto prefs = Prefs::openFile(file, log);
  prefs->setInt("before", 1);
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  // Writes 20 keys ten times over. The last round has i from 180 to 199, so k0 ends at 180 and k19
  // at 199.
  for (int i = 0; i < 200; ++i) prefs->setInt("k" + std::to_string(i % 20), i);
  // Also changes the value's type: the key held an int until now.
  prefs->setFloat("before", 2.5f);
  EXPECT_EQ(saveErrors(log), 1u);
  ASSERT_EQ(errors(log).size(), 1u);
  EXPECT_NE(errors(log)[0]->text.find(file.string()), std::string::npos);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(prefs->getInt("k" + std::to_string(k)), 180 + k);
  EXPECT_EQ(prefs->getFloat("before"), 2.5f);
  // The 20 keys and "before".
  EXPECT_EQ(prefs->entries().size(), 21u);
  EXPECT_EQ(prefs->takeNotices(), std::vector{PrefsNotice::CannotSave});
  prefs->setInt("k0", 1);
  EXPECT_TRUE(prefs->takeNotices().empty()) << "told once";
}

// A file size limit stands in for a full disk: writes fail while it holds, and once it
// is lifted the next write also saves what was refused.
TEST(PrefsWriteFailure, FullDiskKeepsValuesAndCatchesUpLater) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  const int code = inChild([&] {
    Log log;
    auto prefs = Prefs::openFile(file, log);
    // The store opens before the limit is set, so here the trouble starts in the middle of a run.
    if (!log.entries().empty()) return 10;
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit unlimited = limit;
    limit.rlim_cur = 64 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
    // A frame takes 4120 bytes, so 64 KiB has room for 15 of them in the WAL. A hundred writes of
    // at least one frame each must run into the limit.
    for (int i = 0; i < 100; ++i) prefs->setInt("k" + std::to_string(i), i * 7);
    if (saveErrors(log) != 1) return 12;
    for (int i = 0; i < 100; ++i)
      if (prefs->getInt("k" + std::to_string(i)) != i * 7) return 13;
    if (setrlimit(RLIMIT_FSIZE, &unlimited) != 0) return 14;
    prefs->setFloat("after", 0.75f);
    // Still the one error from the first refused write: catching up adds none.
    if (saveErrors(log) != 1) return 15;
    // Caught up: nothing is left to tell the player.
    if (!prefs->takeNotices().empty()) return 16;
    return 0;
  });
  ASSERT_EQ(code, 0);
  Log log;
  auto prefs = Prefs::openFile(file, log);
  EXPECT_TRUE(errors(log).empty());
  // Read by another process from the file, so every refused write must have been saved and not
  // just kept in memory.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(prefs->getInt("k" + std::to_string(i)), i * 7) << i;
  EXPECT_EQ(prefs->getFloat("after"), 0.75f);
}

// A value's remainder by this number names its key, so any value found can be checked against the
// key it is under.
constexpr int kKeys = 50;

// Writes first, first+1, ... to "K<value % 50>", acknowledging each value on `fd` once
// the setter has returned. Only ends by being killed.
[[noreturn]] void writeForever(const fs::path& file, std::int32_t first, int fd) {
  Log log;
  auto prefs = Prefs::openFile(file, log);
  // The writer before this one was killed too, so its cut-off frame may be reported. Anything else
  // ends the child with a code that the parent shows.
  if (!onlyACutOffWrite(log)) _exit(2);
  // From here on any log line means that a save went wrong.
  log.clear();
  for (std::int32_t i = first; i < first + 10'000'000; ++i) {
    prefs->setInt("K" + std::to_string(i % kKeys), i);
    if (!log.entries().empty()) _exit(3);
    // Sent only after the setter has returned, so a value in the pipe is a promise that it was
    // saved. Writes this small to a pipe are not split, and when the pipe is full the writer
    // waits.
    if (write(fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
  }
  _exit(5);
}

TEST(PrefsCrash, KilledWriterLeavesOnlyWrittenValuesAndEveryAcknowledgedOne) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  // The fixed seed repeats the number of acknowledgements before each kill, but not the exact
  // moment at which the kill lands.
  std::mt19937 rng(0x5eed);
  std::vector<std::int32_t> acked(kKeys, -1);  // per key, the last value acknowledged
  std::int32_t next = 0;
  for (int run = 0; run < 30; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::int32_t first = next;
    // If an assertion ends the test early, its destructor kills and reaps the child.
    ChildProcess child;
    child.pid = fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
      close(fds[0]);
      writeForever(file, first, fds[1]);
    }
    // The parent must give up its copy of the write end. While that is open, reading after the
    // child's death would wait for ever instead of finding the end.
    close(fds[1]);
    child.fd = fds[0];

    // Kill after a seeded number of acknowledgements (0: while it is still opening).
    const int killAfter = std::uniform_int_distribution<int>(0, 400)(rng);
    std::int32_t lastAck = first - 1;
    auto take = [&](std::int32_t v) {
      // Values must arrive without a gap. A failure here leaves only the lambda, not the test.
      ASSERT_EQ(v, lastAck + 1);
      lastAck = v;
      acked[static_cast<std::size_t>(v % kKeys)] = v;
    };
    std::int32_t v = 0;
    for (int seen = 0; seen < killAfter && readValue(child.fd, v); ++seen) take(v);
    // The child has not been reaped yet, so its pid cannot belong to another process, even if it
    // has already ended.
    ASSERT_EQ(kill(child.pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    // Tells the destructor that there is nothing left to kill, as the pid may now be used again.
    child.pid = -1;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended by itself: " << status;
    // What is still in the pipe was sent after its write had returned, too.
    while (readValue(child.fd, v)) take(v);

    Log log;
    auto prefs = Prefs::openFile(file, log);
    ASSERT_TRUE(onlyACutOffWrite(log)) << log.entries()[0].text;
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "K" + std::to_string(k);
      const std::int32_t got = prefs->getInt(key);
      if (acked[static_cast<std::size_t>(k)] >= 0) {
        ASSERT_TRUE(prefs->hasKey(key)) << key;
        // May be higher than the last acknowledged value: a write can reach the file before its
        // acknowledgement is sent. If 120 was the last one, K20 holds 120, and K21 holds 71 or, if
        // the next write got through, 121. The next run then starts at 122.
        EXPECT_GE(got, acked[static_cast<std::size_t>(k)]) << key;
      }
      if (prefs->hasKey(key)) {
        // A value under the wrong key would mean that rows were mixed up.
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
