#include "core/data_files.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace sp {

namespace {

int clampIndex(std::size_t v) {
  return static_cast<int>(std::min<std::size_t>(v, 1u << 30));
}

bool isNonAscii(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isDate(std::string_view s) {  // "YYYY-MM-DD"
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!isDigit(s[i])) return false;
  return true;
}
// What the parser may take for "YYYY-MM-DD": it skips '_' and looks only at the dashes.
bool mayBeDate(std::string_view s) {
  std::string chars;
  for (char c : s)
    if (c != '_') chars += c;
  return chars.size() == 10 && isDigit(chars[0]) && chars[4] == '-' && chars[7] == '-';
}
bool endsBareValue(char c) {
  return isBlank(c) || c == ']' || c == '}' || c == ',' || c == '#';
}
bool isBareKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == '-';
}

std::string tooLarge() {
  return "larger than " + std::to_string(kMaxDataFileBytes) + " bytes; not a data file of ours";
}

// toml++ 3.3 is unsafe on a few inputs, each of them invalid TOML or close to it, so they
// are refused before it sees them:
// - a key of thousands of dotted parts: it recurses once per part when it builds and
//   frees a document, and overflows the stack. Keys never span lines, so a bound on the
//   dots of a line bounds the depth;
// - a non-ASCII character where whitespace may stand: its whitespace test reaches an
//   unreachable branch for most code points. TOML allows them only in strings and
//   comments; in a multi-line basic string the parser also tests what follows a
//   backslash that way;
// - places where it takes what comes next for granted and asserts it (an optimised
//   clang build assumes it): a key after a table header's '[', a time of day after a
//   date and 'T' (or after a date, a blank and a digit), a value, not a '}' or a control
//   character, in an array, and in a number or date only the characters such values have.
// The scan follows the parser up to its first error; what lies beyond one is never parsed.
class ParserGuard {
 public:
  explicit ParserGuard(std::string_view text) : text_(text) {}

