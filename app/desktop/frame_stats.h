#pragma once
// The benchmark's numbers from a list of frame times.
#include <cstddef>
#include <vector>

namespace sp::desktop {

struct FrameStats {
  std::size_t frames = 0;
  double meanMs = 0, medianMs = 0, p99Ms = 0, worstMs = 0;
  double fps = 0;  // frames over the time they took together
};

// Nearest-rank percentiles; zeros when there are no frames.
FrameStats summarize(std::vector<double> frameMs);

}  // namespace sp::desktop
