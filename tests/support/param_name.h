#pragma once
// Names for the rows of parameterised tests, as GoogleTest and ctest list them. A name
// holds only letters, digits and underscores.
#include <gtest/gtest.h>

#include <cctype>
#include <concepts>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace sp::testing_support {

// "Well done" -> "Well_done", "-0.5" -> "Minus0_5".
inline std::string namePart(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    if (std::isalnum(static_cast<unsigned char>(ch)))
      out += ch;
    else
      out += ch == '-' ? "Minus" : "_";
  }
  return out;
}
template <class T>
concept NamedNumber = std::is_arithmetic_v<T> && !std::same_as<T, bool>;
std::string namePart(NamedNumber auto n) {
  std::ostringstream os;
  os << +n;
  return namePart(os.str());
}

// rowName("Mode", 1, "Level", 9) -> "Mode1Level9".
template <class... Parts>
std::string rowName(const Parts&... parts) {
  return (namePart(parts) + ...);
}

// For rows that carry a `name`.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& row) {
  return namePart(row.param.name);
}

}  // namespace sp::testing_support
