// The headless runner killed at seeded moments while the bot plays the campaign on a
// store file: every reopened store is intact and holds every write the runner reported
// as saved before the kill, and nothing else but the one write in flight.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "engine/log.h"
#include "engine/prefs/prefs.h"
#include "tests/prefs/killed_writer.h"
#include "tests/prefs/pipe_values.h"
#include "tests/prefs/temp_dir.h"

namespace sp {
namespace {

namespace fs = std::filesystem;
using testing_prefs::ChildProcess;
using testing_prefs::onlyACutOffWrite;
using testing_prefs::readLine;
using testing_prefs::TempDir;

constexpr int kReportFd = 3;

struct Value {
  bool isFloat = false;
  std::int32_t i = 0;
  float f = 0;
  bool operator==(const Value&) const = default;
};
using Contents = std::map<std::string, Value>;

// What the runner's --report-writes lines tell: the writes saved, and the one begun
// but not yet saved.
struct Reports {
  Contents saved;
  std::optional<std::pair<std::string, Value>> inFlight;

  // "saving KEY int|float VALUE" before the write, "saved" once it has returned.
  bool take(const std::string& line) {
    if (line == "saved") {
      if (!inFlight) return false;
      saved[inFlight->first] = inFlight->second;
      inFlight.reset();
      return true;
    }
    std::istringstream in(line);
    std::string word, key, type, value;
    if (!(in >> word >> key >> type >> value) || word != "saving" || inFlight) return false;
    char* end = nullptr;
    Value v;
    if (type == "int") {
      v.i = static_cast<std::int32_t>(std::strtol(value.c_str(), &end, 10));
    } else if (type == "float") {
      v.isFloat = true;
      v.f = std::strtof(value.c_str(), &end);
    } else {
      return false;
    }
    if (*end) return false;
    inFlight.emplace(key, v);
    return true;
  }
};

Contents contentsOf(const Prefs& prefs) {
  Contents out;
  for (const auto& e : prefs.entries())
    out[e.key] = Value{e.isFloat, e.isFloat ? 0 : e.intValue, e.isFloat ? e.floatValue : 0};
  return out;
}

// The keys whose values differ, for the failure message.
std::string differences(const Contents& got, const Contents& want) {
  std::string out;
  for (const auto& [key, value] : want)
    if (!got.contains(key) || !(got.at(key) == value)) out += " " + key;
  for (const auto& [key, value] : got)
    if (!want.contains(key)) out += " +" + key;
  return out;
}

// The next report, or false when the pipe closed; a runner silent for a minute has hung
// (the bound is generous: a sanitizer build under load reports many times a second).
bool nextReport(int fd, std::string& line, bool& hung) {
  pollfd p{fd, POLLIN, 0};
  hung = poll(&p, 1, 60'000) == 0;
  return !hung && readLine(fd, line);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RunnerCrash, KilledCampaignLeavesAnIntactStoreWithEveryReportedWrite) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  const fs::path errors = dir.path() / "stderr.txt";
  std::mt19937 rng(0xc4a5);
  Contents before;  // what the store held when this runner started
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::string seed = std::to_string(std::uniform_int_distribution<int>(1, 1000)(rng));
    // Kill after a seeded number of reports (0: while it is still starting).
    const int killAfter = std::uniform_int_distribution<int>(0, 240)(rng);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ChildProcess child;
    child.pid = fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // not left running when the test is stopped
      const int out = open("/dev/null", O_WRONLY);
      const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(fds[1], kReportFd) < 0) _exit(126);
      execl(SP_SIM, SP_SIM, "--autoplay", "--quiet", "--seed", seed.c_str(), "--store", file.c_str(), "--report-writes",
            std::to_string(kReportFd).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    child.fd = fds[0];

    Reports reports{before, {}};
    std::string line;
    bool hung = false;
    for (int seen = 0; seen < killAfter && nextReport(child.fd, line, hung); ++seen)
      ASSERT_TRUE(reports.take(line)) << line;
    ASSERT_FALSE(hung) << "the runner reported nothing for a minute: " << slurp(errors);
    ASSERT_EQ(kill(child.pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    child.pid = -1;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the runner ended by itself (" << status << "): " << slurp(errors);
    // What is still in the pipe was reported after its write had returned, too.
    while (nextReport(child.fd, line, hung)) ASSERT_TRUE(reports.take(line)) << line;
    // A write the store could not save would have been reported all the same.
    EXPECT_EQ(slurp(errors).find("error"), std::string::npos) << slurp(errors);

    Log log;
    auto prefs = Prefs::openFile(file, log);
    ASSERT_TRUE(onlyACutOffWrite(log)) << log.entries()[0].text;
    const Contents got = contentsOf(*prefs);
    // Every saved write, and the one in flight either saved or not at all.
    Contents withInFlight = reports.saved;
    if (reports.inFlight) withInFlight[reports.inFlight->first] = reports.inFlight->second;
    EXPECT_TRUE(got == reports.saved || got == withInFlight)
        << "keys not as saved:" << differences(got, reports.saved)
        << "; in flight: " << (reports.inFlight ? reports.inFlight->first : "nothing");
    before = got;
  }
}

}  // namespace
}  // namespace sp
