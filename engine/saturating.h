#pragma once
// Saturating sums of 32-bit integers: a sum stops at the type's limits instead of
// overflowing. For running totals that nothing validates (a stored count, an ammunition
// count). Header-only and standard-library-only.
#include <cstdint>
#include <limits>

namespace sp {

inline constexpr std::int32_t addSaturated(std::int32_t total, std::int32_t amount) {
  if (amount > 0 && total > std::numeric_limits<std::int32_t>::max() - amount)
    return std::numeric_limits<std::int32_t>::max();
  if (amount < 0 && total < std::numeric_limits<std::int32_t>::min() - amount)
    return std::numeric_limits<std::int32_t>::min();
  return total + amount;
}

}  // namespace sp