  std::optional<DataFileProblem> scan() {
    for (std::size_t i = 0; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '.' && ++dots_ > kMaxDotsPerLine)
        return DataFileProblem{clampIndex(line_), 1,
                               "more than " + std::to_string(kMaxDotsPerLine) + " '.' on one line"};
      if (auto problem = step(i)) return problem;
      if (c == '\n') {  // after the step: a problem at a line break is on the line it ends
        ++line_;
        lineStart_ = i + 1;
        dots_ = 0;
        if (in_ == In::Comment || in_ == In::Basic || in_ == In::Literal) {
          in_ = In::Plain;  // a string left open here is the parser's error
          escaped_ = false;
        }
        if (in_ == In::Plain) {
          lineBlank_ = true;
          if (open_.empty()) key_ = true;
        }
      }
    }
    return std::nullopt;
  }

 private:
  enum class In { Plain, Comment, Basic, Literal, MultiBasic, MultiLiteral };

  std::optional<DataFileProblem> step(std::size_t& i) {
    const char c = text_[i];
    switch (in_) {
      case In::Comment: break;
      case In::Literal:
        if (c == '\'') in_ = In::Plain;
        break;
      case In::MultiLiteral:
        if (quotes(i, '\'') >= 3) close(i, '\'');
        break;
      case In::Basic:
        if (escaped_)
          escaped_ = false;
        else if (c == '\\')
          escaped_ = true;
        else if (c == '"')
          in_ = In::Plain;
        break;
      case In::MultiBasic:
        if (escaped_ || trimming_) {
          if (isNonAscii(c))
            return at(i, "a backslash in a multi-line string may not be followed by a non-ASCII character");
          if (escaped_) {
            escaped_ = false;
            trimming_ = isBlank(c);
            break;
          }
          if (isBlank(c)) break;
          trimming_ = false;
        }
        if (c == '\\')
          escaped_ = true;
        else if (quotes(i, '"') >= 3)
          close(i, '"');
        break;
      case In::Plain: return plain(i);
    }
    return std::nullopt;
  }

  // Outside strings and comments.
  std::optional<DataFileProblem> plain(std::size_t& i) {
    const char c = text_[i];
    if (isNonAscii(c)) return at(i, "a non-ASCII character outside a string or comment");
    if ((c < ' ' && c != '\t' && c != '\r' && c != '\n') || c == '\x7f')
      return at(i, "a control character outside a string");
    const bool firstOnLine = lineBlank_;
    if (!isBlank(c)) lineBlank_ = false;
    if (inValue_) {
      const std::string_view value = text_.substr(valueStart_, i - valueStart_);
      // After a date and 'T', or what may be a date, a blank and a digit, the parser
      // takes a time of day for granted.
      const bool dateAndT = value.size() == 11 && isDate(value.substr(0, 10)) && (value[10] == 'T' || value[10] == 't');
      if ((dateAndT && !isDigit(c)) || (c == ' ' && mayBeDate(value) && i + 2 < text_.size() && isDigit(text_[i + 1]) &&
                                        endsBareValue(text_[i + 2])))
        return at(dateAndT ? i : i + 1, "expected the time of day after the date");
      if (!endsBareValue(c)) return bareValueCharacter(i);
    }
    inValue_ = false;
    if (c == '#') {
      in_ = In::Comment;
    } else if (c == '"' || c == '\'') {
      const bool multiLine = quotes(i, c) >= 3;
      if (multiLine) i += 2;
      in_ = c == '"' ? (multiLine ? In::MultiBasic : In::Basic) : (multiLine ? In::MultiLiteral : In::Literal);
    } else if (c == '[') {
      if (open_.empty() && firstOnLine) {
        if (auto problem = headerWithoutKey(i)) return problem;
        open_.push_back('h');
      } else {
        open_.push_back(!open_.empty() && open_.back() == 'h' ? 'h' : '[');
        key_ = open_.back() == 'h';
      }
    } else if (c == '{') {
      open_.push_back('{');
      key_ = true;
    } else if (c == ']' || c == '}') {
      if (c == '}' && !open_.empty() && open_.back() == '[') return at(i, "'}' where an array needs a value or ']'");
      if (!open_.empty()) open_.pop_back();
      key_ = false;
    } else if (c == ',') {
      key_ = !open_.empty() && open_.back() == '{';
    } else if (key_) {
      if (c == '=') key_ = false;
    } else if (isDigit(c) || c == '+' || c == '-') {  // other values the parser refuses at once
      inValue_ = true;
      valueStart_ = i;
    }
    return std::nullopt;
  }

  // The parser reads a number or date on to its end with the whitespace test, and sorts
  // it by the characters it knows: others there (a quote, a bracket, '%') would open
  // nothing and could mislead it.
  std::optional<DataFileProblem> bareValueCharacter(std::size_t i) const {
    const char c = text_[i];
    if (isBareKeyCharacter(c) || c == '+' || c == '.' || c == ':') return std::nullopt;
    return at(i, std::string("unexpected '") + c + "' in a value");
  }

  std::size_t quotes(std::size_t i, char quote) const {
    std::size_t n = 0;
    while (i + n < text_.size() && text_[i + n] == quote) ++n;
    return n;
  }
  // A run of 3 to 5 quotes ends a multi-line string (one or two of them belong to it).
  void close(std::size_t& i, char quote) {
    i += quotes(i, quote) - 1;
    in_ = In::Plain;
  }

  // At a table header's first '['.
  std::optional<DataFileProblem> headerWithoutKey(std::size_t i) const {
    auto skipBlanks = [&] {
      while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t')) ++i;
    };
    ++i;
    skipBlanks();
    if (i < text_.size() && text_[i] == '[') {
      ++i;
      skipBlanks();
    }
    if (i == text_.size()) return std::nullopt;
    const char c = text_[i];
    if (isBareKeyCharacter(c) || c == '"' || c == '\'' || c == ']' || isNonAscii(c)) return std::nullopt;
    return at(i, "expected a table name after '['");
  }

  DataFileProblem at(std::size_t i, std::string message) const {
    // The parser counts columns in characters, so UTF-8 continuation bytes do not count.
    const auto continuations = std::count_if(text_.begin() + static_cast<std::ptrdiff_t>(lineStart_),
                                             text_.begin() + static_cast<std::ptrdiff_t>(i),
                                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
    return {clampIndex(line_), clampIndex(i - lineStart_ - static_cast<std::size_t>(continuations) + 1),
            std::move(message)};
  }

  std::string_view text_;
  In in_ = In::Plain;
  std::size_t line_ = 1, lineStart_ = 0, dots_ = 0;
  std::string open_;      // the brackets still open: '[' array, '{' inline table, 'h' table header
  bool key_ = true;       // where a key may stand, not a value
  bool inValue_ = false;  // in a number or date
  std::size_t valueStart_ = 0;
  bool lineBlank_ = true;  // nothing but blanks so far on this line
  bool escaped_ = false;   // the byte before was an escaping backslash
  bool trimming_ = false;  // in the blanks after a line-ending backslash
};

