#pragma once
// The whole log kept in a file, for a player's report of what went wrong: this run's
// lines in NAME.log, the runs before it in NAME.log.1 ... NAME.log.KEEP. A file that
// reaches its size is moved along the same way, so the folder never holds more than
// (KEEP + 1) x maxBytes. The desktop game and, when asked, the headless runner keep
// one; the web game has no file system for it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/log.h"

namespace sp {

struct LogFileLimits {
  std::uintmax_t maxBytes = 1024 * 1024;  // one file, a line longer than this is cut
  int keep = 2;                           // older files kept beside the current one
};

class LogFile final : public LogSink {
 public:
  // Creates `dir` when missing, moves the last run's NAME.log along and starts a new
  // one; empty with the reason in `error` when the folder or the file cannot be had.
  static std::unique_ptr<LogFile> open(const std::filesystem::path& dir, std::string_view name, LogFileLimits limits,
                                       std::string& error);
  ~LogFile() override;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // The first failure returns why; after it the file is closed and lines are dropped.
  std::optional<std::string> write(LogLevel level, std::string_view text) override;

  const std::filesystem::path& path() const { return path_; }

 private:
  LogFile(std::filesystem::path path, LogFileLimits limits) : path_(std::move(path)), limits_(limits) {}
  // Moves NAME.log to NAME.log.1 and each older one a number up, the oldest dropped.
  std::optional<std::string> rotate();
  std::optional<std::string> start();
  std::optional<std::string> fail(std::string why);

  std::filesystem::path path_;
  LogFileLimits limits_;
  std::FILE* file_ = nullptr;
  std::uintmax_t written_ = 0;
  bool failed_ = false;
};

// Where the hosts keep their log files: $XDG_STATE_HOME/strikepoint, else
// ~/.local/state/strikepoint; empty when there is no home to find.
std::filesystem::path defaultLogDir();

}  // namespace sp
