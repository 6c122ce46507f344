/*
 * Checks a link in stages and returns the first reason to refuse it: length, then characters, then
 * scheme, then what follows the scheme. It inspects the text only and does not contact the
 * address.
 */
#include "ads/link_check.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace sp {

std::optional<std::string> linkProblem(std::string_view url) {
  constexpr std::size_t kMaxLength = 2048;
  constexpr std::array<std::string_view, 3> kSchemes{"market", "https", "http"};
  if (url.empty()) return "the link is empty";
  if (url.size() > kMaxLength) return "the link is longer than " + std::to_string(kMaxLength) + " characters";
  for (char ch : url) {
    // Compared as unsigned: where char is signed, a byte from 0x80 up would be negative and be
    // reported as a control character.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return "the link contains a control character";
    if (c == ' ') return "the link contains a space";
    if (c >= 0x80) return "the link contains a character outside ASCII (it must be percent-encoded)";
  }
  const auto colon = url.find("://");
  if (colon == std::string_view::npos) return "the link has no scheme";
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end())
    return "the scheme '" + scheme + "' is not one the game opens (market, https, http)";
  const std::string_view rest = url.substr(colon + 3);
  if (rest.empty() || rest.front() == '/')
    return "the link has no " + std::string(scheme == "market" ? "page" : "host");
  return std::nullopt;
}

}  // namespace sp
