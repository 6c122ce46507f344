// strikepoint-sim: the game's real scenes without a window. Runs a scenario script, or
// lets the bot play the campaign through the menus (--autoplay).
#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "app/balance_run.h"
#include "app/campaign.h"
#include "app/game_host.h"
#include "app/numbers.h"
#include "app/replay.h"
#include "app/reported_store.h"
#include "app/version.h"
#include "core/saved_state.h"
#include "engine/log_file.h"
#include "kit/bot.h"

namespace {

// Goes to stdout for --help, and to stderr after the error when parse() refuses the command line.
constexpr const char* kUsage =
    "usage: strikepoint-sim [--store FILE] [--seed N] [--date YYYY-MM-DD] [--offline] [--step SECONDS] [--locale L]\n"
    "                       [--profile NAME] SCRIPT\n"
    "       strikepoint-sim --autoplay [--mode M] [--levels N] [--max-attempts N] [--min-speed X] [--quiet]\n"
    "                       [--store FILE] [--seed N] [--date YYYY-MM-DD] [--profile NAME]\n"
    "       strikepoint-sim --frames N [--store FILE] [--seed N] [--date YYYY-MM-DD] [--offline] [--step SECONDS]\n"
    "       strikepoint-sim --replay FILE [--hash-every N]\n"
    "       strikepoint-sim --report DIR [--levels N] [--seeds N] [--jobs N] [--max-attempts N] [--profile NAME]\n"
    "       strikepoint-sim --version | --help\n"
    "With a script, --autoplay or --frames, --record FILE records the run (the seed, the store, every\n"
    "frame's input) and --hash-every N prints and keeps a hash of the game's state every N frames;\n"
    "--replay FILE plays a recording again and stops where its hashes depart from the recording's.\n"
    "--report DIR plays the campaign with the newcomer, average and expert bots over seeds 1..N\n"
    "(10), on N threads (the hardware's), the first --levels N of each mode (all), giving a level up\n"
    "after --max-attempts lost ones (5), and writes DIR/report.html and DIR/levels.csv; --profile\n"
    "NAME plays that profile alone.\n"
    "With --store, --report-writes FD reports each write to the store on that file descriptor.\n"
    "  --log   also keep the whole log in $XDG_STATE_HOME/strikepoint/strikepoint-sim.log\n"
    "          (by default ~/.local/state/strikepoint/), as the desktop game keeps its own\n";

// Everything a run needs to know. parse() fills it from the command line, and for --replay
// startReplay() then overwrites the parts that the recording decides. Zero or an empty string
// stands for "not given" in mode, levels, frames, hashEvery, seeds, jobs, script, record, replay
// and report.
struct Options {
  sp::GameOptions game;
  double step = 1.0 / 60.0;
  std::string script;
  bool autoplay = false;
  int mode = 0;
  int levels = 0;
  int maxAttempts = 6;
  double minSpeed = 0;  // game seconds per CPU second; 0: no floor
  // -1 means no reporting; the option itself accepts numbers from 1 up.
  int reportFd = -1;
  bool quiet = false;
  long long frames = 0;             // run this many frames of the game as it starts, then exit
  std::string profile = "average";  // how well the bot plays
  std::string record, replay;
  int hashEvery = 0;
  std::string report;  // the balance report's folder
  int seeds = 0, jobs = 0;
  // Set when the user typed the option. maxAttempts and profile have non-empty defaults for
  // autoplay, so their values alone cannot show main() whether to override the report's own
  // defaults.
  bool attemptsGiven = false, profileGiven = false;
};

// Fills `o` from the arguments, then checks which options go together. A bad argument returns
// false at once; the checks after the loop only set `error`, a later one replacing an earlier one,
// and the result is whether it stayed empty.
bool parse(int argc, char** argv, Options& o, std::string& error) {
  // A fixed day instead of today's, so two runs with the same options start from the same date;
  // --date replaces it.
  o.game.date = sp::Date{2026, 1, 1};
  o.game.logEcho = sp::LogLevel::Warning;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value and moves `i` past it, so the loop does not
    // read it again as an option. The value is not inspected: in `--store --quiet` the store file
    // is named "--quiet". Null means the arguments ran out and `error` is set.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    // Reads a whole number within lo..hi, both included. On failure `out` is left alone and
    // `error` names the option and the range, so callers only return false.
    auto integer = [&](const char* name, long long lo, long long hi, long long& out) {
      const char* v = value(name);
      if (!v) return false;
      const auto parsed = sp::wholeNumber<long long>(v, lo, hi);
      if (!parsed) {
        error = std::string(name) + ": '" + v + "' is not a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi);
        return false;
      }
      out = *parsed;
      return true;
    };
    long long n = 0;
    if (arg == "--store") {
      const char* v = value("--store");
      if (!v) return false;
      o.game.storeFile = v;
    } else if (arg == "--seed") {
      if (!integer("--seed", 0, 1LL << 62, n)) return false;
      o.game.seed = static_cast<std::uint64_t>(n);
    } else if (arg == "--date") {
      const char* v = value("--date");
      if (!v) return false;
      const auto d = sp::Date::parse(v);
      if (!d) {
        error = std::string("--date: '") + v + "' is not a date YYYY-MM-DD";
        return false;
      }
      o.game.date = *d;
    } else if (arg == "--locale") {
      const char* v = value("--locale");
      if (!v) return false;
      o.game.locale = v;
    } else if (arg == "--offline") {
      o.game.offline = true;
    } else if (arg == "--step") {
      const char* v = value("--step");
      if (!v) return false;
      char* end = nullptr;
      o.step = std::strtod(v, &end);
      // An empty value leaves *v at the terminator, and trailing text such as "0.1s" leaves *end
      // at 's'. The range is written as a negated "inside" test so that NaN, which fails every
      // comparison, is refused too.
      if (!*v || *end || !(o.step > 0 && o.step <= 0.25)) {
        error = std::string("--step: '") + v + "' must be a number of seconds above 0 and at most 0.25";
        return false;
      }
    } else if (arg == "--profile") {
      const char* v = value("--profile");
      if (!v) return false;
      // Checked here so that a mistyped profile stops the program before a game is built.
      if (!sp::kit::botProfile(v)) {
        error = std::string("--profile: no bot profile '") + v + "' (" + std::string(sp::kit::kBotProfiles) + ")";
        return false;
      }
      o.profile = v;
      o.profileGiven = true;
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--mode") {
      if (!integer("--mode", 1, 3, n)) return false;
      o.mode = static_cast<int>(n);
    } else if (arg == "--levels") {
      if (!integer("--levels", 1, 50, n)) return false;
      o.levels = static_cast<int>(n);
    } else if (arg == "--max-attempts") {
      if (!integer("--max-attempts", 1, 1000, n)) return false;
      o.maxAttempts = static_cast<int>(n);
      o.attemptsGiven = true;
    } else if (arg == "--report") {
      const char* v = value("--report");
      if (!v) return false;
      if (!*v) {
        error = "--report needs a folder";
        return false;
      }
      o.report = v;
    } else if (arg == "--seeds") {
      if (!integer("--seeds", 1, 10000, n)) return false;
      o.seeds = static_cast<int>(n);
    } else if (arg == "--jobs") {
      if (!integer("--jobs", 1, 1024, n)) return false;
      o.jobs = static_cast<int>(n);
    } else if (arg == "--min-speed") {
      const char* v = value("--min-speed");
      if (!v) return false;
      char* end = nullptr;
      o.minSpeed = std::strtod(v, &end);
      // Same form as for --step: empty text, trailing text and NaN are refused, and the upper
      // bound keeps out infinity.
      if (!*v || *end || !(o.minSpeed > 0 && o.minSpeed < 1e9)) {
        error = std::string("--min-speed: '") + v + "' must be a number above 0";
        return false;
      }
    } else if (arg == "--report-writes") {
      if (!integer("--report-writes", 1, 1000000, n)) return false;
      o.reportFd = static_cast<int>(n);
    } else if (arg == "--frames") {
      if (!integer("--frames", 1, 2147483647, n)) return false;
      o.frames = n;
    } else if (arg == "--record" || arg == "--replay") {
      const char* v = value(arg.c_str());
      if (!v) return false;
      (arg == "--record" ? o.record : o.replay) = v;
    } else if (arg == "--hash-every") {
      if (!integer("--hash-every", 1, 1000000, n)) return false;
      o.hashEvery = static_cast<int>(n);
    } else if (arg == "--log") {
      o.game.logFile = sp::GameOptions::LogFileOptions{sp::defaultLogDir(), "strikepoint-sim", {}};
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "-h" || arg == "--help") {
      // Exits on the spot, so arguments after it are never looked at and no script is required.
      std::cout << kUsage;
      std::exit(0);
    } else if (arg == "--version") {
      std::cout << "strikepoint-sim " << sp::kVersion << "\n";
      std::exit(0);
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option '" + arg + "'";
      return false;
    } else if (o.script.empty()) {
      o.script = arg;
    } else {
      error = "only one script can be run";
      return false;
    }
  }
  if ((o.seeds || o.jobs) && o.report.empty()) error = "--seeds and --jobs belong to --report";
  // A report is judged by this rule alone. Returning here skips the check further down that a
  // script, --autoplay or --frames is needed, which a report would fail.
  if (!o.report.empty()) {
    if (o.autoplay || o.frames || !o.script.empty() || !o.replay.empty() || !o.record.empty() || o.mode ||
        o.game.storeFile || o.hashEvery)
      error =
          "--report plays campaigns of its own: no script, --autoplay, --frames, --replay, --record, --mode, "
          "--store or --hash-every with it";
    return error.empty();
  }
  if (!o.replay.empty() && (o.frames || o.autoplay || !o.script.empty() || !o.record.empty()))
    error = "--replay plays the run its recording holds: no script, --autoplay, --frames or --record with it";
  // A replay also leaves early: its script, autoplay or frame count comes from the recording's
  // session in startReplay(), so none is expected on the command line.
  if (!o.replay.empty()) return error.empty();
  if (o.frames && (o.autoplay || !o.script.empty())) error = "--frames runs no script and no autoplay";
  if (!o.frames && !o.autoplay && o.script.empty()) error = "a script (or --autoplay, or --frames) is needed";
  if (o.reportFd >= 0 && !o.game.storeFile) error = "--report-writes reports the writes of a --store file";
  // F_GETFD only queries the descriptor and fails with -1 when it is not open, so a wrong number
  // is reported before the game starts and not at the first write.
  if (o.reportFd >= 0 && fcntl(o.reportFd, F_GETFD) == -1)
    error = "--report-writes: " + std::to_string(o.reportFd) + " is not an open file descriptor";
  if (error.empty() && o.reportFd >= 0) {
    // Runs later, when the game opens its store. The file name and descriptor are captured by
    // value, so the function does not depend on `o` staying unchanged.
    o.game.openStore = [file = *o.game.storeFile, fd = o.reportFd](sp::Log& log) {
      return std::make_unique<sp::sim::ReportedStore>(sp::Prefs::openFile(file, log), fd);
    };
  }
  return error.empty();
}