// Well-formed UTF-8 only (no overlong forms, surrogates or code points past U+10FFFF):
// the parser's own checks of it are asserts. A byte order mark may open the file, nowhere
// else. Columns count characters, as the parser's do.
std::optional<DataFileProblem> malformedUtf8(std::string_view text) {
  std::size_t line = 1, column = 1;
  auto at = [&](std::string message) {
    return DataFileProblem{clampIndex(line), clampIndex(column), std::move(message)};
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
      ++i;
      continue;
    }
    std::size_t extra = 0;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      c = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      c = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      c = b & 0x07u;
    } else {
      return at(b == 0xC0 || b == 0xC1 ? "an overlong UTF-8 sequence"
                                       : (b < 0xC0 ? "a UTF-8 continuation byte without its lead byte"
                                                   : "a byte that never starts a UTF-8 character"));
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return at("a UTF-8 character cut short");
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[extra]) return at("an overlong UTF-8 sequence");
    if (c >= 0xD800 && c <= 0xDFFF) return at("a UTF-16 surrogate encoded as UTF-8");
    if (c > 0x10FFFF) return at("a code point past U+10FFFF");
    if (c == 0xFEFF && i != 0) return at("a byte order mark inside the file");
    i += extra + 1;
    ++column;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> readDataFile(const std::filesystem::path& path, DataFileProblem& problem) {
  auto fail = [&](std::string message) {
    problem = {0, 0, std::move(message)};
    return std::nullopt;
  };
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return fail("file not found");
  if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot be opened for reading");
  std::string text;
  char buffer[8192];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxDataFileBytes) return fail(tooLarge());
  }
  if (in.bad()) return fail("read failed");
  return text;
}

std::optional<toml::table> parseDataFile(std::string_view text, std::string_view sourceName, DataFileProblem& problem) {
  if (text.size() > kMaxDataFileBytes) {
    problem = {0, 0, tooLarge()};
    return std::nullopt;
  }
  if (auto malformed = malformedUtf8(text)) {
    problem = std::move(*malformed);
    return std::nullopt;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (auto unsafe = ParserGuard(text).scan()) {
    problem = std::move(*unsafe);
    return std::nullopt;
  }
  try {
    return toml::parse(text, sourceName);
  } catch (const toml::parse_error& e) {
    problem = {std::max(clampIndex(e.source().begin.line), 1), std::max(clampIndex(e.source().begin.column), 1),
               std::string(e.description())};
  } catch (const std::exception& e) {  // allocation failure and the like
    problem = {0, 0, e.what()};
  }
  return std::nullopt;
}

}  // namespace sp
