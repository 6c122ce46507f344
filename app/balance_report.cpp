/*
 * Adds up simulated plays per profile and level and turns the totals into a CSV table, SVG plots,
 * headline sentences and an HTML page. A Report is built first with its profiles, levels and
 * weapons, then filled through add; the writers only read it. One index into the campaign's levels
 * is shared by the statistics, the win rates, the spikes and the x axis of the plots, so the order
 * of levels must not change once the report is built.
 */
#include "app/balance_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <stdexcept>

namespace sp::sim::balance {

const char* modeName(int mode) {
  switch (mode) {
    case 1: return "Shooting";
    case 2: return "Zombies";
    case 3: return "Bomb";
  }
  return "?";
}

// The stored index counts from 0 within its mode: mode 2 with index 4 reads "Zombies 5".
std::string levelName(const Level& level) {
  return std::string(modeName(level.mode)) + " " + std::to_string(level.index + 1);
}

Report::Report(std::vector<std::string> profileNames, std::vector<Level> campaign, std::vector<Weapon> forSale,
               int seedCount)
    : profiles(std::move(profileNames)), levels(std::move(campaign)), weapons(std::move(forSale)), seeds(seedCount) {
  // Ascending price is relied on later: front() is taken as the first weapon to buy, and back() as
  // the dearest one when the coin plot is cut.
  std::sort(weapons.begin(), weapons.end(), [](const Weapon& a, const Weapon& b) { return a.price < b.price; });
  // One row for each profile and one cell for each level, so stats[p][i] belongs to profiles[p]
  // and levels[i].
  stats.assign(profiles.size(), std::vector<LevelStats>(levels.size()));
}

// Can be called repeatedly for one profile, as each call adds to the sums. An unknown profile
// throws here, while the reading methods answer it with an empty list, 0 or -1.
void Report::add(std::size_t profile, const std::vector<LevelPlay>& plays) {
  if (profile >= stats.size()) throw std::out_of_range("the balance report has no profile " + std::to_string(profile));
  for (const LevelPlay& p : plays) {
    const auto at = std::find_if(levels.begin(), levels.end(),
                                 [&](const Level& l) { return l.mode == p.mode && l.index == p.level; });
    // A play of a level outside the campaign is dropped without an error.
    if (at == levels.end()) continue;
    LevelStats& s = stats[profile][static_cast<std::size_t>(at - levels.begin())];
    ++s.runs;
    s.attempts += p.attempts;
    // A lost play adds no time, so winSeconds covers won plays alone and has to be set against
    // wins, not runs.
    if (p.won) {
      ++s.wins;
      s.winSeconds += p.winSeconds;
    }
    s.damage += p.damageTaken;
    s.coinsEarned += p.coinsEarned;
    s.coinsHeld += p.coinsAfter;
    // Ownership counts as well as coins because buying empties the purse: at a price of 500, a run
    // that owns the weapon and holds 30 coins still counts. A price of 0 stands for an empty shop,
    // where coins alone must not qualify.
    const int firstPrice = weapons.empty() ? 0 : weapons.front().price;
    if (p.ownsFirstBuy || (firstPrice > 0 && p.coinsAfter >= firstPrice)) ++s.canBuyFirst;
  }
}

std::vector<double> Report::winRates(std::size_t profile) const {
  std::vector<double> rates;
  if (profile >= stats.size()) return rates;
  for (const LevelStats& s : stats[profile]) rates.push_back(s.winRate());
  return rates;
}

// Pools the attempts instead of averaging the levels' rates: 1 win in 1 attempt and 1 win in 4
// give 2/5 = 0.4, not 0.625. A mode without attempts gives 0.
double Report::modeWinRate(std::size_t profile, int mode) const {
  if (profile >= stats.size()) return 0;
  long long wins = 0, attempts = 0;
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (levels[i].mode == mode) {
      wins += stats[profile][i].wins;
      attempts += stats[profile][i].attempts;
    }
  return attempts ? static_cast<double>(wins) / static_cast<double>(attempts) : 0.0;
}

// Finds the earliest level after which at least half of the runs could buy the cheapest weapon or
// owned it; -1 means there is none.
int Report::firstBuyLevel(std::size_t profile) const {
  if (profile >= stats.size()) return -1;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const LevelStats& s = stats[profile][i];
    // Doubling the count avoids losing the half in integer division: of 5 runs, 3 are enough (6 >=
    // 5) and 2 are not. Without the test on runs, an unplayed level would pass as 0 >= 0.
    if (s.runs > 0 && 2 * s.canBuyFirst >= s.runs) return static_cast<int>(i);
  }
  return -1;
}

