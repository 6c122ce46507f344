/*
 * Implements the calendar arithmetic, suspension counting and random draws of the application
 * services. Suspensions share one counter with their App: suspend() raises it and each handle
 * lowers it at most once. Both random functions advance the same generator, so the order of calls
 * matters for a repeatable run.
 */
#include "engine/app.h"

#include <algorithm>
#include <charconv>

namespace sp {

namespace {
__extension__ using U128 = unsigned __int128;
}

bool Date::isLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool Date::valid() const {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const int last = kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
  return day <= last;
}

std::optional<Date> Date::parse(std::string_view text) {
  // Digits only, and few enough of them that no part can overflow.
  constexpr std::size_t kWidths[3] = {4, 2, 2};
  int parts[3] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    // The last part takes all the remaining text, so anything after the day fails the digit test.
    const std::size_t n = i < 2 ? text.find('-') : text.size();
    if (n == std::string_view::npos || n == 0 || n > kWidths[i]) return std::nullopt;
    const std::string_view digits = text.substr(0, n);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::from_chars(digits.data(), digits.data() + n, parts[i]);
    text.remove_prefix(i < 2 ? n + 1 : n);
  }
  const Date d{parts[0], parts[1], parts[2]};
  if (d.year < 1 || !d.valid()) return std::nullopt;
  return d;
}

int Date::dayOfYear() const {
  static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  if (!valid()) return 1;
  // 1 March is 59 + 1 = 60, or 61 in a leap year.
  return kBefore[month - 1] + day + (month > 2 && isLeapYear(year) ? 1 : 0);
}

App::Suspension& App::Suspension::operator=(Suspension&& other) noexcept {
  if (this != &other) {
    // The hold already kept must be given back first, or the count would stay raised for good.
    release();
    holds_ = std::move(other.holds_);
  }
  return *this;
}

void App::Suspension::release() {
  if (auto holds = holds_.lock()) --*holds;
  holds_.reset();
}

App::Suspension App::suspend() {
  ++*holds_;
  return Suspension(holds_);
}

bool App::openUrl(const std::string& url) {
  openedUrls_.push_back(url);
  return true;
}

int App::randomRange(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Our own unbiased draw (Lemire's method), so a seed gives the same numbers with
  // every standard library.
  const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  std::uint64_t x = random_();
  U128 m = static_cast<U128>(x) * range;
  auto low = static_cast<std::uint64_t>(m);
  if (low < range) {
    // This is 2^64 mod range, 6 for a range of 10. Redrawing when the low half is below it leaves
    // each result equally many values of x. It is always below range, so the outer test saves most
    // draws the division.
    const std::uint64_t threshold = (0 - range) % range;
    while (low < threshold) {
      x = random_();
      m = static_cast<U128>(x) * range;
      low = static_cast<std::uint64_t>(m);
    }
  }
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(m >> 64));
}

float App::randomValue() {
  // 24 bits fit a float exactly, so the largest result stays below 1 instead of rounding up to it.
  return static_cast<float>(random_() >> 40) / static_cast<float>(1ULL << 24);
}

}  // namespace sp
