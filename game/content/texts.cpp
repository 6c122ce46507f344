/*
 * Loads the game's on-screen texts from TOML and checks them against a fixed list of "screen.name"
 * keys. loadTexts and parseTexts differ in their source alone: both pass the parsed document to
 * finish, which refuses unknown screens and names, then demands that every listed key is present.
 * Texts::get looks a key up in the result, while languageOfLocale and textsFileName lead from a
 * system locale to the name of the file to load.
 */
#include "game/content/texts.h"

#include <algorithm>
#include <iterator>

#include "game/content/toml_reader.h"

namespace sp::content {
namespace {

constexpr std::size_t kMaxTextLength = 120;

// Serves as both the allowed and the required set: a key added here must be added to each texts
// file, or that file fails to load, and a key removed here makes its leftover entries errors. The
// part before the dot is the TOML table, the rest the name within it.
constexpr std::string_view kKeys[] = {
    "startup.title",
    "startup.status",
    "startup.tip1",
    "startup.tip2",
    "startup.tip3",
    "startup.tip4",

    "menu.play",
    "menu.shop",
    "menu.settings",
    "menu.rate",
    "menu.more_games",
    "menu.restart",
    "menu.coins",

    "settings.title",
    "settings.sound",
    "settings.volume",
    "settings.auto_shoot",
    "settings.close",

    "exit.title",
    "exit.question",
    "exit.yes",
    "exit.no",

    "select.title",
    "select.shooting",
    "select.zombies",
    "select.bomb",
    "select.level",
    "select.next",
    "select.main_menu",
    "select.shooting_objective",
    "select.zombies_objective",
    "select.zombies_locked",
    "select.bomb_objective",

    "weapons.title",
    "weapons.buy",
    "weapons.play",
    "weapons.back",
    "weapons.damage",
    "weapons.fire_rate",
    "weapons.range",
    "weapons.magazine",
    "weapons.coins",
    "weapons.selected",

    "no_coins.title",
    "no_coins.body",
    "no_coins.close",

    "shop.title",
    "shop.weapons_tab",
    "shop.rewards_tab",
    "shop.back",
    "shop.coin_video",
    "shop.grenade_video",

    "video.offer_title",
    "video.watch",
    "video.not_available",
    "video.close",
    "video.reward_title",
    "video.got_grenades",
    "video.got_coins",

    "daily.title",
    "daily.day",
    "daily.coins",
    "daily.sniper",
    "daily.collected_title",
    "daily.okay",
    "daily.got_coins",
    "daily.unlocked_weapon",

    "store.title",
    "store.damaged",
    "store.newer",
    "store.cannot_save",
    "store.ok",

    "loading.title",
    "loading.tip",

    "hud.enemies",
    "hud.grenades",
    "hud.time",
    "hud.health",
    "hud.pause",
    "hud.metres",

    "touch.fire",
    "touch.jump",
    "touch.grenade",
    "touch.reload",

    "input.pause_key",
    "combat.enemy_down",
    "combat.headshot",
    "combat.coins",

    "hud_ammo.label",
    "hud_ammo.reloading",

    "pause.title",
    "pause.resume",
    "pause.restart",
    "pause.main_menu",
    "pause.auto_shoot",
    "pause.sound",

    "win.title",
    "win.next",
    "win.restart",
    "win.main_menu",
    "win.reward",
    "win.headshots",

    "loss.title",
    "loss.restart",
    "loss.main_menu",
    "loss.time_out",
    "loss.player_died",

    "last_level.statement",

    "bomb.objective",
    "bomb.defuse_hint",
    "bomb.aim_hint",
    "bomb.defusing",
    "bomb.marker",

    "player_settings.look_sensitivity",
    "player_settings.invert_y",
    "player_settings.field_of_view",
    "player_settings.graphics",
    "player_settings.low",
    "player_settings.medium",
    "player_settings.high",
    "player_settings.touch_size",
    "player_settings.touch_opacity",

    "bindings.open",
    "bindings.title",
    "bindings.forward",
    "bindings.back",
    "bindings.left",
    "bindings.right",
    "bindings.jump",
    "bindings.fire",
    "bindings.reload",
    "bindings.grenade",
    "bindings.next_weapon",
    "bindings.pause",
    "bindings.unarmed",
    "bindings.slot",
    "bindings.key_space",
    "bindings.key_mouse0",
    "bindings.key_mouse1",
    "bindings.key_mouse2",
    "bindings.key_up",
    "bindings.key_down",
    "bindings.key_left",
    "bindings.key_right",
    "bindings.key_left_shift",
    "bindings.key_right_shift",
    "bindings.key_left_control",
    "bindings.key_right_control",
    "bindings.key_left_alt",
    "bindings.key_right_alt",
    "bindings.key_return",
    "bindings.key_tab",
    "bindings.key_backspace",
    "bindings.key_delete",
    "bindings.waiting_caption",
    "bindings.waiting",
    "bindings.bound",
    "bindings.swapped",
    "bindings.cancelled",
    "bindings.reset",
    "bindings.reset_done",
    "bindings.close",
    "ads.label",
    "ads.banner",
    "ads.interstitial",
    "ads.video",
    "ads.placement",
    "ads.finish",
    "ads.skip",
};

bool known(std::string_view key) {
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// True when some key starts with the screen's name followed by a dot. "hud" matches "hud.enemies",
// but "hu" does not, as the next character is 'd'. The size test comes first so that the index
// stays inside the key.
bool knownScreen(std::string_view screen) {
  return std::any_of(std::begin(kKeys), std::end(kKeys), [&](std::string_view k) {
    return k.size() > screen.size() && k.starts_with(screen) && k[screen.size()] == '.';
  });
}

Loaded<Texts> finish(detail::Reader& r, const std::optional<toml::table>& doc) {
  Loaded<Texts> out;
  Texts texts;
  if (doc) {
    for (auto&& [screen, section] : *doc) {
      const std::string sn(screen.str());
      // The texts under an unknown screen are skipped, so a misspelt table gives one error and not
      // one for each line in it.
      if (!knownScreen(sn)) {
        r.fail(screen.source(), "unknown screen '" + sn + "'");
        continue;
      }
      const toml::table* t = r.table(section, sn);
      if (!t) continue;
      for (auto&& [name, value] : *t) {
        const std::string key = detail::member(sn, name.str());
        if (!known(key)) {
          r.fail(name.source(), "unknown text '" + key + "'");
          continue;
        }
        if (auto s = r.text(value, key, kMaxTextLength)) texts.entries.emplace(key, std::move(*s));
      }
    }
    // Missing keys are looked for once the rest is in order. A misspelt name would otherwise be
    // reported twice, as unknown and as missing.
    if (r.ok()) {
      for (std::string_view key : kKeys) {
        if (texts.entries.contains(key)) continue;
        // For "menu.play" this is "menu". The error points at that table if the file has it, else
        // at the document.
        const std::string_view screen = key.substr(0, key.find('.'));
        const toml::node* section = doc->get(screen);
        r.fail(section ? section->source() : doc->source(), "'" + std::string(key) + "' is missing");
      }
    }
  }
  out.errors = r.takeErrors();
  if (doc && out.errors.empty()) out.data = std::move(texts);
  return out;
}

}  // namespace

// An unknown key comes back as its own text, so a gap shows on screen as the key and not as a
// blank.
std::string Texts::get(std::string_view key) const {
  if (auto it = entries.find(key); it != entries.end()) return it->second;
  return std::string(key);
}

// Cuts the locale at its first separator and compares without regard to ASCII case: "DE_at.UTF-8"
// becomes "DE" and matches a code "de". The codes in kLanguages must be lower case, as only the
// locale's side is lowered. The returned view does not point into locale, so it may outlive that
// argument.
std::string_view languageOfLocale(std::string_view locale) {
  // Without a separator find_first_of returns npos, and min turns that into the whole length.
  const std::string_view code = locale.substr(0, std::min(locale.find_first_of("_-.@"), locale.size()));
  for (const Language& l : kLanguages) {
    if (code.size() != l.code.size()) continue;
    if (std::equal(code.begin(), code.end(), l.code.begin(),
                   [](char a, char b) { return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b; }))
      return l.code;
  }
  return kEnglish;
}

// English has no code in its file name; "de" would give "texts.de.toml".
std::string textsFileName(std::string_view code) {
  return code == kEnglish ? std::string("texts.toml") : "texts." + std::string(code) + ".toml";
}

// Views the static list, so the span stays valid for the whole run.
std::span<const std::string_view> textKeys() {
  return kKeys;
}

Loaded<Texts> loadTexts(const std::filesystem::path& file) {
  detail::Reader r(file.string());
  auto doc = r.parseFile(file);
  return finish(r, doc);
}

// sourceName stands in for the path in errors; the checks are those of loadTexts.
Loaded<Texts> parseTexts(std::string_view text, const std::string& sourceName) {
  detail::Reader r(sourceName);
  auto doc = r.parseText(text);
  return finish(r, doc);
}

}  // namespace sp::content