// The recording being made or played (--record, --replay), on the host's frames.
struct Taping {
  // Null when the run is neither recorded, hashed nor replayed.
  std::unique_ptr<sp::sim::Tape> tape;
  bool departed = false;
  void attach(sp::sim::GameHost& host) {
    if (!tape) return;
    host.tape = tape.get();
    // The host is handed a raw tape pointer and a callback holding `this`, so a Taping must stay
    // where it is and outlive the host. main() owns it and passes it by reference, while the hosts
    // are locals of run() and autoplay().
    host.departed = [this] { departed = true; };
  }
};

// Describes the run in one line that startReplay() reads back word by word, so the two must change
// together. Autoplay with no options gives "autoplay 0 0 average 6": mode, levels, profile,
// attempts.
std::string sessionOf(const Options& o) {
  if (o.autoplay)
    return "autoplay " + std::to_string(o.mode) + " " + std::to_string(o.levels) + " " + o.profile + " " +
           std::to_string(o.maxAttempts);
  if (o.frames) return "frames " + std::to_string(o.frames);
  return "script " + o.script;
}

// Starts a recording of the run `o` describes, with the store's keys as the game opens it.
void startRecording(const Options& o, sp::sim::GameHost& host, Taping& taping) {
  // --hash-every alone also needs a tape, because the tape is what prints the hashes;
  // finishRecording() then saves nothing.
  if (o.record.empty() && !o.hashEvery) return;
  const sp::Date d = o.game.date.value_or(sp::Date{});
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
  sp::sim::Recording rec = sp::sim::startRecording(host.engine(), o.game.seed, date, o.step, sessionOf(o), o.hashEvery);
  rec.offline = o.game.offline;
  rec.locale = o.game.locale;
  taping.tape = std::make_unique<sp::sim::Tape>(sp::sim::Tape::Mode::Record, std::move(rec));
  taping.tape->hashOut = o.hashEvery ? stdout : nullptr;
  taping.attach(host);
}

