#pragma once
// What the crash tests share about a writer they kill: the child process, killed and
// reaped when a test stops early, and what its reopened store may say.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "engine/log.h"

namespace sp::testing_prefs {

struct ChildProcess {
  pid_t pid = -1;
  int fd = -1;  // the read end of the pipe it reports on
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (fd >= 0) close(fd);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// All a reopened store may say after its writer was killed: the write in flight was cut
// off in the middle of a WAL frame.
inline bool onlyACutOffWrite(const Log& log) {
  return std::all_of(log.entries().begin(), log.entries().end(), [](const LogEntry& e) {
    return e.level == LogLevel::Warning && e.text.find("frame(s) of an unfinished write") != std::string::npos &&
           e.text.find("-wal ends in") != std::string::npos;
  });
}

}  // namespace sp::testing_prefs
