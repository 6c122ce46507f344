// The shipped languages: every one holds every key of English, the screens' language
// follows the locale unless the store says otherwise, and every text of every
// language, laid out by the renderer's font, stays inside its widget.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/data_dir.h"
#include "core/saved_state.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/widgets.h"
#include "game/content/texts.h"
#include "game/game.h"
#include "game/language.h"
#include "render/font.h"

namespace sp {
namespace {

// Checks the language data and the choice of language, then lays out the texts of the built scenes
// in the languages that ship. Key sets are compared through keysOf, which drops the values and
// leaves a sorted set. The choice cases pass a preference store, a locale and a log to
// chosenLanguage. The last suite starts a whole Game per language, loads its scenes one after
// another and measures their texts with a font atlas shared by the suite.
std::set<std::string> keysOf(const content::Texts& t) {
  std::set<std::string> keys;
  for (const auto& [key, value] : t.entries) keys.insert(key);
  return keys;
}

TEST(Languages, EachHoldsEveryKeyOfEnglishAndNoOther) {
  const auto english = content::loadTexts(dataDir() / "texts.toml");
  ASSERT_TRUE(english.data) << describe(english.errors);
  for (const content::Language& l : content::kLanguages) {
    if (l.code == content::kEnglish) continue;
    const auto texts = content::loadTexts(dataDir() / content::textsFileName(l.code));
    ASSERT_TRUE(texts.data) << l.code << ": " << describe(texts.errors);
    // Set equality works both ways: a key missing from the translation fails, and so does one that
    // English lacks.
    EXPECT_EQ(keysOf(*texts.data), keysOf(*english.data)) << l.code;
  }
}

TEST(Languages, TheLocaleNamesTheLanguage) {
  const struct {
    const char* locale;
    const char* language;
  } cases[] = {
      {"de_DE.UTF-8", "de"}, {"de-AT", "de"},   {"DE", "de"}, {"de", "de"}, {"de_CH@euro", "de"},
      {"en_GB.UTF-8", "en"}, {"fr_FR", "en"},   {"", "en"},   {"C", "en"},  {"POSIX", "en"},
      {"deu", "en"},         {"C.UTF-8", "en"}, {"d", "en"},
  };
  // The language part must be exactly "de" in either case, followed by the end or a separator such
  // as _, - or @. "deu" and "d" therefore fall back to English.
  for (const auto& c : cases) EXPECT_EQ(content::languageOfLocale(c.locale), c.language) << c.locale;
}

TEST(Languages, TheStoredChoiceWinsOverTheLocaleAndADamagedOneIsLogged) {
  const struct {
    const char* what;
    std::optional<int> stored;
    const char* locale;
    const char* language;
    bool warned;
  } cases[] = {
      {"nothing stored", std::nullopt, "de_DE.UTF-8", "de", false},
      {"follow the system", 0, "de_DE.UTF-8", "de", false},
      {"English chosen", 1, "de_DE.UTF-8", "en", false},
      {"German chosen", 2, "en_US.UTF-8", "de", false},
      {"past the last language", 3, "de_DE", "de", true},
      {"negative", -1, "fr_FR", "en", true},
  };
  for (const auto& c : cases) {
    auto prefs = Prefs::inMemory();
    if (c.stored) prefs->setInt(keys::Language, *c.stored);
    Log log;
    // Stored numbers are 0 for the system's language, then 1 for English and 2 for German. A
    // number outside that range falls back to the locale and leaves a log entry.
    EXPECT_EQ(chosenLanguage(*prefs, c.locale, log), c.language) << c.what;
    EXPECT_EQ(!log.entries().empty(), c.warned) << c.what;
  }
}

TEST(Languages, AChoiceIsStoredAndReadBack) {
  auto prefs = Prefs::inMemory();
  Log log;
  for (const content::Language& l : content::kLanguages) {
    chooseLanguage(*prefs, l.code);
    // The locale fr_FR would give English, so getting German back shows that the stored choice was
    // read.
    EXPECT_EQ(chosenLanguage(*prefs, "fr_FR", log), l.code);
  }
  chooseLanguage(*prefs, "");
  EXPECT_EQ(prefs->getInt(keys::Language), 0);
  // With 0 stored the locale decides again.
  EXPECT_EQ(chosenLanguage(*prefs, "de_AT", log), "de");
  EXPECT_TRUE(log.entries().empty());
}

TEST(Languages, TheGameShowsTheLocalesLanguageAndTheStoredOneAfterARestart) {
  GameOptions options;
  options.locale = "de_DE.UTF-8";
  Game game(std::move(options));
  EXPECT_EQ(game.content().language, "de");
  EXPECT_EQ(game.content().text("menu.play"), "Spielen");
  chooseLanguage(game.engine().prefs(), "en");
  game.restart();
  // The locale option still says German, so English after the restart can only come from the
  // store.
  EXPECT_EQ(game.content().language, "en");
  EXPECT_EQ(game.content().text("menu.play"), "Play");
}

class EveryLanguage : public ::testing::TestWithParam<content::Language> {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // Baked once for the suite, since the atlas does not depend on the language under test.
    atlas_ = FontAtlas::bake(kDefaultFontPath, kDefaultBoldFontPath, error);
    ASSERT_TRUE(atlas_) << error;
  }
  static void TearDownTestSuite() { atlas_.reset(); }
  static std::unique_ptr<FontAtlas> atlas_;
};
std::unique_ptr<FontAtlas> EveryLanguage::atlas_;

// Every scene of the build, its hidden panels too, as the renderer would set each
// text at the reference screen size.
TEST_P(EveryLanguage, EveryTextFitsItsWidget) {
  // The ASSERT in SetUpTestSuite leaves only that function, so the pointer is checked again before
  // use.
  ASSERT_TRUE(atlas_);
  const content::Language language = GetParam();
  GameOptions options;
  options.locale = std::string(language.code);
  Game game(std::move(options));
  ASSERT_EQ(game.content().language, language.code);
  Engine& engine = game.engine();
  const std::size_t scenes = engine.scenes().buildList().size();
  for (std::size_t index = 0; index < scenes; ++index) {
    // Written before the load: scenes from index 3 on get modes 1, 2 and so on, so index 4 gives
    // 2, and the earlier scenes get 1.
    engine.prefs().setInt(keys::SelectedMode, index >= 3 ? static_cast<int>(index) - 2 : 1);
    engine.scenes().load(static_cast<int>(index));
    engine.runFrames(3);
    int texts = 0;
    engine.scenes().active().forEachObject([&](Object& o) {
      const Text* t = o.get<Text>();
      // Objects without text or without a screen rectangle have nothing to measure and are not
      // counted.
      if (!t || t->text.empty() || !o.get<RectTransform>()) return;
      ++texts;
      const Rect box = screenRectOf(o);
      const TextLayout l = atlas_->layoutToFit(t->text, t->fontSize, t->fontSize >= 40, box, t->align);
      EXPECT_TRUE(l.fits) << language.code << " " << o.path() << ": '" << t->text << "' in " << box.w << " x " << box.h
                          << " at " << t->fontSize << " needs " << l.width << " x " << l.height << " at "
                          << l.pixelSize;
    });
    // Guards against an empty pass: a scene where no text was measured would otherwise succeed.
    EXPECT_GT(texts, 0) << engine.scenes().active().name();
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLanguage, ::testing::ValuesIn(content::kLanguages),
                         [](const auto& row) { return std::string(row.param.code); });

}  // namespace
}  // namespace sp
