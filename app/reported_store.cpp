#include "app/reported_store.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace sp::sim {

void ReportedStore::setInt(std::string_view key, std::int32_t value) {
  report("saving " + std::string(key) + " int " + std::to_string(value) + "\n");
  store_->setInt(key, value);
  report("saved\n");
}

void ReportedStore::setFloat(std::string_view key, float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));  // reads back as the same float
  report("saving " + std::string(key) + " float " + text + "\n");
  store_->setFloat(key, value);
  report("saved\n");
}

void ReportedStore::report(std::string line) {
  if (fd_ < 0) return;
  // One write(2) per line (a pipe keeps lines up to PIPE_BUF whole); no buffer to lose.
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::fprintf(stderr, "strikepoint-sim: --report-writes: the reports can no longer be written; they stop\n");
      fd_ = -1;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace sp::sim
