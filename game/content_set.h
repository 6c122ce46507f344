#pragma once
// Everything read from data/ for one run, validated: weapons, enemies, objectives, texts
// and the three modes' maps and level tables. A file with errors is reported in the log
// with its place; the scenes then build from what could be read, so the game starts.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/content/enemies.h"
#include "game/content/mode_content.h"
#include "game/content/texts.h"
#include "game/content/weapons.h"

namespace sp {

class Log;

struct ContentSet {
  std::vector<content::WeaponData> weapons;
  std::optional<content::Enemies> enemies;
  std::vector<std::string> objectives;
  content::Texts texts;  // English
  // The other shipped languages by code; one that failed to load is absent, and its
  // players read English.
  std::map<std::string, content::Texts, std::less<>> translations;
  // The one the screens show; mutable as the settings panel switches it while the
  // scenes hold the content const (on the main loop only).
  mutable std::string language = std::string(content::kEnglish);
  std::array<std::optional<content::ModeContent>, 3> modes;  // by mode number - 1
  std::vector<std::string> errors;                           // "file:line:col: problem"

  const content::ModeContent* mode(int modeNumber) const;
  std::string text(std::string_view key) const;

  static std::shared_ptr<ContentSet> load(const std::filesystem::path& dataDir);
};

}  // namespace sp
