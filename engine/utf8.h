#pragma once
// Stepping through UTF-8 text a character at a time, for text typed out letter by
// letter: a cut never falls inside a character.
#include <cstddef>
#include <string_view>

namespace sp::utf8 {

inline bool isContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte just past the character that starts at `i` (a stray byte counts alone).
inline std::size_t nextCharacter(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && isContinuation(s[i])) ++i;
  return i;
}

inline std::size_t characterCount(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if (!isContinuation(c)) ++n;
  return n;
}

// The bytes of the first `characters` characters.
inline std::size_t prefixBytes(std::string_view s, std::size_t characters) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < characters && i < s.size(); ++k) i = nextCharacter(s, i);
  return i;
}

}  // namespace sp::utf8
