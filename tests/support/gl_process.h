#pragma once
// Starting one of our GL programs from a test with the environment a GL process needs
// here: no sound device, no leak check (Mesa leaks from its unloaded modules), and
// SDL's offscreen video driver, or a virtual X server through xvfb-run; the log file in
// the run's own folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace sp::testing_support {

inline constexpr int kNoGl = 77;  // our GL programs' exit code when no context can be had

struct ProcessRun {
  int exitCode = -1;
  std::string output, errors;
};

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "";
  for (std::size_t i = 0; i <= dirs.size();) {
    const std::size_t j = std::min(dirs.find(':', i), dirs.size());
    if (j > i && access((dirs.substr(i, j - i) + "/" + program).c_str(), X_OK) == 0) return true;
    i = j + 1;
  }
  return false;
}

// Runs `args` (args[0] the program, looked up on PATH) to its end with standard input
// from /dev/null and its output kept in `dir`.
inline ProcessRun runGlProcess(std::vector<std::string> args, const std::filesystem::path& dir, bool xvfb = false) {
  std::vector<std::string> env;
  std::string asan = "detect_leaks=0";
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    if (var.starts_with("ASAN_OPTIONS=")) {
      asan = var.substr(13) + ":detect_leaks=0";
      continue;
    }
    if (var.starts_with("SDL_VIDEODRIVER=") || var.starts_with("SDL_AUDIODRIVER=") ||
        var.starts_with("XDG_STATE_HOME="))
      continue;
    env.push_back(var);
  }
  env.push_back("ASAN_OPTIONS=" + asan);
  // The game's log file goes beside the run's output, never into the home folder.
  env.push_back("XDG_STATE_HOME=" + (dir / "state").string());
  env.push_back("SDL_AUDIODRIVER=dummy");
  if (xvfb)
    args.insert(args.begin(), {"xvfb-run", "-a"});
  else
    env.push_back("SDL_VIDEODRIVER=offscreen");
  auto pointers = [](std::vector<std::string>& v) {
    std::vector<char*> p;
    p.reserve(v.size() + 1);
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  std::vector<char*> argv = pointers(args), envp = pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const auto out = dir / "stdout.txt", err = dir / "stderr.txt";
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ProcessRun run;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.errors = "cannot start " + args[0];
    return run;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = slurp(out);
  run.errors = slurp(err);
  return run;
}

// Plays a scenario script in the game's hidden window (`game`, the executable) at
// 1280 x 720 with a fixed step, seed 7 and date, its store in `dir`: on the offscreen
// driver, and once more under a virtual X server when that finds no GL context (kNoGl
// when neither has one).
inline ProcessRun playScenarioInWindow(const std::string& game, const std::filesystem::path& script,
                                       const std::filesystem::path& dir) {
  const std::vector<std::string> args{
      game, "--hidden", "--step",     "0.0166667",  "--size",        "1280x720", "--seed",
      "7",  "--date",   "2026-06-01", "--scenario", script.string(), "--store",  (dir / "store.db").string()};
  ProcessRun r = runGlProcess(args, dir, false);
  if (r.exitCode == kNoGl && onPath("xvfb-run")) r = runGlProcess(args, dir, true);
  return r;
}

}  // namespace sp::testing_support
