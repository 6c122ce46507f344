// Start-up: from starting a process to its first frame, headless and in a window, as
// the player waits for it. Each run spawns the executable built beside this benchmark
// (build/<preset>/app/) with the flag that quits after the first frame; run it pinned
// to one core (taskset -c 0) for the figure the targets speak of.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/frame_times.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path appDir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("app") : self.parent_path().parent_path() / "app";
}

// Runs the command to its end; its exit code, or -1 when it could not start or was killed.
int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // posix_spawn takes char* but does not write through it.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast)
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));

  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (started != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void timeStartUps(benchmark::State& state, const std::vector<std::string>& command, double targetMs) {
  if (!fs::exists(command[0])) {
    state.SkipWithError((command[0] + " is not built").c_str());
    return;
  }
  sp::bench::FrameTimes times;
  int failed = 0;
  for (auto _ : state)
    times.time(state, [&] {
      if (const int code = run(command); code != 0) failed = code;
    });
  if (failed != 0) {
    state.SkipWithError((command[0] + " exited with " + std::to_string(failed)).c_str());
    return;
  }
  times.report(state, {.p99Us = targetMs * 1000});
}

void BM_StartUpHeadless(benchmark::State& state) {
  timeStartUps(state, {(appDir() / "strikepoint-sim").string(), "--frames", "1"}, 50);
}
BENCHMARK(BM_StartUpHeadless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// SDL's offscreen video driver (a GL context on Mesa without any display) and its dummy
// sound, unless the environment chooses others; the store is a fresh file.
void BM_StartUpWindowed(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string dir = (fs::temp_directory_path() / "strikepoint-startup-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder for the store");
    return;
  }
  timeStartUps(state,
               {(appDir() / "strikepoint").string(), "--hidden", "--quit-after", "0", "--store",
                (fs::path(dir) / "store.db").string()},
               300);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_StartUpWindowed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