// Writes the recording, if one was asked for; false when it could not be written.
bool finishRecording(const Options& o, Taping& taping) {
  // Having nothing to save counts as success, so callers can turn false straight into exit code 1.
  if (o.record.empty() || !taping.tape) return true;
  std::string error;
  if (taping.tape->recording().save(o.record, error)) return true;
  std::cerr << "strikepoint-sim: " << error << "\n";
  return false;
}

// Lets the campaign driver play until it finishes, gets stuck or the replay ends, then prints the
// totals. Returns 0 only when the campaign finished, no level was skipped, the speed floor held
// and the recording, if any, was written.
int autoplay(const Options& o, Taping& taping) {
  sp::sim::GameHost host(o.game);
  // A tape already present is a replay's. A new recording has to begin before launch(), so that it
  // holds the store as the game finds it and not as launch() leaves it.
  if (!taping.tape) startRecording(o, host, taping);
  taping.attach(host);
  host.game().launch();
  host.setBotProfile(o.profile);
  sp::Engine& engine = host.engine();
  auto& driver = host.startCampaign();
  // Mode 0 keeps the driver's own list of modes; `--mode 2` narrows it to {2}.
  if (o.mode) driver.modes = {o.mode};
  driver.levelsPerMode = o.levels;
  driver.attemptsPerLevel = o.maxAttempts;
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = sp::sim::processCpuSeconds();
  auto lastPrint = wallStart;
  long long frames = 0;
  const sp::sim::Tape* tape = taping.tape.get();
  const bool replaying = tape && tape->mode() == sp::sim::Tape::Mode::Replay;
  // A replay can stop in two further ways: its state departed from the recording, or the recorded
  // frames ran out before the campaign was over.
  while (!driver.result.finished && driver.result.stuck.empty() && !taping.departed && !(replaying && tape->ended())) {
    host.frame(o.step);
    ++frames;
    if (o.quiet) continue;
    const auto now = std::chrono::steady_clock::now();
    // At most about four updates a second. The carriage return and the padding to 110 columns
    // overwrite the previous, perhaps longer, line, and stderr keeps this out of the results on
    // stdout.
    if (now - lastPrint > std::chrono::milliseconds(250)) {
      std::fprintf(stderr, "\r%-110s", driver.progressLine().c_str());
      lastPrint = now;
    }
  }
  if (replaying) return 0;  // the replay's own verdict follows
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double cpu = sp::sim::processCpuSeconds() - cpuStart;
  if (!o.quiet) std::fprintf(stderr, "\r%-110s\n", driver.progressLine().c_str());
  const auto& r = driver.result;
  const double game = engine.time().time();
  // Game time per CPU second of this process: what another process on a busy machine
  // takes from its wall time does not slow it down.
  const double speed = cpu > 0 ? game / cpu : 0.0;
  const bool tooSlow = o.minSpeed > 0 && r.finished && speed < o.minSpeed;
  std::printf("autoplay: %s\n", r.finished ? "finished" : ("stopped: " + r.stuck).c_str());
  for (const auto& s : r.skipped) std::printf("  skipped: %s\n", s.c_str());
  // Indexed by mode number, which starts at 1, hence the empty first entry.
  const char* names[] = {"", "Shooting", "Zombies", "Bomb"};
  std::printf("  bot profile %s\n", host.botProfile().c_str());
  for (int m : driver.modes) std::printf("  %-9s won %d, lost %d\n", names[m], r.won[m], r.lost[m]);
  if (r.mostAttempts > 1) std::printf("  most attempts: %d (%s)\n", r.mostAttempts, r.mostAttemptsAt.c_str());
  std::printf("  coins %d, headshots %d\n", engine.prefs().getInt(sp::keys::PlayerCoins), r.headshots);
  std::printf(
      "  game time %.0f s, wall time %.2f s, CPU time %.2f s, %.0f x real time (game time per CPU second), "
      "%lld frames, peak RSS %.1f MB\n",
      game, wall, cpu, speed, frames, sp::sim::peakResidentMegabytes());
  if (tooSlow) std::printf("autoplay: too slow: %.0f x real time is below --min-speed %g\n", speed, o.minSpeed);
  // The recording is written for a stuck or slow run as well, so that the failure can be replayed.
  if (!finishRecording(o, taping)) return 1;
  return r.finished && r.skipped.empty() && !tooSlow ? 0 : 1;
}

