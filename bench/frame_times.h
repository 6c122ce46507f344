#pragma once
// Per-frame timings for benchmarks whose figure is what a player feels: the median,
// the 99th percentile and the worst frame, printed as counters beside the target each
// one guards. On a machine shared with other work the worst frames are often the ones in
// which the scheduler gave the core away: those are counted, and the worst of the others
// is given beside the worst of all.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace sp::bench {

struct FrameTargets {
  double p99Us = 0;  // 0: no target
  double maxUs = 0;
};

class FrameTimes {
 public:
  // Runs one frame and records how long it took; for UseManualTime benchmarks the
  // iteration time is the frame's alone.
  template <class Frame>
  void time(benchmark::State& state, Frame&& frame) {
    const long switchesBefore = involuntarySwitches();
    const auto begin = std::chrono::steady_clock::now();
    frame();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    const bool preempted = involuntarySwitches() != switchesBefore;
    state.SetIterationTime(took.count());
    micros_.push_back(took.count() * 1e6);
    if (preempted)
      ++preempted_;
    else
      maxUnpreempted_ = std::max(maxUnpreempted_, took.count() * 1e6);
  }

  // Sets median_us, p99_us and max_us, the targets given, and a label that states them.
  void report(benchmark::State& state, FrameTargets targets = {}) {
    if (micros_.empty()) return;
    std::sort(micros_.begin(), micros_.end());
    state.counters["median_us"] = micros_[micros_.size() / 2];
    state.counters["p99_us"] = micros_[micros_.size() * 99 / 100];
    state.counters["max_us"] = micros_.back();
    state.counters["preempted"] = preempted_;
    state.counters["max_unpreempted_us"] = maxUnpreempted_;
    std::string label;
    if (targets.p99Us > 0) {
      state.counters["target_p99_us"] = targets.p99Us;
      label += "target: P99 <= " + std::to_string(static_cast<int>(targets.p99Us)) + " us";
    }
    if (targets.maxUs > 0) {
      state.counters["target_max_us"] = targets.maxUs;
      state.counters["over_max"] =
          static_cast<double>(micros_.end() - std::upper_bound(micros_.begin(), micros_.end(), targets.maxUs));
      label += (label.empty() ? "target: " : ", ") + std::string("max <= ") +
               std::to_string(static_cast<int>(targets.maxUs)) + " us";
    }
    if (!label.empty()) state.SetLabel(label);
  }

 private:
  static long involuntarySwitches() {
    rusage usage{};
    return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nivcsw : 0;
  }
  std::vector<double> micros_;
  int preempted_ = 0;
  double maxUnpreempted_ = 0;
};

}  // namespace sp::bench
