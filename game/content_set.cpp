/*
 * Gathers the data files into one object, which load returns even if some of them fail. Each good
 * result goes into its field and the errors into one shared list; a file without a result leaves
 * its field at the default. The look-ups then cope with such gaps.
 */
#include "game/content_set.h"

#include "game/content/objectives.h"

namespace sp {

// Modes count from 1 and the array from 0. nullptr means either a number outside 1 to 3 or a mode
// that failed to load.
const content::ModeContent* ContentSet::mode(int modeNumber) const {
  if (modeNumber < 1 || modeNumber > 3) return nullptr;
  const auto& m = modes[static_cast<std::size_t>(modeNumber - 1)];
  return m ? &*m : nullptr;
}

std::string ContentSet::text(std::string_view key) const {
  // The fallback to English is for a whole missing translation, not for single keys.
  if (language != content::kEnglish)
    if (auto it = translations.find(language); it != translations.end()) return it->second.get(key);
  return texts.get(key);
}

std::shared_ptr<ContentSet> ContentSet::load(const std::filesystem::path& dataDir) {
  auto set = std::make_shared<ContentSet>();
  auto keep = [&](const std::vector<content::Error>& found) {
    for (const auto& e : found) set->errors.push_back(e.text());
  };
  auto weapons = content::loadWeapons(dataDir / "weapons.toml");
  keep(weapons.errors);
  if (weapons.data) set->weapons = *weapons.data;
  auto enemies = content::loadEnemies(dataDir / "enemies.toml");
  keep(enemies.errors);
  set->enemies = std::move(enemies.data);
  auto objectives = content::loadObjectives(dataDir / "objectives.toml");
  keep(objectives.errors);
  if (objectives.data) set->objectives = *objectives.data;
  auto texts = content::loadTexts(dataDir / "texts.toml");
  keep(texts.errors);
  if (texts.data) set->texts = *texts.data;
  for (const content::Language& l : content::kLanguages) {
    if (l.code == content::kEnglish) continue;
    auto translated = content::loadTexts(dataDir / content::textsFileName(l.code));
    keep(translated.errors);
    if (translated.data) set->translations.emplace(std::string(l.code), std::move(*translated.data));
  }
  // Needs the weapons read above; if they failed, the modes are checked against an empty list.
  const std::vector<std::string> keys = content::weaponKeys(set->weapons);
  for (int mode = 1; mode <= 3; ++mode) {
    auto m = content::loadMode(dataDir / "modes" / std::string(content::modeFileName(mode)), mode, keys);
    keep(m.errors);
    if (m.data) set->modes[static_cast<std::size_t>(mode - 1)] = std::move(*m.data);
  }
  return set;
}

}  // namespace sp