// Plays whichever kind of run `o` describes, for live runs and replays alike, and returns its exit
// code. The order is the same as in autoplay(): host, recording, attach, launch, bot profile.
int run(Options& o, Taping& taping) {
  if (o.autoplay) return autoplay(o, taping);
  sp::sim::GameHost host(o.game);
  if (!taping.tape) startRecording(o, host, taping);
  taping.attach(host);
  host.game().launch();
  host.setBotProfile(o.profile);
  if (o.frames) {
    // The count is fixed beforehand; only a replay that departs from its recording ends it sooner.
    for (long long i = 0; i < o.frames && !taping.departed; ++i) host.frame(o.step);
    return finishRecording(o, taping) ? 0 : 1;
  }
  // A replay plays the script again: what it does besides the input (aim, kill) is part
  // of the run; the input the recording holds takes the place of the script's.
  sp::sim::ScenarioRunner runner(host, std::cout);
  runner.setStep(o.step);
  host.install(runner);
  host.frame(o.step);  // the first scene switches in
  const int code = runner.runFile(o.script);
  // A failed script still gets its recording saved. A failed save gives 1 even when the script
  // passed.
  return finishRecording(o, taping) ? code : 1;
}

// Reads a recording and sets `o` up to play its run again.
bool startReplay(Options& o, Taping& taping, std::string& error) {
  auto rec = sp::sim::Recording::load(o.replay, error);
  if (!rec) return false;
  error = sp::sim::refusal(*rec, o.replay);
  if (!error.empty()) return false;
  const auto date = sp::Date::parse(rec->date);
  if (!date) {
    error = o.replay + ": the date '" + rec->date + "' is not a date";
    return false;
  }
  std::istringstream words(rec->session);
  std::string kind;
  words >> kind;
  if (kind == "autoplay") {
    o.autoplay = true;
    // Same order as sessionOf() writes. A missing or non-numeric word puts the stream in a failed
    // state, which the next line catches along with an unknown profile.
    words >> o.mode >> o.levels >> o.profile >> o.maxAttempts;
    if (!words || !sp::kit::botProfile(o.profile)) error = o.replay + ": a bad session '" + rec->session + "'";
  } else if (kind == "frames") {
    words >> o.frames;
    if (!words || o.frames < 0) error = o.replay + ": a bad session '" + rec->session + "'";
  } else if (kind == "script") {
    // Takes the rest of the line, so a path with spaces survives: "script runs/first day.txt"
    // gives "runs/first day.txt". std::ws drops the space after the kind.
    std::getline(words >> std::ws, o.script);
  } else if (kind == "window") {
    // A windowed run has no script or bot to start again, so it is replayed as a plain count of
    // frames driven by the recorded input.
    o.frames = rec->frames;
  } else {
    error = o.replay + ": a session '" + rec->session + "' this runner cannot play";
  }
  if (!error.empty()) return false;
  // From here the recording wins over the command line: --seed, --offline, --locale, --date and
  // --step given with --replay have no effect, since a different value would make the run another
  // one.
  o.game.seed = rec->seed;
  o.game.offline = rec->offline;
  o.game.locale = rec->locale;
  o.game.date = *date;
  o.step = rec->step;
  o.quiet = true;
  // The store as the recorded run found it, in memory: the replay writes nothing.
  o.game.storeFile.reset();
  o.game.openStore = sp::sim::recordedStore(*rec);
  if (o.hashEvery) rec->hashEvery = o.hashEvery;  // fewer or more checks than recorded
  // Moves the recording into the tape, so everything taken from `rec` has to be read above this
  // line.
  taping.tape = std::make_unique<sp::sim::Tape>(sp::sim::Tape::Mode::Replay, std::move(*rec));
  // Hashes are printed only if --hash-every was given for the replay itself; an interval that
  // comes from the recording prints nothing.
  taping.tape->hashOut = o.hashEvery ? stdout : nullptr;
  return true;
}

}  // namespace

