// The settings panel's language button: it shows the language in use and moves on to
// the next one, stores the choice and opens the menu again in it.
#include <iterator>

#include "game/content_set.h"
#include "game/game.h"
#include "game/language.h"
#include "game/scenes/scene_builders.h"
#include "game/ui_builder.h"

namespace sp {

// Top right of the settings panel, clear of its centred title.
void buildLanguageChoice(Object& settingsPanel, const ContentSet& content) {
  std::string_view name = content.language;
  for (const content::Language& l : content::kLanguages)
    if (l.code == content.language) name = l.name;
  ui::button(settingsPanel, "languageButton", {840, 26, 130, 44}, std::string(name), settingsPanel,
             [&content](Object& panel) {
               std::size_t next = 0;
               for (std::size_t i = 0; i < std::size(content::kLanguages); ++i)
                 if (content::kLanguages[i].code == content.language) next = (i + 1) % std::size(content::kLanguages);
               const std::string_view code = content::kLanguages[next].code;
               Engine& engine = panel.engine();
               chooseLanguage(engine.prefs(), code);
               content.language = std::string(code);
               engine.log().info("the screens now show " + std::string(code));
               engine.scenes().load(scenes::MainMenu);
             });
}

}  // namespace sp
