/*
 * Sends each line in turn to stderr if its level is echoed, to the kept list while there is room,
 * and to the sink if one is set; the searches see just the kept list.
 */
#include "engine/log.h"

#include <cstdio>

namespace sp {

std::string_view toString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::write(LogLevel level, std::string_view text) {
  if (echoFrom_ && level >= *echoFrom_) {
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(toString(level).size()), toString(level).data(),
                 static_cast<int>(text.size()), text.data());
  }
  // Once the list is full it keeps its oldest lines, and new ones are not stored.
  if (entries_.size() < keepLimit_) entries_.push_back({level, std::string(text)});
  if (sink_) {
    if (auto failed = sink_->write(level, text)) {
      // Dropped before the warning is written, so the nested call finds no sink and the recursion
      // ends there.
      sink_.reset();
      write(LogLevel::Warning, *failed);
    }
  }
}

bool Log::contains(std::string_view fragment, LogLevel level) const {
  for (const auto& e : entries_)
    if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
  return false;
}

bool Log::contains(std::string_view fragment) const {
  for (const auto& e : entries_)
    if (e.text.find(fragment) != std::string::npos) return true;
  return false;
}

std::size_t Log::count(std::string_view exactText) const {
  std::size_t n = 0;
  for (const auto& e : entries_)
    if (e.text == exactText) ++n;
  return n;
}

}  // namespace sp
