#pragma once
// The crash tests' writers report each value they were told is saved through a pipe;
// the test reads them back one by one: whole 32-bit values, or lines of text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace sp::testing_prefs {

// False once the pipe is closed (the writer was killed) before a whole value came.
inline bool readValue(int fd, std::int32_t& out) {
  char* p = reinterpret_cast<char*>(&out);
  std::size_t got = 0;
  while (got < sizeof out) {
    const ssize_t n = read(fd, p + got, sizeof out - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// A line without its '\n'; false once the pipe is closed before a whole line came.
inline bool readLine(int fd, std::string& out) {
  out.clear();
  char c = 0;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') return true;
    out += c;
  }
  return false;
}

}  // namespace sp::testing_prefs
