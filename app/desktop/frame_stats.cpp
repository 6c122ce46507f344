/*
 * Sorts the frame times once and reads the median, 99th percentile and worst frame from that
 * order.
 */
#include "app/desktop/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sp::desktop {

FrameStats summarize(std::vector<double> ms) {
  FrameStats s;
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  const double total = std::accumulate(ms.begin(), ms.end(), 0.0);
  const auto rank = [&](double p) {
    // With 150 frames, p99 is 148.5, rounded up to rank 149 and read at index 148; the clamp keeps
    // ranks within the list.
    const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(ms.size())));
    return ms[std::clamp<std::size_t>(k, 1, ms.size()) - 1];
  };
  s.frames = ms.size();
  s.meanMs = total / static_cast<double>(ms.size());
  s.medianMs = rank(0.5);
  s.p99Ms = rank(0.99);
  s.worstMs = ms.back();
  s.fps = total > 0 ? 1000.0 * static_cast<double>(ms.size()) / total : 0;
  return s;
}

}  // namespace sp::desktop