// An unknown name gives profiles.size(), which is no valid index; compare it, but do not index
// with it unchecked.
std::size_t Report::profileIndex(const std::string& name) const {
  return static_cast<std::size_t>(std::find(profiles.begin(), profiles.end(), name) - profiles.begin());
}

// Rates are fractions and points are percentage points: with points at 20, a fall from 0.90 to
// 0.65 is 25 and is reported, at the index of the later level. The first level of a mode has
// nothing to be compared with. The small tolerance keeps a fall of exactly 20 from being reported
// through rounding.
std::vector<std::size_t> spikes(const std::vector<Level>& levels, const std::vector<double>& winRates, double points) {
  std::vector<std::size_t> found;
  const std::size_t n = std::min(levels.size(), winRates.size());
  for (std::size_t i = 1; i < n; ++i)
    if (levels[i].mode == levels[i - 1].mode && (winRates[i - 1] - winRates[i]) * 100.0 > points + 1e-9)
      found.push_back(i);
  return found;
}

// Gives the shortest form within the decimals asked for: 2.50 becomes "2.5" and 3.00 becomes "3".
// Infinities and NaN become "0", so neither the CSV nor the SVG coordinates receive a word in
// place of a number.
std::string number(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 6), value);
  std::string s = buffer;
  // Zeros are stripped only behind a decimal point; otherwise 100 printed with no decimals would
  // shrink to "1".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A small negative such as -0.04 with one decimal prints as "-0.0" and arrives here as "-0".
  if (s == "-0") s = "0";
  return s;
}

// Text holding a comma, a quote or a line break is wrapped in quotes with its inner quotes
// doubled, so a,"b" becomes "a,""b""". Other text passes unchanged.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Works character by character on the source, so the ampersands it inserts are not escaped again.
// Both kinds of quote are covered because the result also goes into attribute values.
std::string escapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Writes a row for each profile and level, unplayed levels included. The level column counts
// within the mode and campaign_level across the whole campaign, both from 1.
void writeLevelsCsv(const Report& report, std::ostream& out) {
  out << "profile,mode,level,campaign_level,runs,attempts,wins,win_rate,mean_win_seconds,deaths_per_run,"
         "damage_taken_per_run,coins_earned_per_run,coins_held_after,share_can_buy_first_weapon,spike\n";
  for (std::size_t p = 0; p < report.profiles.size(); ++p) {
    const auto marked = spikes(report.levels, report.winRates(p));
    for (std::size_t i = 0; i < report.levels.size(); ++i) {
      const LevelStats& s = report.stats[p][i];
      const bool spike = std::find(marked.begin(), marked.end(), i) != marked.end();
      out << csvField(report.profiles[p]) << ',' << modeName(report.levels[i].mode) << ',' << report.levels[i].index + 1
          << ',' << i + 1 << ',' << s.runs << ',' << s.attempts << ',' << s.wins << ',' << number(s.winRate(), 4) << ','
          << number(s.meanWinSeconds(), 1) << ',' << number(s.deathsPerRun(), 2) << ',' << number(s.damagePerRun(), 1)
          << ',' << number(s.coinsEarnedPerRun(), 1) << ',' << number(s.coinsHeldPerRun(), 1) << ','
          << number(s.runs ? static_cast<double>(s.canBuyFirst) / s.runs : 0.0, 2) << ',' << (spike ? 1 : 0) << '\n';
    }
  }
}

