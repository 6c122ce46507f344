#pragma once
// What a content loader hands back: the data, or every problem found with its place.
#include <optional>
#include <string>
#include <vector>

namespace sp::content {

struct Error {
  std::string file;  // the path as it was given to the loader
  int line = 0;      // 1-based; 0 when the problem is the file as a whole
  int column = 0;
  std::string message;

  // "file:line:col: message", or "file: message" without a place.
  std::string text() const;
};

template <class T>
struct Loaded {
  std::optional<T> data;  // set exactly when `errors` is empty
  std::vector<Error> errors;

  bool ok() const { return data.has_value(); }
};

// One error per line, for the log.
std::string describe(const std::vector<Error>& errors);

}  // namespace sp::content
