#pragma once
// Which language the screens show: the player's choice in the store when there is one,
// else the system's locale.
#include <string>
#include <string_view>

namespace sp {

class Log;
class Prefs;

// The stored choice: 0 follows the system, 1 + the index in content::kLanguages picks one.
std::string_view chosenLanguage(const Prefs& prefs, std::string_view systemLocale, Log& log);
// Stores a choice: a language's code, or "" to follow the system.
void chooseLanguage(Prefs& prefs, std::string_view code);

}  // namespace sp