namespace {

// A round step for the y axis: 1, 2 or 5 times a power of ten, about five to the top.
double niceStep(double top) {
  // Written as a negation so that NaN is caught too; the logarithm below needs a positive number.
  if (!(top > 0)) return 1;
  const double raw = top / 5;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // For a top of 230 the raw step is 46 and the power 10, so 10 and 20 are too small and 50 is
  // chosen. A raw step of 70 exceeds all three and falls through to 100.
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

}  // namespace

// Draws later elements over earlier ones: background, grid, sections, rules, frame, then the
// curves with their circles. A positive plot.yMax fixes the top of the axis; zero or less derives
// it from the data.
std::string svgPlot(const Plot& plot, int width, int height) {
  // The margins leave room for the value labels on the left, the rule labels on the right, the
  // title above and the section names and legend below. At 900 by 360 the drawing area is 700 by
  // 288.
  const double left = 60, right = 140, top = 28, bottom = 44;
  const double w = width - left - right, h = height - top - bottom;
  std::size_t n = 0;
  double yMax = plot.yMax;
  for (const Series& s : plot.series) {
    n = std::max(n, s.values.size());
    if (plot.yMax <= 0)
      for (double v : s.values)
        if (std::isfinite(v)) yMax = std::max(yMax, v);
  }
  // Rules take part in the derived height, so a rule above all the curves still fits.
  if (plot.yMax <= 0)
    for (const Rule& r : plot.rules) yMax = std::max(yMax, r.value);
  const double step = niceStep(yMax);
  // Rounds the top up to a whole step: 230 with step 50 becomes 250. Data that is all zero gets a
  // step of 1 and a top of 1, which keeps the division in y away from zero.
  if (plot.yMax <= 0) yMax = std::max(step, std::ceil(yMax / step) * step);
  // Spreads positions evenly over the longest series, so a shorter one ends early instead of being
  // stretched. A single point sits in the middle, which also avoids dividing by n - 1 = 0.
  auto x = [&](std::size_t i) {
    return left + (n > 1 ? w * static_cast<double>(i) / static_cast<double>(n - 1) : w / 2);
  };
  // SVG's y grows downwards, hence the subtraction: with a height of 288 and a top of 100, the
  // value 25 lands at 28 + 288 - 72 = 244. Values beyond the axis are held at its edge, and those
  // that are not finite are drawn at 0.
  auto y = [&](double v) { return top + h - h * std::clamp(std::isfinite(v) ? v : 0.0, 0.0, yMax) / yMax; };

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
  svg += "<title>" + escapeXml(plot.title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + number(left) + "\" y=\"16\" font-size=\"13\" font-weight=\"bold\">" + escapeXml(plot.title) +
         "</text>\n";
  // The grid and the y axis.
  const int lines = std::isfinite(yMax / step) ? static_cast<int>(std::min(std::floor(yMax / step + 1e-9), 100.0)) : 0;
  // The zero line is included. A fixed top need not fall on a line: 625 has step 200, so lines
  // stand at 0, 200, 400 and 600 and the upper edge has no label.
  for (int k = 0; k <= lines; ++k) {
    const double v = k * step;
    svg += "<line x1=\"" + number(left) + "\" y1=\"" + number(y(v)) + "\" x2=\"" + number(left + w) + "\" y2=\"" +
           number(y(v)) + "\" stroke=\"#e4e4e4\"/>\n";
    svg += "<text x=\"" + number(left - 6) + "\" y=\"" + number(y(v) + 4) + "\" text-anchor=\"end\">" + number(v) +
           "</text>\n";
  }
  svg += "<text x=\"14\" y=\"" + number(top + h / 2) + "\" transform=\"rotate(-90 14 " + number(top + h / 2) +
         ")\" text-anchor=\"middle\">" + escapeXml(plot.yLabel) + "</text>\n";
  // Modes along the x axis.
  for (const auto& [at, name] : plot.sections) {
    // A section starting past the last point has no place on the axis.
    if (at >= n) continue;
    svg += "<line x1=\"" + number(x(at)) + "\" y1=\"" + number(top) + "\" x2=\"" + number(x(at)) + "\" y2=\"" +
           number(top + h) + "\" stroke=\"#999999\" stroke-dasharray=\"3 3\"/>\n";
    // The added 1 names the level at which the section begins, as in "Zombies 1".
    svg +=
        "<text x=\"" + number(x(at) + 3) + "\" y=\"" + number(top + h + 14) + "\">" + escapeXml(name) + " 1</text>\n";
  }
  for (const Rule& r : plot.rules) {
    svg += "<line x1=\"" + number(left) + "\" y1=\"" + number(y(r.value)) + "\" x2=\"" + number(left + w) + "\" y2=\"" +
           number(y(r.value)) + "\" stroke=\"#b07020\" stroke-dasharray=\"6 3\"/>\n";
    svg += "<text x=\"" + number(left + w + 4) + "\" y=\"" + number(y(r.value) + 4) + "\" fill=\"#b07020\">" +
           escapeXml(r.label) + "</text>\n";
  }
  svg += "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" + number(w) + "\" height=\"" +
         number(h) + "\" fill=\"none\" stroke=\"#444444\"/>\n";
  int legend = 0;
  for (const Series& s : plot.series) {
    // A series without values draws no curve but keeps its place in the legend.
    if (!s.values.empty()) {
      std::string points;
      for (std::size_t i = 0; i < s.values.size(); ++i)
        points += (i ? " " : "") + number(x(i), 1) + "," + number(y(s.values[i]), 1);
      svg += "<polyline fill=\"none\" stroke=\"" + escapeXml(s.color) + "\" stroke-width=\"1.6\" points=\"" + points +
             "\"/>\n";
    }
    for (std::size_t i : s.marked) {
      // Marks are indices into this series' own values, so one beyond them has no point to circle.
      if (i >= s.values.size()) continue;
      svg += "<circle cx=\"" + number(x(i), 1) + "\" cy=\"" + number(y(s.values[i]), 1) +
             "\" r=\"5\" fill=\"none\" stroke=\"#d00000\" stroke-width=\"2\"><title>spike</title></circle>\n";
    }
    // The legend runs along the bottom, below the modes' names.
    const double lx = left + 120 * legend++, ly = height - 6.0;
    // Entries stand 120 apart whatever the length of their names: the third starts at x = 300.
    svg += "<line x1=\"" + number(lx) + "\" y1=\"" + number(ly - 4) + "\" x2=\"" + number(lx + 18) + "\" y2=\"" +
           number(ly - 4) + "\" stroke=\"" + escapeXml(s.color) + "\" stroke-width=\"3\"/>\n";
    svg += "<text x=\"" + number(lx + 22) + "\" y=\"" + number(ly) + "\">" + escapeXml(s.name) + "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

// Builds one plain-text sentence per profile. Nothing is escaped here; writeHtml does that when it
// puts the lines into the page.
std::vector<std::string> headlines(const Report& report) {
  std::vector<std::string> lines;
  for (std::size_t p = 0; p < report.profiles.size(); ++p) {
    std::string line = report.profiles[p] + ": win rate";
    for (int mode = 1; mode <= 3; ++mode) {
      const bool present =
          std::any_of(report.levels.begin(), report.levels.end(), [&](const Level& l) { return l.mode == mode; });
      // A mode with no level in the campaign is left out, rather than shown as a 0% win rate.
      if (present) line += std::string(" ") + modeName(mode) + " " + number(100 * report.modeWinRate(p, mode), 1) + "%";
    }
    const auto marked = spikes(report.levels, report.winRates(p));
    line += "; spikes " + std::to_string(marked.size());
    if (!marked.empty()) {
      line += " (";
      for (std::size_t k = 0; k < marked.size(); ++k) line += (k ? ", " : "") + levelName(report.levels[marked[k]]);
      line += ")";
    }
    if (!report.weapons.empty()) {
      const int at = report.firstBuyLevel(p);
      line += "; " + report.weapons.front().name + " affordable after " +
              (at < 0 ? std::string("no level played") : levelName(report.levels[static_cast<std::size_t>(at)]));
    }
    lines.push_back(line);
  }
  return lines;
}

void writeHtml(const Report& report, const std::string& subtitle, std::ostream& out) {
  static const char* colors[] = {"#1f77b4", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};
  // Colours repeat from the sixth profile on, and a profile keeps its colour in every plot.
  auto colorOf = [&](std::size_t p) { return colors[p % (sizeof colors / sizeof *colors)]; };
  std::vector<std::pair<std::size_t, std::string>> sections;
  // A section opens wherever the mode differs from the level before, so the campaign is expected
  // to keep the levels of a mode together; a mode that came back later would get a second section.
  for (std::size_t i = 0; i < report.levels.size(); ++i)
    if (i == 0 || report.levels[i].mode != report.levels[i - 1].mode)
      sections.emplace_back(i, modeName(report.levels[i].mode));
  // Without a profile of this name the index equals the number of profiles, no p matches it, and
  // the curve simply carries no circles.
  const std::size_t newcomer = report.profileIndex("newcomer");

  // The figure to plot is passed as a pointer to a LevelStats method, so the plots differ only in
  // their arguments. Scale turns a fraction into per cent, and a yMax of 0 leaves the axis to
  // svgPlot.
  auto plotOf = [&](const std::string& title, const std::string& yLabel, double (LevelStats::*value)() const,
                    double scale, double yMax, bool markSpikes) {
    Plot plot{title, yLabel, {}, {}, sections, yMax};
    for (std::size_t p = 0; p < report.profiles.size(); ++p) {
      Series s{report.profiles[p], colorOf(p), {}, {}};
      for (const LevelStats& st : report.stats[p]) s.values.push_back((st.*value)() * scale);
      if (markSpikes && p == newcomer) s.marked = spikes(report.levels, report.winRates(p));
      plot.series.push_back(std::move(s));
    }
    return svgPlot(plot);
  };

  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>Strikepoint balance report</title>\n<style>\n"
         "body{font-family:sans-serif;margin:24px;color:#222;max-width:1100px}\n"
         "table{border-collapse:collapse;font-size:12px}td,th{border:1px solid #ccc;padding:2px 6px;text-align:right}\n"
         "th{background:#f0f0f0}td.l{text-align:left}tr.spike td{background:#ffe0e0}\n"
         "figure{margin:16px 0}\n</style>\n</head>\n<body>\n";
  out << "<h1>Strikepoint balance report</h1>\n<p>" << escapeXml(subtitle) << "</p>\n";
  out << "<h2>Headline figures</h2>\n<ul>\n";
  for (const std::string& line : headlines(report)) out << "<li>" << escapeXml(line) << "</li>\n";
  out << "</ul>\n<p>A spike (red circle) is a level where the newcomer's win rate (wins over attempts) falls by "
         "more than 20 points from the level before in the same mode.</p>\n";

  out << "<h2>Difficulty curve</h2>\n<figure>"
      << plotOf("Win rate per level (wins / attempts)", "win rate %", &LevelStats::winRate, 100, 100, true)
      << "</figure>\n";
  out << "<figure>" << plotOf("Time to win", "game seconds", &LevelStats::meanWinSeconds, 1, 0, false) << "</figure>\n";
  out << "<figure>" << plotOf("Deaths per level", "deaths per run", &LevelStats::deathsPerRun, 1, 0, false)
      << "</figure>\n";
  out << "<figure>" << plotOf("Damage taken per level", "hit points per run", &LevelStats::damagePerRun, 1, 0, false)
      << "</figure>\n";
  out << "<h2>Economy</h2>\n<figure>"
      << plotOf("Coins earned per level", "coins per run", &LevelStats::coinsEarnedPerRun, 1, 0, false)
      << "</figure>\n";
  {
    // Built apart from plotOf because it needs a rule for each weapon and an upper limit of its
    // own. With no weapons yMax stays 0 and the axis follows the balances.
    Plot plot{"Coins held after each level, against the weapons' prices", "coins", {}, {}, sections, 0};
    for (std::size_t p = 0; p < report.profiles.size(); ++p) {
      Series s{report.profiles[p], colorOf(p), {}, {}};
      for (const LevelStats& st : report.stats[p]) s.values.push_back(st.coinsHeldPerRun());
      plot.series.push_back(std::move(s));
    }
    for (const Weapon& w : report.weapons)
      plot.rules.push_back({w.name + " " + std::to_string(w.price), static_cast<double>(w.price)});
    // Past the dearest weapon the balance only grows: the plot stops a little above it.
    if (!report.weapons.empty()) plot.yMax = 1.25 * report.weapons.back().price;
    out << "<figure>" << svgPlot(plot, 900, 360) << "</figure>\n";
    out << "<p>The coins drop where a weapon is bought (the bot buys the best weapon it can afford between "
           "levels); the plot is cut at 1.25 times the dearest price, the table below has every balance.</p>\n";
  }

  out << "<h2>Every level</h2>\n";
  for (std::size_t p = 0; p < report.profiles.size(); ++p) {
    // The tables mark the spikes of each profile, whereas the plot circles the newcomer's alone.
    const auto marked = spikes(report.levels, report.winRates(p));
    out << "<h3>" << escapeXml(report.profiles[p]) << "</h3>\n<table>\n<tr><th>level</th><th>runs</th><th>attempts"
        << "</th><th>win rate %</th><th>time to win s</th><th>deaths</th><th>damage taken</th><th>coins earned</th>"
        << "<th>coins held</th></tr>\n";
    for (std::size_t i = 0; i < report.levels.size(); ++i) {
      const LevelStats& s = report.stats[p][i];
      const bool spike = std::find(marked.begin(), marked.end(), i) != marked.end();
      // The level name goes in unescaped because levelName builds it from fixed words and a
      // number; the profile name above comes from outside and is escaped.
      out << (spike ? "<tr class=\"spike\">" : "<tr>") << "<td class=\"l\">" << levelName(report.levels[i])
          << (spike ? " (spike)" : "") << "</td><td>" << s.runs << "</td><td>" << s.attempts << "</td><td>"
          << number(100 * s.winRate(), 1) << "</td><td>" << number(s.meanWinSeconds(), 1) << "</td><td>"
          << number(s.deathsPerRun(), 2) << "</td><td>" << number(s.damagePerRun(), 0) << "</td><td>"
          << number(s.coinsEarnedPerRun(), 0) << "</td><td>" << number(s.coinsHeldPerRun(), 0) << "</td></tr>\n";
    }
    out << "</table>\n";
  }
  out << "<p>The numbers are in levels.csv beside this page.</p>\n</body>\n</html>\n";
}

}  // namespace sp::sim::balance
