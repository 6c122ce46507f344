#pragma once
// Checks a data file's text passes before it reaches the TOML parser.
#include <cstddef>
#include <string_view>

namespace sp {

// toml++ recurses once per part of a dotted key (and per nested table) when it builds
// and frees a document, so a key of thousands of parts overflows the stack. Keys never
// span lines, so a bound on the dots of a line bounds the depth. Returns the first
// line (1-based) with more than `maxDots` dots, or 0 when there is none.
std::size_t lineWithTooManyDots(std::string_view text, std::size_t maxDots);

}  // namespace sp
