#pragma once
// The screens' labels, keyed "screen.name" (data/texts.toml). The fixed strings
// that the components write themselves ("Reward: ", "Time Out!", ...) are not here.
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "game/content/load_result.h"

namespace sp::content {

struct Texts {
  std::map<std::string, std::string, std::less<>> entries;

  // The text, or the key itself: a label missing from the build shows up on screen.
  std::string get(std::string_view key) const;
};

// Every key the screens use; the file must hold exactly these.
std::span<const std::string_view> textKeys();

// The languages the game ships: English in texts.toml, each other in texts.CODE.toml
// with every key of English.
struct Language {
  std::string_view code;  // ISO 639-1
  std::string_view name;  // in the language itself
};
inline constexpr Language kLanguages[] = {{"en", "English"}, {"de", "Deutsch"}};
inline constexpr std::string_view kEnglish = "en";

// The shipped language a system locale asks for ("de_DE.UTF-8", "de-AT", "de"), or
// English for any other, an empty one, "C" or "POSIX".
std::string_view languageOfLocale(std::string_view locale);
// "texts.toml" for English, "texts.CODE.toml" for another.
std::string textsFileName(std::string_view code);

Loaded<Texts> loadTexts(const std::filesystem::path& file);
Loaded<Texts> parseTexts(std::string_view text, const std::string& sourceName);

}  // namespace sp::content
