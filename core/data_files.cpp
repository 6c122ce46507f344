#include "core/data_files.h"

namespace sp {

std::size_t lineWithTooManyDots(std::string_view text, std::size_t maxDots) {
  std::size_t line = 1, dots = 0;
  for (char c : text) {
    if (c == '\n') {
      ++line;
      dots = 0;
    } else if (c == '.' && ++dots > maxDots) {
      return line;
    }
  }
  return 0;
}

}  // namespace sp
