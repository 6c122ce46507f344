#pragma once
// Reading the TOML data files of data/: one path for every loader, so each file gets
// the same checks before its text reaches the parser. Nothing here throws.
#include <toml++/toml.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sp {

// Our largest file is a few tens of KB; anything far bigger is not ours.
inline constexpr std::size_t kMaxDataFileBytes = 1 << 20;
// Our files nest a few levels at most (see data_files.cpp for why this matters).
inline constexpr std::size_t kMaxDotsPerLine = 128;

struct DataFileProblem {
  int line = 0;  // 1-based; 0 when the problem is the file as a whole
  int column = 0;
  std::string message;
};

// The whole text of a regular file of at most kMaxDataFileBytes; anything else (a
// directory, a FIFO, a device) is refused without being read, as it could block or
// never end.
std::optional<std::string> readDataFile(const std::filesystem::path& path, DataFileProblem& problem);

// Parses a data file's text; `sourceName` goes into the nodes' source regions.
std::optional<toml::table> parseDataFile(std::string_view text, std::string_view sourceName, DataFileProblem& problem);

}  // namespace sp
