// strikepoint: the game in a window. The same scenes and code as the headless runner,
// drawn every frame with OpenGL, played with mouse, keyboard or touch, with sound.
// Exit codes: 0 done, 1 failed (a scenario line, a screenshot, the autoplay stuck),
// 2 bad arguments, 77 no window or GL context on this machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/campaign.h"
#include "app/desktop/desktop_host.h"
#include "app/desktop/frame_stats.h"
#include "app/desktop/options.h"
#include "app/play_state.h"
#include "app/replay.h"
#include "app/scenario.h"
#include "app/version.h"
#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/engine.h"
#include "game/game.h"
#include "level/game_manager.h"

namespace {

using sp::desktop::Clock;
constexpr int kNoGl = 77;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Measured in real time, not game time, so a fixed step does not shift the moment; without the
// option it is never due.
bool quitDue(const sp::desktop::Options& o, sp::Engine& e) {
  return o.quitAfter && e.time().realTime() >= *o.quitAfter;
}

// Frames on real time (or the fixed step) until the window closes or time is up.
void runLoop(sp::desktop::DesktopHost& host, const sp::desktop::Options& o, bool (*done)(sp::desktop::DesktopHost&)) {
  // Starting from now keeps the time spent on start-up out of the first step.
  Clock::time_point last = Clock::now();
  // The conditions are tested before each frame, so no frame runs if one holds already. done is a
  // plain function pointer: a lambda passed here cannot capture and must find its state through
  // the host. Null means no extra condition.
  while (!host.closed() && !quitDue(o, host.engine()) && !(done && done(host))) {
    const Clock::time_point now = Clock::now();
    // The engine clamps a long real step (the window dragged, the machine busy).
    const double step = o.step ? *o.step : std::chrono::duration<double>(now - last).count();
    // The mark is the time read before the frame, so the frame's own cost goes into the next step:
    // after a 20 ms frame the next step is about 0.020 s.
    last = now;
    host.frame(step);
  }
}

// Looked up by path on every call instead of being kept as a pointer, so a caller never holds a
// driver that has gone; null when the object or its component is missing.
sp::sim::CampaignDriver* driverOf(sp::Engine& e) {
  sp::Object* o = e.scenes().persistent().findByPath("CampaignDriver");
  return o ? o->get<sp::sim::CampaignDriver>() : nullptr;
}

int autoplay(sp::desktop::DesktopHost& host, const sp::desktop::Options& o) {
  host.setBot(true);
  // The driver hangs under the persistent root so that it outlives the scene changes it causes by
  // going through menus and levels.
  host.engine().scenes().persistent().createObject("CampaignDriver").add<sp::sim::CampaignDriver>();
  runLoop(host, o, [](sp::desktop::DesktopHost& h) {
    const sp::sim::CampaignDriver* d = driverOf(h.engine());
    // A missing driver ends the loop too, since nothing would then press the buttons; the code
    // below turns that into exit code 1.
    return !d || d->result.finished || !d->result.stuck.empty();
  });
  const sp::sim::CampaignDriver* d = driverOf(host.engine());
  if (!d) return 1;
  const auto& r = d->result;
  // "ended" means the window closed or the time ran out before the driver finished or got stuck;
  // that still returns 0. The temporary string behind c_str() lives until printf returns.
  std::printf("autoplay: %s\n", r.finished ? "finished" : !r.stuck.empty() ? ("stopped: " + r.stuck).c_str() : "ended");
  // Indexed by mode number, with an empty entry for the unused 0; a mode added to the driver's
  // list needs a name here.
  const char* names[] = {"", "Shooting", "Zombies", "Bomb"};
  for (int m : d->modes) std::printf("  %-9s won %d, lost %d\n", names[m], r.won[m], r.lost[m]);
  return r.stuck.empty() ? 0 : 1;
}

// What a phone-class device must hold on the busiest level at the default quality.
constexpr double kTargetFps = 60, kTargetP99Ms = 16.7, kTargetPeakMb = 150;
// Indexed by the render quality's enum value, so the order must follow that enum.
constexpr const char* kQualityNames[] = {"low", "medium", "high"};

// The process's peak resident memory, from /proc (Linux only).
std::optional<double> peakMemoryMb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return std::nullopt;
  std::optional<double> mb;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    long kb = 0;
    // Only the VmHWM line yields 1, so all others leave mb alone. The figure is in kB: 153600
    // becomes 150 MB.
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) mb = static_cast<double>(kb) / 1024.0;
  }
  std::fclose(f);
  return mb;
}