// Exit codes: 0 for success, 1 for a run that failed or a recording that could not be written, 2
// for a bad command line or a recording that cannot be played, 3 for a replay that did not match.
// A report returns its own code.
int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!parse(argc, argv, o, error)) {
    std::cerr << "strikepoint-sim: " << error << "\n" << kUsage;
    return 2;
  }
  if (!o.report.empty()) {
    sp::sim::ReportOptions r;
    r.dir = o.report;
    r.levelsPerMode = o.levels;
    // Seeds, attempts and profiles are passed on only when given, which leaves the defaults of
    // ReportOptions in force otherwise.
    if (o.seeds) r.seeds = o.seeds;
    r.jobs = o.jobs;
    if (o.attemptsGiven) r.maxAttempts = o.maxAttempts;
    if (o.profileGiven) r.profiles = {o.profile};
    r.step = o.step;
    return sp::sim::runBalanceReport(r);
  }
  Taping taping;
  if (!o.replay.empty() && !startReplay(o, taping, error)) {
    std::cerr << "strikepoint-sim: " << error << "\n";
    return 2;
  }
  const int code = run(o, taping);
  // Looked at before `code`, because a run cut short by a departure has no meaningful result of
  // its own.
  if (taping.departed) {
    std::cerr << "strikepoint-sim: " << taping.tape->departure() << "\n";
    return 3;
  }
  // A replay is judged by whether it reached the recording's end, not by the run's result:
  // replaying a script whose `expect` fails as it did before still returns 0.
  if (taping.tape && taping.tape->mode() == sp::sim::Tape::Mode::Replay) {
    if (!taping.tape->ended()) {
      std::cerr << "strikepoint-sim: the replay stopped at frame " << taping.tape->frames()
                << ", before the recording's end at frame " << taping.tape->recording().frames << "\n";
      return 3;
    }
    std::printf("replay: %lld frames as recorded\n", taping.tape->frames());
    return 0;
  }
  return code;
}
