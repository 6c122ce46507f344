#pragma once
// The sums of the game's economy. Coins and grenades are running totals in 32-bit
// store values that nothing validates, so a sum stops at the type's limits instead of
// overflowing. Header-only and standard-library-only, so any layer may take it.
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
