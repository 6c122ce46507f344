#pragma once
// The debug log: plain lines at info, warning and error level. The game only
// writes to it; tests and the headless runner read the kept lines back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sp {

enum class LogLevel : std::uint8_t { Info, Warning, Error };

std::string_view toString(LogLevel level);

// Where every line also goes, as it is written (the log file). A sink that fails says
// why once; the log then drops it and keeps the reason as a warning.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual std::optional<std::string> write(LogLevel level, std::string_view text) = 0;
};

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  const std::vector<LogEntry>& entries() const { return entries_; }
  // True when some entry at `level` contains `fragment`.
  bool contains(std::string_view fragment, LogLevel level) const;
  bool contains(std::string_view fragment) const;
  std::size_t count(std::string_view exactText) const;
  void clear() { entries_.clear(); }

  // Also echo the lines at `from` and above to stderr (the hosts: warnings and errors,
  // or everything with --verbose); tests keep the log in memory only.
  void setEcho(std::optional<LogLevel> from) { echoFrom_ = from; }
  // Lines beyond this many are dropped from the kept list (not from the echo), so a
  // long autoplay does not grow without bound.
  void setKeepLimit(std::size_t limit) { keepLimit_ = limit; }
  // Every line from now on also goes to `sink`, whatever its level; none when empty.
  void setSink(std::shared_ptr<LogSink> sink) { sink_ = std::move(sink); }
  bool hasSink() const { return sink_ != nullptr; }

 private:
  std::vector<LogEntry> entries_;
  std::size_t keepLimit_ = 100000;
  std::optional<LogLevel> echoFrom_;
  std::shared_ptr<LogSink> sink_;
};

}  // namespace sp
