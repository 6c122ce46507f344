#pragma once
// Reading our TOML data files: a guarded parse, then typed look-ups that record
// each problem with its file, line and column and carry on, so that a designer
// sees every mistake of a file at once. Nothing here throws.
#include <toml++/toml.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_files.h"
#include "engine/math.h"
#include "game/content/load_result.h"

namespace sp::content::detail {

// Stops a hostile file from flooding the log.
inline constexpr std::size_t kMaxErrors = 50;

using Palette = std::map<std::string, Color, std::less<>>;

// "path.key" and "path[i]" for messages.
std::string member(std::string_view path, std::string_view key);
std::string element(std::string_view path, std::size_t index);

class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  const std::string& file() const { return file_; }
  bool ok() const { return errors_.empty(); }
  std::vector<Error> takeErrors() { return std::move(errors_); }

  void fail(const toml::source_region& where, std::string message);
  void fail(const toml::node& at, std::string message) { fail(at.source(), std::move(message)); }
  void failWholeFile(std::string message);

  // Reads and parses a file (see core/data_files.h), or records why it could not.
  std::optional<toml::table> parseFile(const std::filesystem::path& path);
  std::optional<toml::table> parseText(std::string_view text);

  // Reports every key of `t` not in `allowed`; `path` names `t` ("" for the file).
  void onlyKeys(const toml::table& t, std::string_view path, std::initializer_list<std::string_view> allowed);

  // The value under `key`, or nullptr; a missing required key is reported.
  const toml::node* get(const toml::table& t, std::string_view path, std::string_view key, bool required);

  // Typed reads of a node named `name` in messages; nullopt after reporting.
  std::optional<double> number(const toml::node& n, const std::string& name, double lo, double hi);
  std::optional<int> integer(const toml::node& n, const std::string& name, int lo, int hi);
  std::optional<bool> boolean(const toml::node& n, const std::string& name);
  // Printable UTF-8 text of at most `maxLength` characters.
  std::optional<std::string> text(const toml::node& n, const std::string& name, std::size_t maxLength);
  std::optional<std::string> identifier(const toml::node& n, const std::string& name);
  std::optional<Vec3> vec3(const toml::node& n, const std::string& name, double lo, double hi);
  // "#rrggbb", "#rrggbbaa", or a name from `palette` when one is given.
  std::optional<Color> color(const toml::node& n, const std::string& name, const Palette* palette);
  const toml::table* table(const toml::node& n, const std::string& name);
  const toml::array* array(const toml::node& n, const std::string& name, std::size_t minSize, std::size_t maxSize);

 private:
  void fail(DataFileProblem problem);

  std::string file_;
  std::vector<Error> errors_;
};

// "#rrggbb" or "#rrggbbaa".
std::optional<Color> parseHexColor(std::string_view s);
bool isIdentifier(std::string_view s);

}  // namespace sp::content::detail
