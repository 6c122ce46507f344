// Broken data files: each fault is reported once, at its line and column, with a
// message that says what is wrong; hostile input never crashes a loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/numbering.h"
#include "game/content/enemies.h"
#include "game/content/mode_content.h"
#include "game/content/objectives.h"
#include "game/content/texts.h"
#include "game/content/weapons.h"
#include "tests/support/param_name.h"

namespace sp::content {
namespace {

// The smallest valid mode file: a floor, one wall, one spawn point and `levels`
// copies of one level.
std::string modeFile(int mode, int levels) {
  // A TOML key belongs to the last table header above it, so total_time has to come before [map].
  std::string s = mode == kModeBomb ? "total_time = 180\n" : "";
  // The floor is 0.5 thick and centred at -0.25, which puts its top at y = 0, where the starts,
  // spawn points and bombs stand. It reaches 20 to each side, so the row that moves the spawn
  // point to x = -30 takes it off the map. The wall covers x 4.5 to 5.5 and z -5 to 5, hence the
  // row that starts the player at [5, 0, 2].
  s += "[map]\n"
       "boxes = [\n"
       "  { kind = \"floor\", center = [0, -0.25, 0], size = [40, 0.5, 40], color = \"#808080\" },\n"
       "  { kind = \"wall\", center = [5, 1, 0], size = [1, 2, 10], color = \"#606060\" },\n"
       "]\n"
       "[pool]\n"
       "spawn_points = [{ at = [-10, 0, -10], yaw = 45 }]\n";
  for (int i = 0; i < levels; ++i) {
    s += "[[level]]\nstart = [0, 0, 10]\nenemies = 3\n";
    // Bombs are required in Bomb mode and refused elsewhere, so writing them for both modes would
    // break the Shooting fixture.
    if (mode == kModeBomb) s += "bombs = [[-5, 0, 0]]\n";
  }
  return s;
}
std::string modeFile(int mode) {
  return modeFile(mode, levelCount(mode));
}

// The price is i * 1000, which makes the first weapon free, as the loader demands of weapon[0].
// The keys wrap around after six, so a larger count repeats keys instead of reading past the
// array.
std::string weaponsFile(int count = 6) {
  const char* keys[] = {"pistol", "smg", "shotgun", "rifle", "sniper", "lmg"};
  std::string s;
  for (int i = 0; i < count; ++i) {
    s += "[[weapon]]\nkey = \"" + std::string(keys[i % 6]) + "\"\nname = \"Gun\"\nprice = " + std::to_string(i * 1000) +
         "\ndamage = 20\nfire_interval = 0.2\nrange = 50\nmagazine = 10\nreload = 1.5\nspread = 1\npellets = 1\n"
         "automatic = false\ncolor = \"#333333\"\nreserve = 40\nrecoil = 1\nrecoil_recovery = 8\nshot_pitch = 1\n"
         "shot_length = 0.3\nmodel = { body = [0.06, 0.1, 0.2], barrel = [0.03, 0.03, 0.2], accent = \"#222222\" }\n";
  }
  return s;
}

// The soldier comes first and shares most stat lines with the zombie. As replaced edits the first
// match, a change to a shared line lands on the soldier, which is why those rows expect messages
// about 'soldier'.
std::string enemiesFile() {
  std::string s;
  for (const std::string kind : {"soldier", "zombie"}) {
    s += "[" + kind + "]\n";
    // Each kind has one attack range above 0. The loader refuses an enemy with both at 0, which
    // the row "enemy without an attack" provokes by clearing the zombie's attack_range.
    s += kind == "zombie" ? "shooting_range = 0\nattack_range = 1.9\n" : "shooting_range = 30\nattack_range = 0\n";
    s += "hit_points = 100\ndamage = 6\nattack_interval = 0.9\naim_error = 3\nmoving_target_error = 4\n"
         "long_range_error = 2\nflinch_error = 3\nflinch_time = 0.5\nreaction_time = 0.75\nsight_range = 80\n"
         "walk_speed = 3\nhead_multiplier = 2.5\nbody_stays = false\nbody_remove_after = 5\n";
    s += "[" + kind + ".growth]\nattack_interval = { first = 1.1, last = 0.9 }\n";
  }
  return s;
}

// The default is the exact count the loader asks for; 49 makes the broken variant.
std::string objectivesFile(int count = 50) {
  std::string s = "objectives = [\n";
  for (int i = 0; i < count; ++i) s += "  \"Clear the area.\",\n";
  return s + "]\n";
}

// Each text's value is its own key, so every line is unique.
std::string textsFile() {
  std::string s, screen;
  // A key such as menu.play becomes play = "menu.play" under [menu]. Each key must contain a dot,
  // or the second substr would start past its end and throw.
  for (std::string_view key : textKeys()) {
    const std::string_view sc = key.substr(0, key.find('.'));
    // A header is written when the screen differs from the previous key's. This relies on
    // textKeys() keeping the keys of a screen together, because TOML does not allow the same table
    // to be opened twice.
    if (sc != screen) s += "[" + (screen = std::string(sc)) + "]\n";
    s += std::string(key.substr(sc.size() + 1)) + " = \"" + std::string(key) + "\"\n";
  }
  return s;
}

// Used for text whose byte count differs from its letter count: 61 two-byte letters take 122
// bytes, yet the error must say 61.
std::string repeated(std::string_view part, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += part;
  return s;
}

// Changes the first occurrence and leaves later ones alone, so an edit to a level or weapon line
// touches the first entry that has it. If the fixture no longer holds the line, the check fails by
// name and the text comes back unchanged.
std::string replaced(std::string s, std::string_view from, std::string_view to) {
  const auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << "fixture lacks: " << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// "line:col" of the first occurrence of `marker`; "1:1" for an empty marker.
std::string placeOf(const std::string& text, std::string_view marker) {
  // Line and column both count from 1, and columns count bytes. In "a = 1\nb = 2" the marker "2"
  // is at offset 10, one newline precedes it and its line starts at offset 6, which gives 2:5.
  const std::size_t at = marker.empty() ? 0 : text.find(marker);
  // This text can match no real position, so a stale marker shows up in the failure output of the
  // comparison.
  if (at == std::string::npos) return "marker not found: " + std::string(marker);
  const auto before = text.substr(0, at);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t lineStart = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
  return std::to_string(line) + ":" + std::to_string(at - lineStart + 1);
}

enum class File { Shooting, Bomb, Weapons, Enemies, Objectives, Texts };

// The parsers return Loaded<T> with a different T each. Keeping just the flag and the errors lets
// one table and one loop cover them all.
struct Outcome {
  bool ok = false;
  std::vector<Error> errors;
};

template <class T>
Outcome outcome(const Loaded<T>& l) {
  return {l.ok(), l.errors};
}

// The mode parser needs the weapon keys to check pickups, which is how "laser" gets refused. They
// are the same six keys that weaponsFile writes, in the same order.
Outcome parse(File file, const std::string& text, const std::string& name) {
  static const std::vector<std::string> keys = {"pistol", "smg", "shotgun", "rifle", "sniper", "lmg"};
  switch (file) {
    case File::Shooting: return outcome(parseMode(text, name, kModeShooting, keys));
    case File::Bomb: return outcome(parseMode(text, name, kModeBomb, keys));
    case File::Weapons: return outcome(parseWeapons(text, name));
    case File::Enemies: return outcome(parseEnemies(text, name));
    case File::Objectives: return outcome(parseObjectives(text, name));
    case File::Texts: return outcome(parseTexts(text, name));
  }
  // Reached for no named File value. The result has ok false and no errors, a pair that the checks
  // on broken input would reject.
  return {};
}

// Drops the ok flag for tests that look at errors alone; the truncation test calls parse directly
// because it compares the two.
std::vector<Error> errorsOf(File file, const std::string& text, const std::string& name) {
  return parse(file, text, name).errors;
}

// One row of the table: a valid fixture with one fault put in, and what the single resulting error
// must say.
struct Broken {
  const char* fault;
  File file;
  std::string text;
  std::string at;       // where the error must point: the first occurrence of this
  std::string message;  // part of the message
};

// gtest prints a failing parameter through this operator. Without it the output would be a dump of
// the object's bytes.
std::ostream& operator<<(std::ostream& os, const Broken& b) {
  return os << b.fault;
}

// Both fixtures must stay above kBroken: objects at namespace scope in one source file are
// initialised in the order they are defined, and the table's rows copy from these strings.
const std::string kShooting = modeFile(kModeShooting);
const std::string kBomb = modeFile(kModeBomb);

// A marker has to be unique up to the fault, since placeOf takes the first match. That is why some
// carry what follows the value: "0\nwalk" skips the soldier's earlier attack_range = 0, and the
// added "# again" tells the repeated "smg" from the one in weapon[1]. A missing key has no place
// of its own, so the error points at the table that should hold it, or at 1:1 for a top-level key.
// The unclosed start array is reported at the next token, enemies on the following line.
const Broken kBroken[] = {
    {"wrong type", File::Shooting, replaced(kShooting, "enemies = 3", "enemies = \"three\""), "\"three\"",
     "'level[0].enemies' must be a whole number, not 'three'"},
    {"negative size", File::Shooting, replaced(kShooting, "size = [1, 2, 10]", "size = [1, -2, 10]"), "-2",
     "'map.boxes[1].size[1]' must be from 0.01 to 1000 (got -2)"},
    {"zero enemies", File::Shooting, replaced(kShooting, "enemies = 3", "enemies = 0"), "0\n",
     "'level[0].enemies' must be from 1 to 200 (got 0)"},
    {"not a number", File::Shooting, replaced(kShooting, "center = [5, 1, 0]", "center = [nan, 1, 0]"), "nan",
     "'map.boxes[1].center[0]' must be from -1000 to 1000 (got nan)"},
    {"49 levels", File::Shooting, modeFile(kModeShooting, 49), "[[level]]",
     "'level' must have exactly 50 entries in Shooting mode, one per level (found 49)"},
    {"21 levels in Bomb mode", File::Bomb, modeFile(kModeBomb, 21), "[[level]]",
     "'level' must have exactly 20 entries in Bomb mode, one per level (found 21)"},
    {"unknown kind", File::Shooting, replaced(kShooting, "\"wall\"", "\"tower\""), "\"tower\"",
     "'map.boxes[1].kind' must be one of floor, wall, building, cover, crate, roof"},
    {"unknown material", File::Shooting,
     replaced(kShooting, "color = \"#606060\"", "color = \"#606060\", material = \"marble\""), "\"marble\"",
     "'map.boxes[1].material' must be one of plain, concrete, brick, plaster, sand, asphalt, wood, metal, crate, "
     "barrel, fabric, grass"},
    {"material not a name", File::Shooting,
     replaced(kShooting, "color = \"#606060\"", "color = \"#606060\", material = 3"), "3 }",
     "'map.boxes[1].material' must be one of plain"},
    {"bad colour string", File::Shooting, replaced(kShooting, "#606060", "#60606g"), "\"#60606g\"",
     "'map.boxes[1].color' must be \"#rrggbb\", \"#rrggbbaa\" or a name from [palette] (got '#60606g')"},
    {"colour name not in the palette", File::Shooting, replaced(kShooting, "\"#606060\"", "\"concrete\""),
     "\"concrete\"", "(got 'concrete')"},
    {"syntax error", File::Shooting, replaced(kShooting, "start = [0, 0, 10]", "start = [0, 0, 10"), "enemies",
     "expected comma or closing ']'"},
    {"no-break space after a value", File::Shooting, replaced(kShooting, "enemies = 3", "enemies = 3\xc2\xa0"),
     "\xc2\xa0", "a non-ASCII character outside a string or comment"},
    {"table header without a name", File::Shooting, replaced(kShooting, "[pool]", "[ \npool]"), "\npool]",
     "expected a table name after '['"},
    {"unknown key", File::Shooting, replaced(kShooting, "enemies = 3", "enemies = 3\nspeed = 2"), "speed",
     "unknown key 'level[0].speed' (expected start, yaw, enemies, bombs, pickups, barrels, drone, shaker)"},
    {"missing key", File::Shooting, replaced(kShooting, "enemies = 3\n", ""), "[[level]]",
     "'level[0].enemies' is missing"},
    {"no floor", File::Shooting, replaced(kShooting, "\"floor\"", "\"cover\""), "[\n",
     "'map.boxes' has no box of kind \"floor\" to stand on"},
    {"no spawn point", File::Shooting, replaced(kShooting, "[{ at = [-10, 0, -10], yaw = 45 }]", "[]"), "[]",
     "'pool.spawn_points' must have 1 to 64 entries (found 0)"},
    {"start inside a wall", File::Shooting, replaced(kShooting, "start = [0, 0, 10]", "start = [5, 0, 2]"), "[5, 0, 2]",
     "'level[0].start' lies inside map.boxes[1] (a wall)"},
    {"spawn point off the map", File::Shooting, replaced(kShooting, "at = [-10, 0, -10]", "at = [-30, 0, -10]"), "[-30",
     "'pool.spawn_points[0].at' lies outside the map"},
    {"bombs outside Bomb mode", File::Shooting, replaced(kShooting, "enemies = 3", "enemies = 3\nbombs = [[1, 0, 1]]"),
     "[[1", "only Bomb mode levels have bombs"},
    {"Bomb level without bombs", File::Bomb, replaced(kBomb, "bombs = [[-5, 0, 0]]\n", ""), "[[level]]",
     "'level[0].bombs' is missing"},
    {"four bombs", File::Bomb, replaced(kBomb, "[[-5, 0, 0]]", "[[-5, 0, 0], [-6, 0, 0], [-7, 0, 0], [-8, 0, 0]]"),
     "[[-5", "'level[0].bombs' must have 1 to 3 entries (found 4)"},
    {"Bomb mode without a countdown", File::Bomb, replaced(kBomb, "total_time = 180\n", ""), "",
     "'total_time' is missing"},
    {"pickup of an unknown weapon", File::Shooting,
     replaced(kShooting, "enemies = 3",
              "enemies = 3\npickups = [{ kind = \"weapon\", weapon = \"laser\", at = [1, 0, 1] }]"),
     "\"laser\"", "'level[0].pickups[0].weapon' names no weapon of weapons.toml (got 'laser')"},

    {"duplicate weapon key", File::Weapons, replaced(weaponsFile(), "key = \"shotgun\"", "key = \"smg\"  # again"),
     "\"smg\"  #", "'weapon[2].key' repeats 'smg' of weapon[1]"},
    {"missing \"sniper\"", File::Weapons, replaced(weaponsFile(), "\"sniper\"", "\"marksman\""), "[[weapon]]",
     "no weapon has the key 'sniper'"},
    {"five weapons", File::Weapons, weaponsFile(5), "[[weapon]]", "'weapon' must have exactly 6 entries (found 5)"},
    {"paid starting weapon", File::Weapons, replaced(weaponsFile(), "price = 0", "price = 100"), "100",
     "'weapon[0].price' must be 0"},
    {"upper-case weapon key", File::Weapons, replaced(weaponsFile(), "\"rifle\"", "\"Rifle\""), "\"Rifle\"",
     "'weapon[3].key' must be 1 to 24 of a-z, 0-9 and _"},
    {"weapon model without a barrel", File::Weapons, replaced(weaponsFile(), "barrel = [0.03, 0.03, 0.2], ", ""),
     "{ body", "'weapon[0].model.barrel' is missing"},
    {"weapon part longer than an arm", File::Weapons,
     replaced(weaponsFile(), "body = [0.06, 0.1, 0.2]", "body = [0.06, 0.1, 2.5]"), "2.5",
     "'weapon[0].model.body[2]' must be from 0.005 to 1 (got 2.5)"},
    {"unknown weapon part", File::Weapons, replaced(weaponsFile(), "accent =", "handle = [0.1, 0.1, 0.1], accent ="),
     "handle", "unknown key 'weapon[0].model.handle' (expected body, barrel, magazine, stock, sight, scope, accent)"},
    {"negative reserve", File::Weapons, replaced(weaponsFile(), "reserve = 40", "reserve = -5"), "-5",
     "'weapon[0].reserve' must be from 0 to 10000 (got -5)"},
    {"recoil that never settles", File::Weapons, replaced(weaponsFile(), "recoil_recovery = 8", "recoil_recovery = 0"),
     "0\nshot_pitch", "'weapon[0].recoil_recovery' must be from 0.5 to 100 (got 0)"},
    {"long weapon key, quoted whole characters only", File::Weapons,
     replaced(weaponsFile(), "\"rifle\"", "\"" + std::string(39, 'r') + "\xc3\xa9\""), "\"rrr",
     "(got '" + std::string(39, 'r') + "...')"},

    {"enemy stat missing", File::Enemies, replaced(enemiesFile(), "damage = 6\n", ""), "[soldier]",
     "'soldier.damage' is missing"},
    {"enemy stat out of range", File::Enemies, replaced(enemiesFile(), "sight_range = 80", "sight_range = 0"),
     "0\nwalk", "'soldier.sight_range' must be from 1 to 1000 (got 0)"},
    {"unknown enemy stat", File::Enemies,
     replaced(enemiesFile(), "walk_speed = 3\n", "walk_speed = 3\nrun_speed = 6\n"), "run_speed",
     "unknown key 'soldier.run_speed'"},
    {"enemy without an attack", File::Enemies, replaced(enemiesFile(), "attack_range = 1.9", "attack_range = 0"),
     "[zombie]", "'zombie' neither shoots nor strikes"},
    {"growth past the stat's range", File::Enemies,
     replaced(enemiesFile(), "[soldier.growth]\n", "[soldier.growth]\nhead_multiplier = { first = 1, last = 10 }\n"),
     "10 }",
     "'soldier.growth.head_multiplier' takes head_multiplier to 25 at the last level; it must stay from 0.1 to 20"},
    {"growth of no stat", File::Enemies,
     replaced(enemiesFile(), "[soldier.growth]\n", "[soldier.growth]\nbody_stays = {}\n"), "body_stays = {}",
     "'soldier.growth.body_stays' is no stat that can grow"},
    {"growth without its last level", File::Enemies, replaced(enemiesFile(), ", last = 0.9 }", " }"), "{ first",
     "'soldier.growth.attack_interval.last' is missing"},

    {"49 objectives", File::Objectives, objectivesFile(49), "[",
     "'objectives' must have exactly 50 entries (found 49)"},
    {"objective too long", File::Objectives,
     replaced(objectivesFile(), "\"Clear the area.\"", "\"" + std::string(61, 'x') + "\""), "\"xxx",
     "'objectives[0]' must hold 1 to 60 characters (got 61)"},
    {"objective with a control character", File::Objectives,
     replaced(objectivesFile(), "\"Clear the area.\"", "\"Caf\\u0007.\""), "\"Caf",
     "'objectives[0]' holds a control character"},
    {"objective with a C1 control character", File::Objectives,
     replaced(objectivesFile(), "\"Clear the area.\"", "\"Caf\xc2\x85.\""), "\"Caf",
     "'objectives[0]' holds a control character"},
    {"objective too long in letters", File::Objectives,
     replaced(objectivesFile(), "\"Clear the area.\"", "\"" + repeated("\xc3\xa9", 61) + "\""), "\"\xc3",
     "'objectives[0]' must hold 1 to 60 characters (got 61)"},

    {"missing text", File::Texts, replaced(textsFile(), "next = \"win.next\"\n", ""), "[win]", "'win.next' is missing"},
    {"misspelt text", File::Texts, replaced(textsFile(), "next = \"win.next\"", "nxt = \"win.next\""), "nxt",
     "unknown text 'win.nxt'"},
    {"overlong two-byte form", File::Texts, replaced(textsFile(), "\"menu.play\"", "\"m\xc0\xaf\""), "\xc0",
     "an overlong UTF-8 sequence"},
    {"overlong three-byte form", File::Texts, replaced(textsFile(), "\"menu.play\"", "\"m\xe0\x80\xaf\""), "\xe0",
     "an overlong UTF-8 sequence"},
    {"overlong four-byte form", File::Texts, replaced(textsFile(), "\"menu.play\"", "\"m\xf0\x8f\xbf\xbf\""), "\xf0",
     "an overlong UTF-8 sequence"},
    {"surrogate", File::Texts, replaced(textsFile(), "\"menu.play\"", "\"m\xed\xa0\x80\""), "\xed",
     "a UTF-16 surrogate encoded as UTF-8"},
    {"past the last code point", File::Texts, replaced(textsFile(), "\"menu.play\"", "\"m\xf4\x90\x80\x80\""), "\xf4",
     "a code point past U+10FFFF"},
    {"character cut short by a quote", File::Texts, replaced(textsFile(), "\"menu.play\"", "\"m\xe2\x82\""), "\xe2",
     "a UTF-8 character cut short"},
    {"character cut short by the end of the file", File::Texts, textsFile() + "# \xe2\x82", "\xe2",
     "a UTF-8 character cut short"},
    {"invalid lead byte", File::Texts, replaced(textsFile(), "\"menu.play\"", "\"m\xff\""), "\xff",
     "a byte that never starts a UTF-8 character"},
    {"continuation byte alone", File::Texts, replaced(textsFile(), "\"menu.play\"", "\"m\x80\""), "\x80",
     "a UTF-8 continuation byte without its lead byte"},
    {"byte order mark inside the file", File::Texts, replaced(textsFile(), "\"menu.play\"", "\"m\xef\xbb\xbf\""),
     "\xef", "a byte order mark inside the file"},
    {"text not a string", File::Texts, replaced(textsFile(), "play = \"menu.play\"", "play = 1"), "1\n",
     "'menu.play' must be a string, not 1"},
};

class BrokenFile : public ::testing::TestWithParam<Broken> {};

// Exactly one error is allowed, so a fault that sets off follow-up errors fails even when its own
// message is right.
TEST_P(BrokenFile, IsReportedOnceWithItsPlaceAndWhatIsWrong) {
  const Broken& b = GetParam();
  const auto errors = errorsOf(b.file, b.text, "bad.toml");
  // Has to be an ASSERT, as the lines below read errors[0].
  ASSERT_EQ(errors.size(), 1u) << describe(errors);
  // The colon and space at the end are part of the comparison; without them an expected column 1
  // would also accept column 12.
  const std::string expected = "bad.toml:" + placeOf(b.text, b.at) + ": ";
  EXPECT_EQ(errors[0].text().substr(0, expected.size()), expected) << errors[0].text();
  EXPECT_NE(errors[0].message.find(b.message), std::string::npos) << errors[0].text();
}

// The fault texts hold spaces and quotes, which gtest does not accept in a test name, so they pass
// through namePart. The resulting names must also differ from one another.
INSTANTIATE_TEST_SUITE_P(Table, BrokenFile, ::testing::ValuesIn(kBroken),
                         [](const auto& row) { return testing_support::namePart(row.param.fault); });

// The table's one-error rule rests on this test: a fixture with a fault of its own would add an
// error to the rows built from it.
TEST(BrokenFiles, FixturesAreValidAsWritten) {
  for (File f : {File::Shooting, File::Bomb, File::Weapons, File::Enemies, File::Objectives, File::Texts}) {
    const std::string text = f == File::Shooting     ? kShooting
                             : f == File::Bomb       ? kBomb
                             : f == File::Weapons    ? weaponsFile()
                             : f == File::Enemies    ? enemiesFile()
                             : f == File::Objectives ? objectivesFile()
                                                     : textsFile();
    EXPECT_EQ(describe(errorsOf(f, text, "good.toml")), "");
  }
}

TEST(BrokenFiles, WellFormedUtf8IsRead) {
  // A byte order mark is accepted as the very first bytes and is an error anywhere later, which
  // the table above covers. The escaped letter must come out as the same two UTF-8 bytes that a
  // directly typed one would have.
  const struct {
    const char* what;
    std::string text;
    std::string play;  // what menu.play reads
  } cases[] = {
      {"a byte order mark opening the file", "\xef\xbb\xbf" + textsFile(), "menu.play"},
      {"German letters", replaced(textsFile(), "\"menu.play\"", "\"Spielst\xc3\xa4rke \xc3\x9f\""),
       "Spielst\xc3\xa4rke \xc3\x9f"},
      {"a four-byte character", replaced(textsFile(), "\"menu.play\"", "\"\xf0\x9f\x8e\xaf\""), "\xf0\x9f\x8e\xaf"},
      {"an escaped letter", replaced(textsFile(), "\"menu.play\"", "\"\\u00fc\""), "\xc3\xbc"},
  };
  for (const auto& c : cases) {
    const auto texts = parseTexts(c.text, "good.toml");
    EXPECT_EQ(describe(texts.errors), "") << c.what;
    // The guard keeps a failed load from being dereferenced, so the loop can go on to the
    // remaining cases.
    if (texts.data) {
      EXPECT_EQ(texts.data->get("menu.play"), c.play) << c.what;
    }
  }
}

// The three faults sit in different tables, and the errors are expected in file order: map, pool,
// then level. Each replacement works on the result of the one before, so all three end up in one
// text.
TEST(BrokenFiles, EveryFaultOfAFileIsReportedInOneGo) {
  std::string text = replaced(kShooting, "size = [1, 2, 10]", "size = [1, 2, -10]");
  text = replaced(text, "yaw = 45", "yaw = \"north\"");
  text = replaced(text, "enemies = 3", "enemies = 500");
  const auto errors = errorsOf(File::Shooting, text, "bad.toml");
  ASSERT_EQ(errors.size(), 3u) << describe(errors);
  EXPECT_NE(errors[0].message.find("map.boxes[1].size[2]"), std::string::npos);
  EXPECT_NE(errors[1].message.find("pool.spawn_points[0].yaw"), std::string::npos);
  EXPECT_NE(errors[2].message.find("level[0].enemies"), std::string::npos);

  // A file broken everywhere stops at a bounded report.
  std::string many = "[map]\nboxes = [\n";
  // Each of the 300 boxes has an unknown kind, far more faults than the report may list.
  for (int i = 0; i < 300; ++i)
    many += "  { kind = \"hut\", center = [0, 0, 0], size = [1, 1, 1], color = \"#000000\" },\n";
  many += "]\n";
  const auto flood = errorsOf(File::Shooting, many, "bad.toml");
  // The bound leaves room for 50 faults and the closing "too many errors" entry.
  EXPECT_LE(flood.size(), 51u);
  EXPECT_NE(flood.back().message.find("too many errors"), std::string::npos);
}

TEST(BrokenFiles, AMissingFileNamesThePath) {
  // The parent folder is not expected to exist either, so neither the file nor its directory can
  // be found.
  const std::filesystem::path missing = std::filesystem::temp_directory_path() / "sp-content-none" / "bomb.toml";
  const auto mode = loadMode(missing, kModeBomb);
  ASSERT_EQ(mode.errors.size(), 1u);
  // With no text read there is no line or column, and the message follows the path directly.
  EXPECT_EQ(mode.errors[0].text(), missing.string() + ": file not found");
  EXPECT_FALSE(mode.ok());

  // The temporary directory exists but is no file, which must give a different message from a
  // missing path.
  const auto dir = loadWeapons(std::filesystem::temp_directory_path());
  ASSERT_EQ(dir.errors.size(), 1u);
  EXPECT_EQ(dir.errors[0].message, "not a regular file");

  // The path is missing here as well, yet the first error is about the mode, so the mode number
  // has to be checked before the file is reported missing.
  EXPECT_FALSE(loadMode(missing, 7).ok());
  EXPECT_EQ(loadMode(missing, 7).errors[0].message, "unknown mode 7 (1 Shooting, 2 Zombies, 3 Bomb)");
}

TEST(BrokenFiles, HostileInputGivesErrorsNotCrashes) {
  std::string noise(4096, '\0');
  std::uint32_t seed = 12345;
  // The fixed seed makes the noise the same on every run, so a failure can be repeated. Unsigned
  // arithmetic wraps by definition, and the shift keeps the top byte, since the low bits of such a
  // generator repeat after short periods.
  for (char& c : noise) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
  std::string dotted;
  // A key of 100,000 dotted parts asks for tables nested that deep; a parser that recursed once
  // per part without a limit could run out of stack.
  for (int i = 0; i < 100000; ++i) dotted += "a.";
  dotted += "b = 1\n";
  // The string with the zero byte is given its length, 21, because a plain literal would end at
  // that byte. The run of '#' is a single comment of 2 << 20 = 2,097,152 characters.
  const std::string inputs[] = {
      "total_time = 99999999999999999999999\n",
      "total_time = 1e400\n",
      "total_time = 1979-05-27\n",
      "objectives = " + std::string(300, '[') + std::string(300, ']') + "\n",
      dotted,
      std::string(2 << 20, '#'),
      std::string("objectives = [\"a\0b\"]\n", 21),
      "objectives = [\"\xff\xfe\"]\n",
      noise,
      "[[map.boxes]]\n[map]\n",
      "[\n",
      "\xc3\xa9 = 1\n",
      "objectives = [ }\n",
      "total_time = 1979-05-27Tx:00\n",
  };
  for (const std::string& text : inputs) {
    // Each input goes to each parser, whichever file it resembles. An input that is harmless as
    // TOML, such as the long comment, must still fail because the required keys are absent.
    for (File f : {File::Shooting, File::Bomb, File::Weapons, File::Enemies, File::Objectives, File::Texts}) {
      const auto errors = errorsOf(f, text, "hostile.toml");
      // The excerpt stops at 60 characters, as some of these inputs run to megabytes.
      ASSERT_FALSE(errors.empty()) << text.substr(0, 60);
      for (const Error& e : errors) EXPECT_EQ(e.file, "hostile.toml");
    }
  }
}

// Every prefix of a real file is a plausible half-saved edit.
TEST(BrokenFiles, TruncatedShippedFilesLoadOrReportButNeverCrash) {
  const auto dir = dataDir();
  const std::pair<std::filesystem::path, File> files[] = {
      {dir / "modes" / "shooting.toml", File::Shooting},
      {dir / "modes" / "bomb.toml", File::Bomb},
      {dir / "weapons.toml", File::Weapons},
      {dir / "enemies.toml", File::Enemies},
      {dir / "texts.toml", File::Texts},
  };
  for (const auto& [path, file] : files) {
    // Binary mode keeps line endings as stored, so the cut offsets count the file's real bytes on
    // each platform.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument stop the line from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened also reads as empty, so a wrong data directory is caught
    // here, with its path.
    ASSERT_FALSE(text.empty()) << path;
    std::size_t failed = 0, cuts = 0;
    // Steps of 97 bytes let cuts fall inside keys, strings and numbers as well as between lines.
    // The first cut is the empty text, and the complete file is not among them.
    for (std::size_t cut = 0; cut < text.size(); cut += 97, ++cuts) {
      const Outcome o = parse(file, text.substr(0, cut), "cut.toml");
      // The flag and the list must agree in both directions: no silent failure, and no success
      // that carries errors.
      EXPECT_EQ(o.ok, o.errors.empty()) << path << " cut at " << cut;
      failed += o.ok ? 0 : 1;
    }
    // Some prefixes may be valid, for instance when the cut falls in a closing comment, so more
    // than half must fail, not all. A 1000-byte file gives 11 cuts, of which at least 6 have to
    // fail. This guards against a parser that accepts everything.
    EXPECT_GT(failed, cuts / 2) << path;
  }
}

}  // namespace
}  // namespace sp::content
