/*
 * Connects the engine to the desktop: links go to a spawned xdg-open, the sleep timeout to a
 * screen saver hook, and the date comes from a fixed value or the system clock. Process ids of
 * started openers stay in children_ until reapChildren() has collected them, so it has to be
 * called now and then.
 */
#include "app/desktop/desktop_app.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ads/link_check.h"

extern char** environ;

namespace sp::desktop {

pid_t spawnDetached(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  // posix_spawnp takes writable char pointers. argv points into these copies, so they must stay
  // alive and unchanged until the call returns.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  argv.reserve(copy.size() + 1);
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

Date systemLocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return Date{};
  // tm counts years from 1900 and months from 0: 125 and 0 become year 2025, month 1.
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

DesktopApp::DesktopApp(std::uint64_t seed, std::optional<Date> fixedDate, Hooks hooks)
    : App(seed), fixedDate_(fixedDate), hooks_(std::move(hooks)) {}

DesktopApp::~DesktopApp() {
  // Does not block, so closing the game never waits for an opener that is still running.
  reapChildren(false);
  if (hooks_.screenSaver && sleepTimeout() == SleepTimeout::NeverSleep) hooks_.screenSaver(true);
}

void DesktopApp::report(const std::string& line) const {
  if (hooks_.report)
    hooks_.report(line);
  else
    std::fprintf(stderr, "strikepoint: %s\n", line.c_str());
}

bool DesktopApp::openUrl(const std::string& url) {
  reapChildren();
  if (auto problem = linkProblem(url)) {
    report("not opening '" + url + "': " + *problem);
    return false;
  }
  openedUrls_.push_back(url);
  // The link is one argument of the opener: no shell ever reads it.
  const pid_t pid = hooks_.spawn ? hooks_.spawn({"xdg-open", url}) : -1;
  if (pid < 0) {
    report("cannot start xdg-open for '" + url + "'");
    return false;
  }
  // A hook may return 0 for a start with no child to track; waitpid would read 0 as any child of
  // the process group.
  if (pid > 0) children_.push_back(pid);
  return true;
}

void DesktopApp::reapChildren(bool wait) {
  for (auto it = children_.begin(); it != children_.end();) {
    int status = 0;
    const pid_t r = waitpid(*it, &status, wait ? 0 : WNOHANG);
    if (r == 0) {
      ++it;
    } else if (r < 0 && errno == EINTR) {
      // A signal interrupted the wait, so the same child is asked again.
      continue;
    } else {
      it = children_.erase(it);  // ended, or not ours to wait for any more
    }
  }
}

void DesktopApp::setSleepTimeout(SleepTimeout t) {
  App::setSleepTimeout(t);
  if (hooks_.screenSaver) hooks_.screenSaver(t != SleepTimeout::NeverSleep);
}

Date DesktopApp::localDate() const {
  return fixedDate_ ? *fixedDate_ : systemLocalDate();
}

}  // namespace sp::desktop
