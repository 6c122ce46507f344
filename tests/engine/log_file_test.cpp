// The log file: each run starts its own, the runs before and the files that filled up
// move along to .1, .2 and drop off the end, and no file grows past its size; a folder
// that cannot be had or a file that cannot be moved is reported and the log goes on.
#include "engine/log_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/prefs/temp_dir.h"
#include "tests/support/platform.h"

namespace sp {
namespace {

namespace fs = std::filesystem;
using testing_prefs::TempDir;

constexpr std::size_t kStamp = 20;  // "YYYY-MM-DD HH:MM:SS "
// "YYYY-MM-DD HH:MM:SS [info] N\n"
constexpr std::uintmax_t kLine = kStamp + 9;

void put(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// An earlier run's file of these lines, each with a stamp.
void putRun(const fs::path& file, const std::string& lines) {
  std::istringstream in(lines);
  std::string line, text;
  while (std::getline(in, line)) text += "2026-12-31 23:59:59 " + line + "\n";
  put(file, text);
}

// Each line of the file without its time stamp; "?" for a line too short to have one.
std::string withoutStamps(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line, out;
  while (std::getline(in, line)) out += (line.size() >= kStamp ? line.substr(kStamp) : "?" + line) + "\n";
  return out;
}

// The folder's files by name, their lines without stamps.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = withoutStamps(e.path());
  return files;
}

TEST(LogFile, RotatesAndStaysWithinItsSize) {
  if (!testing_support::kHasLogFiles) GTEST_SKIP() << "the web game keeps no log file";
  struct Case {
    const char* name;
    LogFileLimits limits;
    std::map<std::string, std::string> before;  // earlier runs' files, their stamps left out
    std::vector<std::string> lines;             // written at info level
    std::map<std::string, std::string> after;   // the files, their stamps left out
  };
  const std::uintmax_t big = 1 << 20;
  const Case cases[] = {
      {"a fresh folder gets one file", {big, 2}, {}, {"1", "2"}, {{"game.log", "[info] 1\n[info] 2\n"}}},
      {"the last run moves to .1",
       {big, 2},
       {{"game.log", "x\n"}},
       {"1"},
       {{"game.log", "[info] 1\n"}, {"game.log.1", "x\n"}}},
      {"older runs move up and the oldest goes",
       {big, 2},
       {{"game.log", "c\n"}, {"game.log.1", "b\n"}, {"game.log.2", "a\n"}},
       {"1"},
       {{"game.log", "[info] 1\n"}, {"game.log.1", "c\n"}, {"game.log.2", "b\n"}}},
      {"an empty last run is not kept", {big, 2}, {{"game.log", ""}}, {"1"}, {{"game.log", "[info] 1\n"}}},
      {"a full file moves along",
       {2 * kLine, 2},
       {},
       {"1", "2", "3", "4", "5"},
       {{"game.log", "[info] 5\n"}, {"game.log.1", "[info] 3\n[info] 4\n"}, {"game.log.2", "[info] 1\n[info] 2\n"}}},
      {"one old file kept",
       {2 * kLine, 1},
       {},
       {"1", "2", "3", "4", "5"},
       {{"game.log", "[info] 5\n"}, {"game.log.1", "[info] 3\n[info] 4\n"}}},
      {"no old file kept", {2 * kLine, 0}, {}, {"1", "2", "3"}, {{"game.log", "[info] 3\n"}}},
      {"a line longer than a file is cut to fit",
       {kStamp + 12, 2},
       {},
       {std::string(100, 'x')},
       {{"game.log", "[info] xxxx\n"}}},
      {"a cut never splits a character", {kStamp + 12, 2}, {}, {"xxx\xc3\xa9\xc3\xa9"}, {{"game.log", "[info] xxx\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, lines] : c.before) putRun(dir.path() / name, lines);
    std::string error;
    {
      auto log = LogFile::open(dir.path(), "game", c.limits, error);
      ASSERT_NE(log, nullptr) << error;
      for (const auto& line : c.lines) EXPECT_EQ(log->write(LogLevel::Info, line), std::nullopt);
    }
    EXPECT_EQ(filesIn(dir.path()), c.after);
    for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_LE(fs::file_size(e.path()), c.limits.maxBytes);
  }
}

TEST(LogFile, SaysWhyAFolderOrFileCannotBeHad) {
  if (!testing_support::kHasLogFiles) GTEST_SKIP() << "the web game keeps no log file";
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& dir);
    const char* folder;  // under the temporary folder; empty: no folder at all
    const char* said;
  };
  const Case cases[] = {
      {"a folder under a plain file", [](const fs::path& d) { put(d / "file", "x"); }, "file/state",
       "cannot be kept in"},
      {"the log's name taken by a folder", [](const fs::path& d) { fs::create_directories(d / "state/game.log"); },
       "state", "is not a plain file"},
      {"no folder", [](const fs::path&) {}, nullptr, "has no folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.prepare(dir.path());
    std::string error;
    EXPECT_EQ(LogFile::open(c.folder ? dir.path() / c.folder : fs::path(), "game", {}, error), nullptr);
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
}

// The folder cleared away while the game runs: the file that fills up cannot move
// along; the log says so once as a warning and keeps its lines in memory.
TEST(LogFile, AFileThatCannotMoveAlongIsDroppedWithAWarning) {
  if (!testing_support::kHasLogFiles) GTEST_SKIP() << "the web game keeps no log file";
  TempDir dir;
  std::string error;
  std::shared_ptr<LogSink> file = LogFile::open(dir.path() / "state", "game", {2 * kLine, 2}, error);
  ASSERT_NE(file, nullptr) << error;
  Log log;
  log.setSink(file);
  log.info("1");
  fs::remove_all(dir.path() / "state");
  for (const char* line : {"2", "3", "4"}) log.info(line);
  EXPECT_FALSE(log.hasSink());
  EXPECT_TRUE(log.contains("the game goes on without its log file", LogLevel::Warning));
  EXPECT_EQ(log.entries().size(), 5u);
  EXPECT_EQ(log.entries().back().text, "4");
  EXPECT_FALSE(fs::exists(dir.path() / "state"));
}

}  // namespace
}  // namespace sp
