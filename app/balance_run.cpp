/*
 * Plays one bot campaign for each profile and seed on a pool of threads, then turns the plays into
 * a CSV, an HTML page and terminal lines. The job list is fixed before any worker starts. A worker
 * claims the next job index, plays a whole game of its own and stores the outcome in the result
 * slot of the same index. Once the workers have ended, one thread feeds the results to the report
 * in job order, so the order in which games finish does not affect the sums.
 */
#include "app/balance_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "app/balance_report.h"
#include "app/campaign.h"
#include "app/game_host.h"
#include "core/numbering.h"
#include "game/content/weapons.h"

namespace sp::sim {

namespace {

struct Job {
  std::size_t profile = 0;
  std::uint64_t seed = 1;
};

// A non-empty campaign.stuck marks a campaign that stopped early. gameSeconds is read from the
// game's clock, wallSeconds from the machine's.
struct JobResult {
  CampaignResult campaign;
  double gameSeconds = 0;
  double wallSeconds = 0;
};

// Only the seed differs between games; the date is pinned so that the options do not depend on the
// day of the run.
GameOptions gameOptions(std::uint64_t seed) {
  GameOptions game;
  game.seed = seed;
  game.date = Date{2026, 1, 1};
  return game;  // an in-memory store, no log echo: the report speaks for the games
}

JobResult play(const ReportOptions& o, const std::string& profile, std::uint64_t seed) {
  const auto start = std::chrono::steady_clock::now();
  GameHost host(gameOptions(seed));
  host.game().launch();
  host.setBotProfile(profile);
  CampaignDriver& driver = host.startCampaign();
  driver.levelsPerMode = o.levelsPerMode;
  driver.attemptsPerLevel = o.maxAttempts;
  // Without this a level lost maxAttempts times would set stuck and end the loop below; with it
  // the driver gives the level up and opens the next.
  driver.moveOnWhenLost = true;
  while (!driver.result.finished && driver.result.stuck.empty()) host.frame(o.step);
  JobResult r;
  r.campaign = driver.result;
  r.gameSeconds = host.engine().time().time();
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

// The cap has to match CampaignDriver::levelsOf, because the report ignores plays of levels
// missing from this list.
std::vector<balance::Level> campaignLevels(int levelsPerMode) {
  std::vector<balance::Level> levels;
  for (int mode : {kModeShooting, kModeZombies, kModeBomb}) {
    const int n = levelsPerMode > 0 ? std::min(levelsPerMode, levelCount(mode)) : levelCount(mode);
    for (int i = 0; i < n; ++i) levels.push_back({mode, i});
  }
  return levels;
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing flushes the buffer, so a write error that shows only then is still caught by the test
  // below, as is a failed open.
  out.close();
  if (out) return true;
  std::fprintf(stderr, "strikepoint-sim: cannot write %s\n", path.string().c_str());
  return false;
}

}  // namespace

int runBalanceReport(const ReportOptions& o) {
  // Checked before any game is played, so a bad path does not cost a whole run.
  std::error_code ec;
  std::filesystem::create_directories(o.dir, ec);
  if (ec || !std::filesystem::is_directory(o.dir)) {
    std::fprintf(stderr, "strikepoint-sim: --report: cannot make the folder '%s'\n", o.dir.c_str());
    return 1;
  }
  // The weapons for sale, read as a game reads them.
  std::vector<balance::Weapon> forSale;
  {
    GameHost probe(gameOptions(1));
    for (const auto& w : probe.game().content().weapons)
      if (w.price > 0) forSale.push_back({w.name, w.price});
  }
  balance::Report report(o.profiles, campaignLevels(o.levelsPerMode), forSale, o.seeds);

  // The newcomer's campaigns take longest: they go first, so the last ones to finish are short.
  std::vector<Job> jobs;
  for (std::size_t p = 0; p < o.profiles.size(); ++p)
    for (int s = 1; s <= o.seeds; ++s) jobs.push_back({p, static_cast<std::uint64_t>(s)});
  // Sized once and never grown: each worker writes only the slots it claimed, so they need no
  // lock.
  std::vector<JobResult> results(jobs.size());
#ifdef __EMSCRIPTEN__
  const int threads = 1;  // the web build has no threads
#else
  int threads = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // No more threads than jobs, and at least one: 4 jobs on 16 hardware threads start 4.
  threads = std::max(1, std::min<int>(threads, static_cast<int>(jobs.size())));
#endif

  const auto wallStart = std::chrono::steady_clock::now();
  std::atomic<std::size_t> next{0};
  std::mutex printing;
  std::size_t done = 0;
  auto worker = [&] {
    // The atomic post-increment gives each index to one worker. Every worker ends on an index past
    // the list, so 8 jobs on 3 threads leave next at 11.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      const Job& job = jobs[i];
      results[i] = play(o, o.profiles[job.profile], job.seed);
      // Taken after play(), so games run in parallel while the count and its progress line stay in
      // step.
      const std::lock_guard lock(printing);
      ++done;
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
      const JobResult& r = results[i];
      int won = 0, given = 0;
      for (const LevelPlay& p : r.campaign.plays) (p.won ? won : given)++;
      std::fprintf(stderr, "report: %zu/%zu  %s seed %llu: %d won, %d given up, %.0f s game in %.1f s  [%.0f s]%s\n",
                   done, jobs.size(), o.profiles[job.profile].c_str(), static_cast<unsigned long long>(job.seed), won,
                   given, r.gameSeconds, r.wallSeconds, elapsed,
                   r.campaign.stuck.empty() ? "" : ("  stopped: " + r.campaign.stuck).c_str());
    }
  };
#ifdef __EMSCRIPTEN__
  worker();
#else
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  // The results may be read only after these joins.
  for (auto& t : pool) t.join();
#endif
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  double gameSeconds = 0;
  bool allFinished = true;
  // A stopped campaign still adds the plays it completed, but makes the exit code 1.
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    report.add(jobs[i].profile, results[i].campaign.plays);
    gameSeconds += results[i].gameSeconds;
    if (!results[i].campaign.stuck.empty()) allFinished = false;
  }

  char subtitle[256];
  std::snprintf(subtitle, sizeof subtitle,
                "%zu campaigns (%zu profiles x %d seeds), %zu levels each, at most %d attempts a level; %.0f s of "
                "game time in %.1f s on %d threads.",
                jobs.size(), o.profiles.size(), o.seeds, report.levels.size(), o.maxAttempts, gameSeconds, wall,
                threads);
  std::ostringstream csv, html;
  balance::writeLevelsCsv(report, csv);
  balance::writeHtml(report, subtitle, html);
  const std::filesystem::path dir(o.dir);
  // The page is tried only once the CSV has been written.
  const bool written = writeFile(dir / "levels.csv", csv.str()) && writeFile(dir / "report.html", html.str());

  std::printf("report: %s\n", subtitle);
  for (const std::string& line : balance::headlines(report)) std::printf("  %s\n", line.c_str());
  std::printf("  written: %s, %s\n", (dir / "report.html").string().c_str(), (dir / "levels.csv").string().c_str());
  if (!allFinished) std::fprintf(stderr, "strikepoint-sim: --report: a campaign stopped before its end\n");
  return written && allFinished ? 0 : 1;
}

}  // namespace sp::sim
