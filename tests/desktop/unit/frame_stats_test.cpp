// The benchmark's summary of frame times.
#include "app/desktop/frame_stats.h"

#include <gtest/gtest.h>

namespace sp::desktop {
namespace {

TEST(FrameStats, MeanMedianAndTail) {
  std::vector<double> ms(100, 10.0);
  ms[3] = 50;  // one slow frame in a hundred: the p99 sees it, the median does not
  ms[70] = 5;
  const FrameStats s = summarize(ms);
  EXPECT_EQ(s.frames, 100u);
  EXPECT_DOUBLE_EQ(s.meanMs, (98 * 10.0 + 50 + 5) / 100);
  EXPECT_DOUBLE_EQ(s.medianMs, 10);
  EXPECT_DOUBLE_EQ(s.p99Ms, 10);
  EXPECT_DOUBLE_EQ(s.worstMs, 50);
  EXPECT_NEAR(s.fps, 1000.0 / s.meanMs, 1e-9);
  ms[4] = 40;  // two in a hundred: now it is
  EXPECT_DOUBLE_EQ(summarize(ms).p99Ms, 40);
}

TEST(FrameStats, NoFramesNoNumbers) {
  const FrameStats s = summarize({});
  EXPECT_EQ(s.frames, 0u);
  EXPECT_EQ(s.fps, 0);
  EXPECT_EQ(summarize({7}).p99Ms, 7);
}

}  // namespace
}  // namespace sp::desktop
