/*
 * Checks the balance report from its basic rules up to its written output. Two tables of cases pin
 * down which falls in win rate count as spikes and how numbers, CSV fields and XML text are
 * written. The later tests build one small report by hand and compare its totals, CSV rows and
 * HTML page with values worked out from the plays. They share the numbers set in played and
 * tinyReport, so a change there shifts expected values in several tests; the SVG test draws a plot
 * of its own.
 */
#include "app/balance_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/param_name.h"

namespace sp::sim::balance {
namespace {

// Level numbers start again at 0 in the second mode: (2, 2) gives {1,0}, {1,1}, {2,0}, {2,1}.
// Spikes are positions in this joined list, not level numbers.
std::vector<Level> shootingThenZombies(int shooting, int zombies) {
  std::vector<Level> levels;
  levels.reserve(static_cast<std::size_t>(shooting) + static_cast<std::size_t>(zombies));
  for (int i = 0; i < shooting; ++i) levels.push_back({1, i});
  for (int i = 0; i < zombies; ++i) levels.push_back({2, i});
  return levels;
}

struct SpikeCase {
  const char* name;
  std::vector<Level> levels;
  std::vector<double> rates;
  std::vector<std::size_t> expected;
};

class Spikes : public testing::TestWithParam<SpikeCase> {};

TEST_P(Spikes, AreFallsOfMoreThanTwentyPointsWithinAMode) {
  const SpikeCase& c = GetParam();
  EXPECT_EQ(spikes(c.levels, c.rates), c.expected);
}

// A spike is the index of the lower level of a pair, so 1.0, 0.5, 1.0, 0.6 gives 1 and 3. The
// exact case needs some tolerance: 0.9 - 0.7 comes out slightly above 0.2 in doubles, and a bare
// comparison would flag it.
INSTANTIATE_TEST_SUITE_P(
    Table, Spikes,
    testing::Values(SpikeCase{"a_smooth_fall", shootingThenZombies(4, 0), {1.0, 0.9, 0.8, 0.7}, {}},
                    SpikeCase{"exactly_twenty_is_not_one", shootingThenZombies(2, 0), {0.9, 0.7}, {}},
                    SpikeCase{"just_over_twenty_is_one", shootingThenZombies(2, 0), {0.9, 0.69}, {1}},
                    SpikeCase{"a_rise_after_a_fall", shootingThenZombies(4, 0), {1.0, 0.5, 1.0, 0.6}, {1, 3}},
                    SpikeCase{"not_across_modes", shootingThenZombies(2, 2), {1.0, 1.0, 0.2, 0.1}, {}},
                    SpikeCase{"fewer_rates_than_levels", shootingThenZombies(3, 0), {1.0, 0.1}, {1}},
                    SpikeCase{"no_levels", {}, {}, {}}),
    testing_support::caseName<SpikeCase>);

struct TextCase {
  const char* name;
  std::string got, expected;
};

class Texts : public testing::TestWithParam<TextCase> {};

TEST_P(Texts, AreWrittenSafely) {
  EXPECT_EQ(GetParam().got, GetParam().expected);
}

// The XML case mixes & with the other special characters: escaping & after < would turn &lt; into
// &amp;lt;.
INSTANTIATE_TEST_SUITE_P(Table, Texts,
                         testing::Values(TextCase{"number_trims_zeros", number(2.50, 2), "2.5"},
                                         TextCase{"number_whole", number(3.0, 2), "3"},
                                         TextCase{"number_rounds", number(0.12345, 3), "0.123"},
                                         TextCase{"number_no_minus_zero", number(-0.0001, 2), "0"},
                                         TextCase{"number_not_finite", number(1.0 / 0.0, 2), "0"},
                                         TextCase{"csv_plain", csvField("newcomer"), "newcomer"},
                                         TextCase{"csv_comma", csvField("a,b"), "\"a,b\""},
                                         TextCase{"csv_quote", csvField("say \"hi\""), "\"say \"\"hi\"\"\""},
                                         TextCase{"xml", escapeXml("<a href='x'>&\"</a>"),
                                                  "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;"}),
                         testing_support::caseName<TextCase>);

// Damage and coins grow with attempts, so per-run figures follow from the attempt counts: 2 + 5
// attempts over two runs give 210 / 2 = 105 damage and 700 / 2 = 350 coins.
LevelPlay played(int mode, int level, int attempts, bool won, int coinsAfter, bool ownsFirstBuy = false) {
  LevelPlay p;
  p.mode = mode;
  p.level = level;
  p.attempts = attempts;
  p.won = won;
  p.winSeconds = won ? 40 : 0;
  p.damageTaken = 30.0 * attempts;
  p.coinsEarned = 100 * attempts;
  p.coinsAfter = coinsAfter;
  p.ownsFirstBuy = ownsFirstBuy;
  return p;
}

// Two seeds of one profile over two Shooting levels, the second lost by one seed.
Report tinyReport() {
  Report r({"newcomer"}, shootingThenZombies(2, 0), {{"Rifle", 6000}, {"SMG", 1500}}, 2);
  r.add(0, {played(1, 0, 1, true, 500), played(1, 1, 2, true, 1600)});
  // The mode 3 play matches no level of the report; it must leave the Shooting totals as they are.
  r.add(0, {played(1, 0, 2, true, 300), played(1, 1, 5, false, 900), played(3, 7, 1, true, 0)});
  return r;
}

TEST(BalanceReport, GathersPlaysIntoLevelStats) {
  const Report r = tinyReport();
  ASSERT_EQ(r.weapons.front().name, "SMG") << "the weapons are sorted by price";
  const LevelStats& first = r.stats[0][0];
  EXPECT_EQ(first.runs, 2);
  EXPECT_EQ(first.attempts, 3);
  EXPECT_EQ(first.wins, 2);
  EXPECT_DOUBLE_EQ(first.deathsPerRun(), 0.5);
  const LevelStats& second = r.stats[0][1];
  // Rates are per attempt, not per run: one win in 2 + 5 attempts. The lost run adds no seconds to
  // the mean win time.
  EXPECT_DOUBLE_EQ(second.winRate(), 1.0 / 7.0);
  EXPECT_DOUBLE_EQ(second.meanWinSeconds(), 40);
  EXPECT_DOUBLE_EQ(second.coinsHeldPerRun(), 1250);
  EXPECT_EQ(second.canBuyFirst, 1);
  EXPECT_EQ(r.firstBuyLevel(0), 1) << "half the runs hold the SMG's price after the second level";
  // Wins and attempts are summed over the mode first, (2 + 1) / (3 + 7), which differs from
  // averaging 2/3 and 1/7.
  EXPECT_DOUBLE_EQ(r.modeWinRate(0, 1), 3.0 / 10.0);
  Report copy = r;
  EXPECT_THROW(copy.add(1, {}), std::out_of_range);
}

// The second row is a spike because its rate drops from 0.6667 to 0.1429, about 52 points.
TEST(BalanceReport, WritesARowPerProfileAndLevelWithItsSpike) {
  std::ostringstream csv;
  writeLevelsCsv(tinyReport(), csv);
  EXPECT_EQ(csv.str(),
            "profile,mode,level,campaign_level,runs,attempts,wins,win_rate,mean_win_seconds,deaths_per_run,"
            "damage_taken_per_run,coins_earned_per_run,coins_held_after,share_can_buy_first_weapon,spike\n"
            "newcomer,Shooting,1,1,2,3,2,0.6667,40,0.5,45,150,400,0,0\n"
            "newcomer,Shooting,2,2,2,7,1,0.1429,40,3,105,350,1250,0.5,1\n");
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(BalanceReport, PlotsALineASeriesWithItsSpikesAndThePrices) {
  Plot plot{"Win <rate>", "%", {{"newcomer", "#123456", {100, 50, 80}, {1, 7}}}, {{"SMG & co", 1500}}, {}, 100};
  const std::string svg = svgPlot(plot, 400, 200);
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  EXPECT_EQ(count(svg, "<polyline"), 1u);
  EXPECT_EQ(count(svg, "<circle"), 1u) << "a mark past the series' end is not drawn";
  EXPECT_NE(svg.find("Win &lt;rate&gt;"), std::string::npos);
  EXPECT_NE(svg.find("SMG &amp; co"), std::string::npos);
  // Three points from the plot's left edge (60) to its right (400 - 140).
  EXPECT_NE(svg.find("points=\"60,"), std::string::npos);
  // The leading space ties the match to a later point of the list, not to the first one.
  EXPECT_NE(svg.find(" 260,"), std::string::npos);
}

TEST(BalanceReport, PageHoldsTheHeadlinesAndPlotsAndNoScript) {
  std::ostringstream html;
  writeHtml(tinyReport(), "a tiny run", html);
  const std::string page = html.str();
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_GE(count(page, "<svg"), 6u);
  EXPECT_NE(page.find("spikes 1 (Shooting 2)"), std::string::npos);
  EXPECT_NE(page.find("SMG affordable after Shooting 2"), std::string::npos);
  EXPECT_NE(page.find("<tr class=\"spike\">"), std::string::npos);
}

}  // namespace
}  // namespace sp::sim::balance
