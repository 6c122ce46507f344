// Saturating sums stop at the limits of a 32-bit value.
#include "engine/saturating.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace sp {
namespace {

// Checks that addSaturated gives the exact sum while it fits in 32 bits and the nearer limit once
// it does not.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(AddSaturated, AddsUpToTheLimitsAndStopsThere) {
  struct Case {
    std::int32_t total, amount, sum;
  };
  // 2147483600 + 50 is three past kMax, so it stops at kMax. kMax + kMin is -1 in either order: a
  // limit as input does not force a limit as output.
  const Case cases[] = {
      {150, 200, 350},        {0, 50, 50},      {-30, 50, 20},      {5, -10, -5},         {kMax - 50, 50, kMax},
      {2147483600, 50, kMax}, {kMax, 2, kMax},  {kMax, kMax, kMax}, {kMin + 1, -1, kMin}, {kMin, -1, kMin},
      {kMin, kMin, kMin},     {kMax, kMin, -1}, {kMin, kMax, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(addSaturated(c.total, c.amount), c.sum) << c.total << " + " << c.amount;
}

}  // namespace
}  // namespace sp
