#pragma once
// Numbers typed on a command line or in a scenario script: the whole text must be the
// number, and one the target type cannot hold is refused rather than converted.
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

namespace sp {

inline std::optional<double> finiteNumber(std::string_view text) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Decimal digits (and a leading minus) from `lo` to `hi`.
template <class Int>
std::optional<Int> wholeNumber(std::string_view text, Int lo = std::numeric_limits<Int>::min(),
                               Int hi = std::numeric_limits<Int>::max()) {
  Int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || p != end || v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace sp
