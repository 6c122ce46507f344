#pragma once
// SP_DEBUG_ASSERT(condition, message): a programming error stops a debug build (NDEBUG
// not defined) at once with a readable line, instead of failing later and elsewhere.
// Release builds compile it out.
#include <cstdio>
#include <cstdlib>

namespace sp::detail {

[[noreturn]] inline void debugAssertFailed(const char* message, const char* condition, const char* function,
                                           const char* file, int line) {
  std::fprintf(stderr, "%s:%d: %s\n  in %s\n  (%s is false)\n", file, line, message, function, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace sp::detail

#ifdef NDEBUG
#define SP_DEBUG_ASSERT(condition, message) static_cast<void>(0)
#else
#define SP_DEBUG_ASSERT(condition, message) \
  ((condition) ? static_cast<void>(0)       \
               : ::sp::detail::debugAssertFailed(message, #condition, __PRETTY_FUNCTION__, __FILE__, __LINE__))
#endif
