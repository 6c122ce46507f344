// The GL tests' entry point. Mesa's drivers leave a few allocations behind at exit that
// the leak checker would blame on us; GL processes run without leak checking
// (ASAN_OPTIONS=detect_leaks=0), so this one ends without the at-exit check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(nullptr);
  std::_Exit(result);
}
