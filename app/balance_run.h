#pragma once
// Runs the balance report's campaigns: one game per (profile, seed), on as many
// threads as asked (each game has its own engine), and writes the report's files.
#include <string>
#include <vector>

namespace sp::sim {

struct ReportOptions {
  std::string dir;           // written: report.html, levels.csv
  int levelsPerMode = 0;     // 0: every level; else the first N of each mode
  int seeds = 10;            // seeds 1..seeds
  int jobs = 0;              // threads; 0: the machine's hardware threads
  int maxAttempts = 5;       // a level lost this often is given up and the run goes on
  double step = 1.0 / 60.0;  // seconds a frame
  std::vector<std::string> profiles{"newcomer", "average", "expert"};
};

// Plays every campaign, prints a line per finished one to stderr and the headline
// figures to stdout, and writes the files. Returns 0, or 1 with a message on stderr
// when a game stopped or a file could not be written.
int runBalanceReport(const ReportOptions& options);

}  // namespace sp::sim
