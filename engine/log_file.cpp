/*
 * Appends stamped lines to one file and swaps in an empty one when the next line would not fit.
 * Opening and a full file take the same path: start() has rotate() shift the older files, then
 * creates the current one. Failures travel back as text, and the first one during a write closes
 * the file for good.
 */
#include "engine/log_file.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

namespace sp {

namespace {

std::filesystem::path numbered(const std::filesystem::path& path, int n) {
  return path.string() + "." + std::to_string(n);
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

// The local time to the second, always 19 characters.
std::string stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "0000-00-00 00:00:00";
  if (localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

std::unique_ptr<LogFile> LogFile::open(const std::filesystem::path& dir, std::string_view name, LogFileLimits limits,
                                       std::string& error) {
  if (dir.empty()) {
    error = "the log has no folder: there is neither XDG_STATE_HOME nor a home folder";
    return nullptr;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "the log cannot be kept in " + dir.string() + ": " + ec.message();
    return nullptr;
  }
  // At least 1, so that maxBytes - 1 in write() cannot wrap below zero.
  limits.maxBytes = std::max<std::uintmax_t>(limits.maxBytes, 1);
  std::unique_ptr<LogFile> log(new LogFile(dir / (std::string(name) + ".log"), limits));
  if (auto why = log->start()) {
    error = *why;
    return nullptr;
  }
  return log;
}

LogFile::~LogFile() {
  if (file_ != nullptr) std::fclose(file_);
}

std::optional<std::string> LogFile::rotate() {
  std::error_code ec;
  if (limits_.keep <= 0) {
    std::filesystem::remove(path_, ec);
    if (ec) return "the log " + path_.string() + " cannot be removed: " + ec.message();
    return std::nullopt;
  }
  // With keep = 2: .2 is removed, .1 becomes .2, then the current file becomes .1. Going from the
  // highest number down frees each name before it is needed.
  std::filesystem::remove(numbered(path_, limits_.keep), ec);
  for (int n = limits_.keep - 1; n >= 1; --n) {
    if (!std::filesystem::exists(numbered(path_, n), ec)) continue;
    std::filesystem::rename(numbered(path_, n), numbered(path_, n + 1), ec);
    if (ec) return "the old log " + numbered(path_, n).string() + " cannot be moved: " + ec.message();
  }
  std::filesystem::rename(path_, numbered(path_, 1), ec);
  if (ec) return "the log " + path_.string() + " cannot be moved: " + ec.message();
  return std::nullopt;
}

// The last run's file (or a full one) moves along and an empty one takes its place.
std::optional<std::string> LogFile::start() {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path_, ec);
  if (std::filesystem::exists(status)) {
    // The status is that of the path itself, so a symbolic link is refused, not followed.
    if (!std::filesystem::is_regular_file(status)) return "the log " + path_.string() + " is not a plain file";
    // An empty file is reused in place, so it pushes no older log out. A size that cannot be read
    // counts as not empty.
    if (std::filesystem::file_size(path_, ec) > 0 || ec)
      if (auto why = rotate()) return why;
  }
  file_ = std::fopen(path_.c_str(), "we");  // not inherited by the link opener's children
  if (file_ == nullptr) return "the log " + path_.string() + " cannot be written: " + std::strerror(errno);
  written_ = 0;
  return std::nullopt;
}

std::optional<std::string> LogFile::fail(std::string why) {
  failed_ = true;
  if (file_ != nullptr) std::fclose(file_);
  // Null keeps the destructor from closing it a second time.
  file_ = nullptr;
  return why + "; the game goes on without its log file";
}

std::optional<std::string> LogFile::write(LogLevel level, std::string_view text) {
  if (failed_) return std::nullopt;
  std::string line = stamp() + " [" + std::string(toString(level)) + "] ";
  line.append(text);
  // A line longer than a whole file is cut to fit one, not inside a character.
  if (line.size() + 1 > limits_.maxBytes) {
    // Leaves one byte for the newline. The cut may split a UTF-8 character, so trailing
    // continuation bytes go first, then their lead byte.
    line.resize(limits_.maxBytes - 1);
    while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
    if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xC0) line.pop_back();
  }
  line += '\n';
  // With maxBytes = 100 and 80 written, a 20-byte line still fits and a 21-byte one starts a new
  // file.
  if (written_ > 0 && written_ + line.size() > limits_.maxBytes) {
    std::fclose(file_);
    file_ = nullptr;
    if (auto why = start()) return fail(*why);
  }
  // Flushed line by line, so what was logged before a crash of the game has already left the
  // process's buffer.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
    return fail("the log " + path_.string() + " cannot be written: " + std::strerror(errno));
  written_ += line.size();
  return std::nullopt;
}

std::filesystem::path defaultLogDir() {
  // Empty variables count as unset, as the XDG rules ask.
  if (auto xdg = env("XDG_STATE_HOME"); !xdg.empty()) return std::filesystem::path(xdg) / "strikepoint";
  std::string home = env("HOME");
  if (home.empty()) {
    // Without HOME, the user database is asked for the home folder.
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
  }
  // open() turns an empty path into its "no folder" error.
  if (home.empty()) return {};
  return std::filesystem::path(home) / ".local" / "state" / "strikepoint";
}

}  // namespace sp
