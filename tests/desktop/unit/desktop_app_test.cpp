// The desktop's platform services: links go to the opener as one argument or not at
// all, the date is the machine's unless fixed, the screen saver follows the game.
#include "app/desktop/desktop_app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace sp::desktop {
namespace {

// Records what the app tries to start and what it reports, without starting anything. The hooks
// capture this object's address, so it must outlive the app that uses them and stay where it is;
// the tests declare it before the app.
struct Spawned {
  std::vector<std::vector<std::string>> calls;
  std::vector<std::string> reports;
  DesktopApp::Hooks hooks(pid_t result = 0) {
    DesktopApp::Hooks h;
    // The chosen result is returned as if it were the process id: 0 counts as started, and -1
    // plays a start that failed.
    h.spawn = [this, result](const std::vector<std::string>& argv) {
      calls.push_back(argv);
      return result;
    };
    h.report = [this](const std::string& line) { reports.push_back(line); };
    return h;
  }
};

// Each case has one of two outcomes: one spawn, one remembered link and no report, or no spawn, no
// remembered link and one report.
TEST(DesktopApp, OnlyWellFormedLinksReachTheOpenerAsOneArgument) {
  const struct {
    const char* link;
    bool opened;
  } cases[] = {
      {"https://example.com/game?id=7&ref=menu", true},
      {"market://details?id=com.example.game", true},
      {"http://example.com/a;b$(id)`id`'\"", true},  // harmless as one argument
      {"", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--help", false},
      {"-https://example.com", false},
      {"https:///nohost", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    Spawned s;
    DesktopApp app(1, std::nullopt, s.hooks());
    EXPECT_EQ(app.openUrl(c.link), c.opened);
    if (c.opened) {
      // Stops the test before calls[0] is read from an empty list.
      ASSERT_EQ(s.calls.size(), 1u);
      // The link is an element of its own in the argument list, so blanks, quotes or semicolons
      // are not split or interpreted on the way.
      EXPECT_EQ(s.calls[0], (std::vector<std::string>{"xdg-open", c.link}));
      EXPECT_EQ(app.openedUrls(), std::vector<std::string>{c.link});
      EXPECT_TRUE(s.reports.empty());
    } else {
      EXPECT_TRUE(s.calls.empty());
      EXPECT_TRUE(app.openedUrls().empty());
      ASSERT_EQ(s.reports.size(), 1u);
      EXPECT_NE(s.reports[0].find("not opening"), std::string::npos) << s.reports[0];
    }
  }
}

TEST(DesktopApp, AnOpenerThatCannotStartIsReported) {
  Spawned s;
  DesktopApp app(1, std::nullopt, s.hooks(-1));
  EXPECT_FALSE(app.openUrl("https://example.com"));
  ASSERT_EQ(s.reports.size(), 1u);
  EXPECT_NE(s.reports[0].find("cannot start xdg-open"), std::string::npos);
}

// The real spawn, with an xdg-open of our own first on PATH that writes down what it got.
TEST(DesktopApp, TheRealOpenerGetsTheLinkUntouchedWithItsStreamsClosed) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const auto dir = std::filesystem::temp_directory_path() / ("desktop_app_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto opener = dir / "xdg-open", out = dir / "args.txt", marker = dir / "pwned";
  {
    // The inner block closes the script before it is run. Until then its text may still sit in the
    // buffer, and Linux refuses to execute a file that is open for writing.
    std::ofstream f(opener);
    // Writes the number of arguments, each argument on its own line, and then what the script's
    // streams 0 and 2 point to. Its standard output is redirected to the result file, so stream 1
    // is not examined.
    f << "#!/bin/sh\n"
         "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done;\n"
         "  readlink /proc/$$/fd/0; readlink /proc/$$/fd/2; } > \"$(dirname \"$0\")/args.txt\"\n";
  }
  chmod(opener.c_str(), 0755);
  const char* path = std::getenv("PATH");
  // Copied before setenv, which may invalidate the pointer; a missing PATH is treated as empty.
  const std::string oldPath = path ? path : "";
  setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
  // The link carries commands that would create the marker file if a shell evaluated it. ${IFS}
  // would supply the blank they need, as a link with a real blank is refused.
  const std::string link =
      "https://example.com/?q=1;touch${IFS}" + marker.string() + "&x=$(touch${IFS}" + marker.string() + ")";
  {
    DesktopApp app(1, std::nullopt, {});
    EXPECT_TRUE(app.openUrl(link));
    EXPECT_EQ(app.runningChildren(), 1u);
    // The script has to be finished before its result file is read. The count of running children
    // goes from 1 to 0 across this call.
    app.reapChildren(true);
    EXPECT_EQ(app.runningChildren(), 0u);
  }
  setenv("PATH", oldPath.c_str(), 1);
  std::ifstream in(out);
  const std::string got{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Looked up before the folder is deleted, because the marker would vanish with it.
  const bool shellRan = std::filesystem::exists(marker);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(got, "1\n" + link + "\n/dev/null\n/dev/null\n");
  EXPECT_FALSE(shellRan);
}

TEST(DesktopApp, TheDateIsTheMachinesUnlessFixed) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DesktopApp app(1, std::nullopt, {});
  const Date today = app.localDate();
  // Midnight may pass between the two readings.
  if (today.day == local.tm_mday) {
    // tm_year counts from 1900 and tm_mon from 0, so June 2026 is held as 126 and 5 and becomes
    // 2026 and 6.
    EXPECT_EQ(today, (Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}));
  }
  app.setLocalDate(Date{2000, 1, 1});  // the headless form's setter does not move the clock
  EXPECT_EQ(app.localDate().year, today.year);
  app.fixDate(Date{2026, 12, 31});
  EXPECT_EQ(app.localDate(), (Date{2026, 12, 31}));
  EXPECT_EQ(DesktopApp(1, Date{2027, 1, 4}, {}).localDate(), (Date{2027, 1, 4}));
}

TEST(DesktopApp, TheScreenSaverIsOffWhileTheGameWantsTheScreenAwake) {
  // Declared outside the block because the fourth entry is added when the app is destroyed at the
  // block's end, and the hook holds a reference to this list.
  std::vector<bool> calls;
  {
    DesktopApp::Hooks h;
    h.screenSaver = [&calls](bool allowed) { calls.push_back(allowed); };
    DesktopApp app(1, std::nullopt, h);
    app.setSleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_EQ(app.sleepTimeout(), SleepTimeout::NeverSleep);
    app.setSleepTimeout(SleepTimeout::SystemSetting);
    app.setSleepTimeout(SleepTimeout::NeverSleep);
  }
  // ...and back on when the run ends with it off.
  EXPECT_EQ(calls, (std::vector<bool>{false, true, false, true}));
}

}  // namespace
}  // namespace sp::desktop
