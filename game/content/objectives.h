#pragma once
// The level selection's objectives: one line per level index, shared by the three
// modes (data/objectives.toml).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/load_result.h"

namespace sp::content {

inline constexpr std::size_t kObjectiveCount = 50;
// The level selection types them out on one line of a phone screen.
inline constexpr std::size_t kMaxObjectiveLength = 60;

Loaded<std::vector<std::string>> loadObjectives(const std::filesystem::path& file);
Loaded<std::vector<std::string>> parseObjectives(std::string_view text, const std::string& sourceName);

}  // namespace sp::content
