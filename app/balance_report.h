#pragma once
// The balance report's numbers and pages: what the bot's campaigns played, level by
// level and profile by profile, gathered into means, the difficulty curve's spikes, a
// CSV of it all and an HTML page of SVG plots. Pure: the games are run elsewhere
// (app/balance_run.h).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace sp::sim {

// One level as a campaign played it, every attempt at it together.
struct LevelPlay {
  int mode = 0;
  int level = 0;  // index within the mode
  int attempts = 0;
  bool won = false;
  double winSeconds = 0;      // game time of the winning attempt, from its scene's start
  double damageTaken = 0;     // hit points lost over every attempt
  int coinsEarned = 0;        // paid in the level's scene over every attempt
  int coinsAfter = 0;         // the balance as the level is left
  int nextWeaponPrice = 0;    // the cheapest weapon not owned then; 0 when all are
  int weaponsOwned = 0;       // weapons bought by then, the first one not counted
  bool ownsFirstBuy = false;  // the cheapest weapon for sale is owned by then
};

namespace balance {

struct Weapon {
  std::string name;
  int price = 0;
};

// Sums over the campaigns (seeds) of one profile that reached one level.
struct LevelStats {
  int runs = 0;
  int attempts = 0;
  int wins = 0;
  double winSeconds = 0;  // over the wins
  double damage = 0;
  long long coinsEarned = 0;
  long long coinsHeld = 0;
  int canBuyFirst = 0;  // runs that own the cheapest weapon for sale or hold its price

  double winRate() const { return attempts ? static_cast<double>(wins) / attempts : 0.0; }
  double meanWinSeconds() const { return wins ? winSeconds / wins : 0.0; }
  double deathsPerRun() const { return runs ? static_cast<double>(attempts - wins) / runs : 0.0; }
  double damagePerRun() const { return runs ? damage / runs : 0.0; }
  double coinsEarnedPerRun() const { return runs ? static_cast<double>(coinsEarned) / runs : 0.0; }
  double coinsHeldPerRun() const { return runs ? static_cast<double>(coinsHeld) / runs : 0.0; }
};

struct Level {
  int mode = 0;   // 1 Shooting, 2 Zombies, 3 Bomb
  int index = 0;  // within the mode, from 0
};

const char* modeName(int mode);
// "Shooting 12": the level as the menus number it.
std::string levelName(const Level& level);

struct Report {
  std::vector<std::string> profiles;
  std::vector<Level> levels;    // in campaign order
  std::vector<Weapon> weapons;  // for sale, cheapest first
  int seeds = 0;
  // [profile][level], in the order of `profiles` and `levels`.
  std::vector<std::vector<LevelStats>> stats;

  Report(std::vector<std::string> profileNames, std::vector<Level> campaign, std::vector<Weapon> forSale,
         int seedCount);
  // One campaign's plays, for the profile at `profile`; plays of levels not in the
  // campaign are ignored.
  void add(std::size_t profile, const std::vector<LevelPlay>& plays);
  // The profile's win rate per level, in campaign order.
  std::vector<double> winRates(std::size_t profile) const;
  // Wins over attempts for one profile over a mode's levels.
  double modeWinRate(std::size_t profile, int mode) const;
  // The campaign index of the first level after which at least half the profile's runs
  // own the cheapest weapon for sale or hold its price; -1 when none.
  int firstBuyLevel(std::size_t profile) const;
  std::size_t profileIndex(const std::string& name) const;  // profiles.size() if absent
};

// The levels whose win rate falls by more than `points` percentage points from the
// level before in the same mode (the first of each mode has none before it); a fall of
// exactly `points` is none, whatever the rounding of the rates.
std::vector<std::size_t> spikes(const std::vector<Level>& levels, const std::vector<double>& winRates,
                                double points = 20);

// One number for a CSV or an SVG: fixed, without a locale, trailing zeros trimmed.
std::string number(double value, int decimals = 2);
// A field as CSV needs it: quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);
// Text safe inside an XML or HTML element or attribute.
std::string escapeXml(const std::string& text);

// levels.csv: a row per profile and level.
void writeLevelsCsv(const Report& report, std::ostream& out);

struct Series {
  std::string name;
  std::string color;
  std::vector<double> values;
  std::vector<std::size_t> marked;  // points drawn as a spike's marker
};
struct Rule {  // a horizontal line across the plot, as a weapon's price
  std::string label;
  double value = 0;
};
struct Plot {
  std::string title;
  std::string yLabel;
  std::vector<Series> series;
  std::vector<Rule> rules;
  // Where one mode ends and the next begins: x positions with their mode's name.
  std::vector<std::pair<std::size_t, std::string>> sections;
  double yMax = 0;  // 0: from the values and the rules
};
// A self-contained SVG line chart, x from 1 to the longest series.
std::string svgPlot(const Plot& plot, int width = 900, int height = 300);

// The page: the headline figures, the plots and the table, no script.
void writeHtml(const Report& report, const std::string& subtitle, std::ostream& out);
// The headline figures as lines of text, for the terminal and the page.
std::vector<std::string> headlines(const Report& report);

}  // namespace balance
}  // namespace sp::sim
