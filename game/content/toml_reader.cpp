/*
 * Turns a parsed TOML tree into checked C++ values and records a message for what is wrong.
 * parseFile or parseText yields the root table; the caller takes nodes out of it with get and
 * hands each to a typed read, which returns the value, or reports and returns nullopt (nullptr for
 * tables and arrays). The reads share one error list, so a caller can go on after a bad value and
 * still learn at the end that the file has errors. Only the fail functions add to that list, and
 * they keep it bounded.
 */
#include "game/content/toml_reader.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "engine/utf8.h"

namespace sp::content {

std::string Error::text() const {
  std::string s = file;
  if (line > 0) s += ":" + std::to_string(line) + ":" + std::to_string(column);
  return s + ": " + message;
}

std::string describe(const std::vector<Error>& errors) {
  std::string out;
  for (const Error& e : errors) out += e.text() + "\n";
  return out;
}

namespace detail {
namespace {

// Caps at 2^30, so that a huge unsigned position cannot turn negative in the cast to int.
int clampIndex(std::uint32_t v) {
  return static_cast<int>(std::min<std::uint32_t>(v, 1u << 30));
}

// The value as a message quotes it. A string is cut to at most 40 bytes so that a long one cannot
// swamp the message; tables and arrays are only named, not printed.
std::string shown(const toml::node& n) {
  if (n.is_string()) {
    const std::string& s = n.as_string()->get();
    std::size_t length = std::min<std::size_t>(s.size(), 40);
    // Bytes of the form 10xxxxxx continue a character. If a two-byte character sits at bytes 39
    // and 40, s[40] is such a byte, so the length drops to 39 and the character goes as a whole. A
    // string that fits has length == size and skips the loop.
    while (length > 0 && length < s.size() && (static_cast<unsigned char>(s[length]) & 0xC0) == 0x80)
      --length;  // never inside a UTF-8 character
    std::string cut = s.substr(0, length);
    if (cut.size() < s.size()) cut += "...";
    return "'" + cut + "'";
  }
  if (n.is_integer()) return std::to_string(n.as_integer()->get());
  if (n.is_floating_point()) {
    std::ostringstream os;
    os << n.as_floating_point()->get();
    return os.str();
  }
  if (n.is_boolean()) return n.as_boolean()->get() ? "true" : "false";
  if (n.is_table()) return "a table";
  if (n.is_array()) return "an array";
  return "a date or time";
}

// A stream drops trailing zeros, so 0.005 and 1 read "0.005 to 1"; std::to_string would print six
// decimals.
std::string range(double lo, double hi) {
  std::ostringstream os;
  os << lo << " to " << hi;
  return os.str();
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The root has an empty path, so its keys stand alone ("weapon"); below it, "weapon[2]" and
// "price" give "weapon[2].price".
std::string member(std::string_view path, std::string_view key) {
  if (path.empty()) return std::string(key);
  std::string s(path);
  s += '.';
  s += key;
  return s;
}

std::string element(std::string_view path, std::size_t index) {
  return std::string(path) + "[" + std::to_string(index) + "]";
}

// The length test comes first, so s[0] exists and the digits always form whole pairs. "#ff8000"
// gives 255, 128, 0 and keeps the preset alpha of 255; a fourth pair replaces it.
std::optional<Color> parseHexColor(std::string_view s) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 1, b = 0; i < s.size(); i += 2, ++b) {
    const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[b] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Color::rgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Tests plain ASCII ranges, so the answer does not depend on the locale. The empty test must
// precede the look at s[0].
bool isIdentifier(std::string_view s) {
  if (s.empty() || s.size() > 24 || s[0] < 'a' || s[0] > 'z') return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Keeps 50 errors; the next one is replaced by a closing notice, which makes the size 51, and from
// then on the first test drops the rest.
void Reader::fail(const toml::source_region& where, std::string message) {
  if (errors_.size() > kMaxErrors) return;
  if (errors_.size() == kMaxErrors) {
    errors_.push_back({file_, 0, 0, "too many errors; the rest of the file was not checked"});
    return;
  }
  int line = clampIndex(where.begin.line), column = clampIndex(where.begin.column);
  if (line == 0) line = column = 1;  // a node that toml++ made up, e.g. the root of an empty file
  errors_.push_back({file_, line, column, std::move(message)});
}

void Reader::failWholeFile(std::string message) {
  if (errors_.size() < kMaxErrors) errors_.push_back({file_, 0, 0, std::move(message)});
}

void Reader::fail(DataFileProblem problem) {
  if (problem.line == 0)
    failWholeFile(std::move(problem.message));
  else if (errors_.size() < kMaxErrors)
    errors_.push_back({file_, problem.line, problem.column, std::move(problem.message)});
}

// A failed read and a failed parse both end up in the error list, so the caller needs no second
// way to learn the reason.
std::optional<toml::table> Reader::parseFile(const std::filesystem::path& path) {
  DataFileProblem problem;
  if (auto text = readDataFile(path, problem)) return parseText(*text);
  fail(std::move(problem));
  return std::nullopt;
}

// The caller owns the returned table and must keep it alive while reading: get, table and array
// return pointers into it.
std::optional<toml::table> Reader::parseText(std::string_view text) {
  DataFileProblem problem;
  auto table = parseDataFile(text, file_, problem);
  if (!table) fail(std::move(problem));
  return table;
}

// Catches misspelt keys. Without this, a misspelt optional key would simply count as absent and
// its value would be lost without a word.
void Reader::onlyKeys(const toml::table& t, std::string_view path, std::initializer_list<std::string_view> allowed) {
  for (auto&& [key, value] : t) {
    if (std::find(allowed.begin(), allowed.end(), key.str()) != allowed.end()) continue;
    std::string list;
    for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    fail(key.source(), "unknown key '" + member(path, key.str()) + "' (expected " + list + ")");
  }
}

// A missing key has no place of its own, so the error points at the table that lacks it. nullptr
// for an optional key is no error, so callers must test the result in both cases.
const toml::node* Reader::get(const toml::table& t, std::string_view path, std::string_view key, bool required) {
  const toml::node* n = t.get(key);
  if (!n && required) fail(t, "'" + member(path, key) + "' is missing");
  return n;
}

// Takes whole numbers too, so a designer may write 2 for 2.0. Both bounds are inclusive.
std::optional<double> Reader::number(const toml::node& n, const std::string& name, double lo, double hi) {
  if (!n.is_number()) {
    fail(n, "'" + name + "' must be a number, not " + shown(n));
    return std::nullopt;
  }
  const double v = n.is_integer() ? static_cast<double>(n.as_integer()->get()) : n.as_floating_point()->get();
  if (!(v >= lo && v <= hi)) {  // also catches nan
    fail(n, "'" + name + "' must be from " + range(lo, hi) + " (got " + shown(n) + ")");
    return std::nullopt;
  }
  return v;
}

std::optional<int> Reader::integer(const toml::node& n, const std::string& name, int lo, int hi) {
  if (!n.is_integer()) {
    fail(n, "'" + name + "' must be a whole number, not " + shown(n));
    return std::nullopt;
  }
  const std::int64_t v = n.as_integer()->get();
  // Compared in 64 bits before the cast, so 5000000000 is refused instead of being cut down to
  // some other int.
  if (v < lo || v > hi) {
    fail(n, "'" + name + "' must be from " + range(lo, hi) + " (got " + shown(n) + ")");
    return std::nullopt;
  }
  return static_cast<int>(v);
}

std::optional<bool> Reader::boolean(const toml::node& n, const std::string& name) {
  if (!n.is_boolean()) {
    fail(n, "'" + name + "' must be true or false, not " + shown(n));
    return std::nullopt;
  }
  return n.as_boolean()->get();
}

// The limit counts characters, not bytes: "ü" takes two bytes but counts once.
std::optional<std::string> Reader::text(const toml::node& n, const std::string& name, std::size_t maxLength) {
  if (!n.is_string()) {
    fail(n, "'" + name + "' must be a string, not " + shown(n));
    return std::nullopt;
  }
  const std::string& s = n.as_string()->get();
  const std::size_t characters = utf8::characterCount(s);
  if (s.empty() || characters > maxLength) {
    fail(n, "'" + name + "' must hold 1 to " + std::to_string(maxLength) + " characters (got " +
                std::to_string(characters) + ")");
    return std::nullopt;
  }
  // The file is well-formed UTF-8 by now (core/data_files.cpp); what is left to refuse
  // is what a screen cannot show: control characters, C0, DEL and C1 (U+0080..U+009F,
  // encoded C2 80..C2 9F).
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // below 0x20.
    const auto b = static_cast<unsigned char>(s[i]);
    const bool c1 = b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0;
    if (b < 0x20 || b == 0x7f || c1) {
      fail(n, "'" + name + "' holds a control character; a screen shows only printable text");
      return std::nullopt;
    }
  }
  return s;
}

std::optional<std::string> Reader::identifier(const toml::node& n, const std::string& name) {
  if (!n.is_string()) {
    fail(n, "'" + name + "' must be a string, not " + shown(n));
    return std::nullopt;
  }
  const std::string& s = n.as_string()->get();
  if (!isIdentifier(s)) {
    fail(n, "'" + name + "' must be 1 to 24 of a-z, 0-9 and _, starting with a letter (got " + shown(n) + ")");
    return std::nullopt;
  }
  return s;
}

// Reads all three elements even after a bad one, so each gets its own message, such as "body[1]";
// a vector comes back only if all are good.
std::optional<Vec3> Reader::vec3(const toml::node& n, const std::string& name, double lo, double hi) {
  const toml::array* a = n.as_array();
  if (!a || a->size() != 3) {
    fail(n, "'" + name + "' must be an array of three numbers [x, y, z]");
    return std::nullopt;
  }
  double v[3] = {};
  bool good = true;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto x = number(*a->get(i), element(name, i), lo, hi);
    if (x) v[i] = *x;
    good = good && x.has_value();
  }
  if (!good) return std::nullopt;
  return Vec3{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// Hex is tried first, and a string starting with '#' is never looked up in the palette. A null
// palette leaves hex as the only form.
std::optional<Color> Reader::color(const toml::node& n, const std::string& name, const Palette* palette) {
  const std::string hint =
      palette ? "\"#rrggbb\", \"#rrggbbaa\" or a name from [palette]" : "\"#rrggbb\" or \"#rrggbbaa\"";
  if (!n.is_string()) {
    fail(n, "'" + name + "' must be a colour string " + hint + ", not " + shown(n));
    return std::nullopt;
  }
  const std::string& s = n.as_string()->get();
  if (auto c = parseHexColor(s)) return c;
  if (palette && !s.starts_with('#')) {
    if (auto it = palette->find(s); it != palette->end()) return it->second;
  }
  fail(n, "'" + name + "' must be " + hint + " (got " + shown(n) + ")");
  return std::nullopt;
}

const toml::table* Reader::table(const toml::node& n, const std::string& name) {
  const toml::table* t = n.as_table();
  if (!t) fail(n, "'" + name + "' must be a table, not " + shown(n));
  return t;
}

const toml::array* Reader::array(const toml::node& n, const std::string& name, std::size_t minSize,
                                 std::size_t maxSize) {
  const toml::array* a = n.as_array();
  if (!a) {
    fail(n, "'" + name + "' must be an array, not " + shown(n));
    return nullptr;
  }
  if (a->size() < minSize || a->size() > maxSize) {
    // Equal bounds mean a fixed size, so the message says "exactly 6" rather than "6 to 6".
    const std::string want = minSize == maxSize ? "exactly " + std::to_string(minSize)
                                                : std::to_string(minSize) + " to " + std::to_string(maxSize);
    fail(n, "'" + name + "' must have " + want + " entries (found " + std::to_string(a->size()) + ")");
    return nullptr;
  }
  return a;
}

}  // namespace detail
}  // namespace sp::content