// The busiest level: Zombies mode, its last level, with the bot playing; a level that
// ends is started again so the measurement stays on it.
int bench(sp::desktop::DesktopHost& host, const sp::desktop::Options& o) {
  sp::Engine& e0 = host.engine();
  // The choices are written before the scene is loaded so that the level starts with them. The
  // benchmark's host has an in-memory store, so the player's saved choices are not touched.
  e0.prefs().setInt(sp::keys::SelectedMode, sp::kModeZombies);
  e0.prefs().setInt(sp::keys::SelectedLevel, sp::progressCap(sp::kModeZombies));
  e0.prefs().setInt(sp::keys::SelectedWeapon, 0);
  // Without the option the quality stays as the preferences have it.
  if (o.benchQuality) e0.prefs().setInt(sp::keys::GraphicsQuality, *o.benchQuality);
  e0.scenes().load(sp::levelSceneOf(sp::kModeZombies));
  host.setBot(true);
  // Each frame advances the game equally however long it takes to draw, so a slow machine plays
  // the same amount of game per frame as a fast one.
  const double step = o.step ? *o.step : 1.0 / 60.0;
  // At the default step these 30 frames are half a second of game time.
  for (int i = 0; i < 30; ++i) host.frame(step);  // the level switches in; the first frames warm caches
  host.finishDrawing();                           // the warm-up's drawing is not counted either
  std::vector<double> frames;
  int restarts = 0;
  double worst = 0, worstAt = 0;
  const Clock::time_point start = Clock::now();
  while (!host.closed() && msBetween(start, Clock::now()) < *o.benchSeconds * 1000) {
    const Clock::time_point t0 = Clock::now();
    host.frame(step);
    // Waiting for the drawing inside the timed span charges its cost to this frame instead of a
    // later one.
    host.finishDrawing();
    frames.push_back(msBetween(t0, Clock::now()));
    if (frames.back() > worst) {
      worst = frames.back();
      worstAt = host.engine().time().time();
    }
    // Fetched anew each frame because a restart replaces the level's objects. This check falls
    // outside the timed span.
    sp::GameManager* gm = sp::GameManager::gameManager(host.engine());
    if (gm && ((gm->WinCanvas && gm->WinCanvas->activeSelf()) || (gm->DeathCanvas && gm->DeathCanvas->activeSelf()))) {
      host.engine().scenes().load(sp::levelSceneOf(sp::kModeZombies));
      ++restarts;
    }
  }
  const sp::desktop::FrameStats s = sp::desktop::summarize(frames);
  const auto size = host.windowSize();
  std::printf("bench: Zombies mode, level %d, bot playing, %dx%d, %s\n", sp::progressCap(sp::kModeZombies) + 1,
              size.width, size.height, host.rendererDescription().c_str());
  if (const sp::RenderStats* r = host.renderStats())
    std::printf(
        "  quality %s: the 3D view at %dx%d; last frame: %d objects drawn, %d culled, %d UI quads, "
        "%d draw calls, %d triangles\n",
        kQualityNames[static_cast<int>(host.renderQuality())], r->renderWidth, r->renderHeight, r->objects, r->culled,
        r->uiQuads, r->drawCalls, r->triangles);
  // The seconds printed are wall time, including the work between frames, while the fps comes from
  // the frame times alone, so dividing the two printed figures can give a slightly lower rate.
  std::printf("  %zu frames in %.1f s: %.1f fps; frame time mean %.2f ms, median %.2f ms, p99 %.2f ms, worst %.2f ms\n",
              s.frames, msBetween(start, Clock::now()) / 1000, s.fps, s.meanMs, s.medianMs, s.p99Ms, s.worstMs);
  std::printf("  the slowest frame at %.2f s of game time; the level restarted %d times\n", worstAt, restarts);
  const std::optional<double> peakMb = peakMemoryMb();
  if (peakMb)
    std::printf("  peak memory (VmHWM) %.1f MB\n", *peakMb);
  else
    std::printf("  peak memory: not known on this system\n");
  // All limits must hold together: 75 fps with a p99 of 16.8 ms is still a miss. An unknown peak
  // memory is left out of the verdict.
  const bool met = s.fps >= kTargetFps && s.p99Ms <= kTargetP99Ms && (!peakMb || *peakMb <= kTargetPeakMb);
  std::printf("  target: >= %.0f fps, p99 <= %.1f ms, peak memory <= %.0f MB: %s\n", kTargetFps, kTargetP99Ms,
              kTargetPeakMb, met ? "met" : "missed");
  // A missed target is only reported; it does not change the exit code.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point started = Clock::now();
  sp::desktop::Options o;
  std::string error;
  bool help = false;
  if (!sp::desktop::parseOptions(std::vector<std::string>(argv + 1, argv + argc), o, error, help)) {
    std::cerr << "strikepoint: " << error << "\n" << sp::desktop::kUsage;
    return 2;
  }
  if (help) {
    std::cout << sp::desktop::kUsage;
    return 0;
  }
  if (o.version) {
    std::cout << "strikepoint " << sp::kVersion << "\n";
    return 0;
  }

  // A replay starts as its recording did; a recording keeps the seed and a fixed step.
  std::optional<sp::sim::Recording> replaying;
  if (!o.replay.empty()) {
    replaying = sp::sim::Recording::load(o.replay, error);
    // error carries the first failure through the checks, each of which runs only while it is
    // empty. The date check reads the recording, so it relies on load having set error when it
    // returned nothing.
    if (replaying) error = sp::sim::refusal(*replaying, o.replay);
    if (replaying && error.empty() && replaying->session != "window")
      error = o.replay + ": recorded by the runner (" + replaying->session + "): strikepoint-sim --replay plays it";
    const auto date = replaying ? sp::Date::parse(replaying->date) : std::nullopt;
    if (error.empty() && !date) error = o.replay + ": the date '" + replaying->date + "' is not a date";
    if (!error.empty()) {
      std::cerr << "strikepoint: " << error << "\n";
      return 2;
    }
    // The recording's values replace those from the command line, and its store is used in place
    // of a store file.
    o.seed = replaying->seed;
    o.offline = replaying->offline;
    o.date = *date;
    o.step = replaying->step;
    o.openStore = sp::sim::recordedStore(*replaying);
  }
  if (!o.record.empty()) {
    // The seed is fixed here, before the host is built, so that the game and the tape get the same
    // one. Setting the lowest bit keeps it from being zero: 1000 becomes 1001.
    if (!o.seed) o.seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) | 1u;
    if (!o.step) o.step = 1.0 / 60.0;
  }
  // The host takes its own copy of the options, so every change to o has to come before this.
  sp::desktop::DesktopHost host(o, o.benchSeconds.has_value());
  std::unique_ptr<sp::sim::Tape> tape;
  if (replaying) {
    // The recording moves into the tape; replaying must not be read after this.
    tape = std::make_unique<sp::sim::Tape>(sp::sim::Tape::Mode::Replay, std::move(*replaying));
  } else if (!o.record.empty()) {
    const sp::Date d = o.date.value_or(host.engine().app().localDate());
    char date[16];
    // Written in the form a replay parses back; ten characters and the terminator fit for a
    // four-digit year.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
    tape = std::make_unique<sp::sim::Tape>(sp::sim::Tape::Mode::Record,
                                           sp::sim::startRecording(host.engine(), o.seed, date, *o.step, "window", 60));
  }
  // The host gets a plain pointer while main keeps ownership. It is set before the first frame so
  // that the tape covers the run from its start, and is null when neither recording nor replaying.
  host.tape = tape.get();
  const Clock::time_point gameReady = Clock::now();
  if (auto e = host.open("Strikepoint")) {
    std::cerr << "strikepoint: " << *e << "\n";
    return kNoGl;
  }
  const Clock::time_point windowReady = Clock::now();
  if (o.verbose) std::fprintf(stderr, "strikepoint: renderer %s\n", host.rendererDescription().c_str());

  host.game().launch();
  const double step = o.step ? *o.step : 1.0 / 60.0;
  // On real time the first frame advances nothing; with a fixed step it counts as a full step,
  // like those after it.
  host.frame(o.step ? step : 0.0);  // the first scene switches in and is drawn
  if (o.verbose && host.firstPresent())
    std::fprintf(stderr,
                 "strikepoint: start-up %.1f ms (game %.1f ms, window and renderer %.1f ms, first frame %.1f ms)\n",
                 msBetween(started, *host.firstPresent()), msBetween(started, gameReady),
                 msBetween(gameReady, windowReady), msBetween(windowReady, *host.firstPresent()));
  // Sound after the first picture: opening a device can take a while. A run that ends
  // with its first frame plays nothing, and closing the device waits out its thread.
  const bool endsNow = quitDue(o, host.engine()) && !o.benchSeconds && !o.autoplay && o.scenario.empty();
  if (!endsNow) {
    if (auto e = host.openAudio())
      std::fprintf(stderr, "strikepoint: %s; the game runs silent\n", e->c_str());
    else if (o.verbose)
      std::fprintf(stderr, "strikepoint: sound through SDL's %s driver\n", host.audioDriver().c_str());
  }

  int result = 0;
  // The first mode that applies wins: benchmark, autoplay, scenario, replay, then ordinary play.
  if (o.benchSeconds) {
    result = bench(host, o);
  } else if (o.autoplay) {
    result = autoplay(host, o);
  } else if (!o.scenario.empty()) {
    sp::sim::ScenarioRunner runner(host, std::cout);
    runner.setStep(step);
    host.install(runner);
    result = runner.runFile(o.scenario);
    if (host.closed() && !host.engine().app().quitRequested())
      std::fprintf(stderr, "strikepoint: the window was closed; the script ran on without it\n");
  } else if (tape && tape->mode() == sp::sim::Tape::Mode::Replay) {
    // Stops at the end of the recording or at the first departure from it, whichever comes first.
    runLoop(host, o, [](sp::desktop::DesktopHost& h) { return h.tape->ended() || !h.tape->departure().empty(); });
    if (!tape->departure().empty()) {
      std::fprintf(stderr, "strikepoint: %s\n", tape->departure().c_str());
      // A code of its own, so that a replay that departed can be told from an ordinary failure.
      result = 3;
    } else {
      std::printf("replay: %lld frames as recorded\n", tape->frames());
    }
  } else {
    runLoop(host, o, nullptr);
    // The recording is written once, after the loop has ended, whether by closing the window or by
    // the time limit.
    if (tape && !tape->recording().save(o.record, error)) {
      std::fprintf(stderr, "strikepoint: %s\n", error.c_str());
      result = 1;
    }
  }
  // A failed screenshot only turns a success into 1; a more specific code such as 3 is kept.
  if (host.screenshotFailures() && result == 0) result = 1;
  return result;
}
