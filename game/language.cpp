/*
 * Turns a language code into the number kept in the store and back again. Both functions count by
 * position in content::kLanguages, so reordering that table changes what an already stored number
 * means.
 */
#include "game/language.h"

#include <iterator>

#include "core/saved_state.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"
#include "game/content/texts.h"

namespace sp {

std::string_view chosenLanguage(const Prefs& prefs, std::string_view systemLocale, Log& log) {
  const std::string_view system = content::languageOfLocale(systemLocale);
  if (!prefs.hasKey(keys::Language)) return system;
  const std::int32_t stored = prefs.getInt(keys::Language);
  if (stored == 0) return system;
  const auto count = static_cast<std::int32_t>(std::size(content::kLanguages));
  // With three languages, 1 to 3 pass and 4 is refused; this keeps the index below inside the
  // table.
  if (stored < 0 || stored > count) {
    log.warning("the stored language " + std::to_string(stored) + " is none of ours; following the system's (" +
                std::string(system) + ")");
    return system;
  }
  return content::kLanguages[static_cast<std::size_t>(stored - 1)].code;
}

void chooseLanguage(Prefs& prefs, std::string_view code) {
  // Stays 0 when no entry has this code, which reads back as following the system.
  std::int32_t value = 0;
  for (std::size_t i = 0; i < std::size(content::kLanguages); ++i)
    if (content::kLanguages[i].code == code) value = static_cast<std::int32_t>(i + 1);
  prefs.setInt(keys::Language, value);
}

}  // namespace sp
