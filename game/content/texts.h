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

Loaded<Texts> loadTexts(const std::filesystem::path& file);
Loaded<Texts> parseTexts(std::string_view text, const std::string& sourceName);

}  // namespace sp::content
