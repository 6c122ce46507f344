// DailyReward over calendar days: the offer check after its wait, the five-day cycle,
// the turn of the year, the one payment per offer and the okay button's shrink.
#include "frontend/daily_reward.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/saved_state.h"
#include "scene_kit.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

using test::active;
using test::kStep;
using test::widget;

// Plays DailyReward through scene loads on chosen dates and checks its panels, buttons and stored
// values. RewardScene builds the widgets and wires them to the component; the fixture rebuilds it
// on each load of the Menu scene, while the engine's prefs carry over, which is how one visit sees
// what an earlier one collected. visit() sets the date, enters the scene and runs past the wait,
// then collect() presses the offered button. Prefs and the number of days must be set before
// visit(), since the build and the offer check read them.
struct RewardScene {
  // Number of day buttons to build. It is the one value the fixture carries over into the next
  // build.
  int days = 5;
  Ref<DailyReward> reward;
  Ref<Image> panel, collectedPanel;
  std::vector<Ref<Button>> buttons;
  Ref<Text> message;
  Ref<Button> okay;

  // The component is made first because the okay button's listener binds to it; its fields are
  // filled in last, once the widgets they refer to exist.
  void build(Scene& s) {
    Object& o = s.createObject("DailyReward");
    reward = o.add<DailyReward>();
    Object& p = test::panel(s, "RewardsPanel", false);
    panel = p.add<Image>();
    for (int i = 0; i < days; ++i) {
      Button& b = widget<Button>(p, "Day" + std::to_string(i + 1));
      b.interactable = true;  // the scene's layout; the offer check decides
      buttons.emplace_back(b);
    }
    Object& c = test::panel(s, "RewardCollectedPanel", false);
    collectedPanel = c.add<Image>();
    message = widget<Text>(c, "Message");
    // A known text, so a test can tell that a collection wrote no message.
    message->text = "placeholder";
    okay = widget<Button>(c, "okayButton");
    okay->onClick.addListener(*reward.get(), &DailyReward::okayButton);
    reward->RewardsPanel = panel;
    reward->dayRewardButton = buttons;
    reward->RewardCollectedPanel = collectedPanel;
  }
};

class DailyRewardTest : public ::testing::Test {
 protected:
  DailyRewardTest() {
    engine.scenes().setBuildList({{"Menu", [this](Scene& s) {
                                     // Starts from a fresh RewardScene that keeps days alone.
                                     // Without this, buttons would grow with each visit: after two
                                     // visits it would hold ten entries, the first five from the
                                     // old scene.
                                     scene = RewardScene{scene.days};
                                     scene.build(s);
                                   }}});
  }
  // A start of the scene on `date`, up to just after the offer check.
  void visit(Date date) {
    engine.app().setLocalDate(date);
    test::enter(engine, "Menu");
    engine.run(2.0, kStep);
  }
  // The day buttons that can be pressed now.
  std::vector<int> pressable() {
    std::vector<int> out;
    for (std::size_t i = 0; i < scene.buttons.size(); ++i)
      if (scene.buttons[i]->usable()) out.push_back(static_cast<int>(i));
    return out;
  }
  bool offered() { return active(scene.panel); }
  // Requires the wanted button to be the only pressable one before pressing it. A failed ASSERT
  // leaves just this helper, so the calling test goes on to its next line.
  void collect(int day) {
    ASSERT_EQ(pressable(), std::vector<int>{day});
    ASSERT_TRUE(scene.buttons[static_cast<std::size_t>(day)]->press());
  }
  // Tests rely on a key that was not stored reading as 0, as for Sniper before the weapon is
  // unlocked.
  int stored(std::string_view key) { return engine.prefs().getInt(key); }

  // Declared before scene, so it is destroyed after the Refs that point into its objects.
  Engine engine;
  RewardScene scene;
};

TEST_F(DailyRewardTest, FirstVisitOffersDayOneAfterTheWait) {
  engine.app().setLocalDate({2026, 3, 10});  // day 69
  test::enter(engine, "Menu");
  // Stops one frame short of the wait; the single frame below completes it.
  engine.run(1.9, kStep);
  EXPECT_FALSE(offered());
  EXPECT_FALSE(engine.prefs().hasKey(keys::NextDay));  // nothing read or written before the wait
  engine.frame(kStep);
  ASSERT_TRUE(offered());
  // With no stored day, the check itself writes today (31 + 28 + 10 = 69) as the due day. The
  // collection then moves it to 70.
  EXPECT_EQ(stored(keys::NextDay), 69);
  EXPECT_EQ(pressable(), std::vector<int>{0});
  EXPECT_EQ(scene.reward->_Today, 69);
  EXPECT_EQ(scene.reward->_NextDay, 69);

  collect(0);
  EXPECT_EQ(stored(keys::PlayerCoins), 1000);
  EXPECT_EQ(scene.message->text, "You Got 1000 Coins");
  EXPECT_TRUE(active(scene.collectedPanel));
  EXPECT_EQ(stored(keys::NextDay), 70);
  EXPECT_EQ(stored(keys::NextDayYear), 2026);
  EXPECT_EQ(stored(keys::CollectedDay), 1);
}

// A wait in real time would be over after the first 10 s, while the time scale is 0.
TEST_F(DailyRewardTest, WaitRunsInGameTime) {
  scene.days = 5;
  engine.app().setLocalDate({2026, 3, 10});
  test::enter(engine, "Menu");
  engine.time().setTimeScale(0.0f);
  engine.run(10.0, kStep);
  EXPECT_FALSE(offered());
  engine.time().setTimeScale(1.0f);
  engine.run(2.1, kStep);
  EXPECT_TRUE(offered());
}

// Collecting on 1 May (day 121) stores 122, so the same day is too early and 4 May (day 124) is
// due. Missed days neither reset the cycle nor skip a reward.
TEST_F(DailyRewardTest, SameDayAgainOffersNothingAndThreeDaysLaterTheNextDay) {
  visit({2026, 5, 1});
  collect(0);
  visit({2026, 5, 1});
  EXPECT_FALSE(offered());
  EXPECT_EQ(stored(keys::PlayerCoins), 1000);
  visit({2026, 5, 4});
  ASSERT_TRUE(offered());
  collect(1);  // day 2 of the cycle, not day 1 again
  EXPECT_EQ(stored(keys::PlayerCoins), 3000);
  EXPECT_EQ(scene.message->text, "You Got 2000 Coins");
  EXPECT_EQ(stored(keys::NextDay), (Date{2026, 5, 5}.dayOfYear()));
}

TEST_F(DailyRewardTest, FiveDaysThenTheCycleStartsAgain) {
  struct Day {
    int coins;
    const char* message;
  };
  // Coins are running totals within a round: 1000 + 2000 + 3000 + 4000 = 10000. The fifth day adds
  // none, as it unlocks the weapon.
  const std::vector<Day> cycle{{1000, "You Got 1000 Coins"},
                               {3000, "You Got 2000 Coins"},
                               {6000, "You Got 3000 Coins"},
                               {10000, "You Got 4000 Coins"},
                               {10000, "You Unlocked New Weapon"}};
  for (int round = 0; round < 2; ++round)
    for (int d = 0; d < 5; ++d) {
      // Covers 1 to 10 June without a gap. Round 1, d = 2 is 8 June, with 6000 + 10000 = 16000
      // coins expected.
      visit({2026, 6, 1 + round * 5 + d});
      ASSERT_TRUE(offered()) << "round " << round << " day " << d;
      collect(d);
      const Day& want = cycle[static_cast<std::size_t>(d)];
      EXPECT_EQ(stored(keys::PlayerCoins), want.coins + round * 10000);
      EXPECT_EQ(scene.message->text, want.message);
      // The condition groups as (d == 4 || round == 1) ? 1 : 0. Once unlocked, the weapon stays so
      // through the second round.
      EXPECT_EQ(stored(keys::Sniper), d == 4 || round == 1 ? 1 : 0);
      EXPECT_EQ(stored(keys::CollectedDay), d + 1);  // 5 after day 5, until the next check
    }
}

// The cycle moves on by a collection, not by a visit: index 1 stays on offer on 2 July, on a
// second start that day and a week later.
TEST_F(DailyRewardTest, UncollectedOfferIsOfferedAgain) {
  visit({2026, 7, 1});
  collect(0);
  visit({2026, 7, 2});
  EXPECT_EQ(pressable(), std::vector<int>{1});
  visit({2026, 7, 2});
  EXPECT_EQ(pressable(), std::vector<int>{1});
  visit({2026, 7, 9});
  EXPECT_EQ(pressable(), std::vector<int>{1});
  EXPECT_EQ(stored(keys::PlayerCoins), 1000);
}

TEST_F(DailyRewardTest, CollectedAfterMidnightCountsForTheOfferDay) {
  visit({2026, 8, 10});
  // Changes the date alone. Going through visit() would run the offer check again and make it an
  // offer of the 11th.
  engine.app().setLocalDate({2026, 8, 11});  // midnight passes with the panel up
  collect(0);
  // The due day follows from the day of the offer, 10 + 1 = 11 August. Counting from the press
  // would give the 12th and lose the reward checked next.
  EXPECT_EQ(stored(keys::NextDay), (Date{2026, 8, 11}.dayOfYear()));
  visit({2026, 8, 11});
  EXPECT_EQ(pressable(), std::vector<int>{1});
}

TEST_F(DailyRewardTest, PressingTheOfferedButtonAgainPaysNothing) {
  visit({2026, 9, 1});
  collect(0);
  EXPECT_FALSE(scene.buttons[0]->interactable);
  EXPECT_FALSE(scene.buttons[0]->press());
  // Calls the listeners directly, so the refusal to pay twice has to come from DailyReward and not
  // from the button.
  scene.buttons[0]->onClick.invoke();  // even past the interactable flag
  engine.run(1.0, kStep);
  EXPECT_EQ(stored(keys::PlayerCoins), 1000);
  EXPECT_EQ(stored(keys::CollectedDay), 1);
  EXPECT_TRUE(pressable().empty());
}

struct YearCase {
  const char* name;
  Date collected;
  Date visit;
  bool offered;
};

// Joins the fixture with a parameter, so the table rows reuse visit() and collect(). The
// parameterized fixtures below do the same.
class YearTurnTest : public DailyRewardTest, public ::testing::WithParamInterface<YearCase> {};

TEST_P(YearTurnTest, DaysGoneByAcrossTheYear) {
  const YearCase& c = GetParam();
  visit(c.collected);
  collect(0);
  // The day is not wrapped at the end of the year: 31 December 2024 is day 366 and stores 367,
  // together with the year 2024.
  EXPECT_EQ(stored(keys::NextDay), c.collected.dayOfYear() + 1);  // keeps its meaning, up to 367
  visit(c.visit);
  EXPECT_EQ(offered(), c.offered);
  if (c.offered) {
    EXPECT_EQ(pressable(), std::vector<int>{1});
  }
}

// The stored year decides where day numbers mislead. After 31 December 2025 the due day is 366,
// and 1 January is day 1, yet the reward is due. With the clock set back from 10 January 2026 to 1
// June 2025, day 152 is past the stored 11, yet nothing is due.
INSTANTIATE_TEST_SUITE_P(Dates, YearTurnTest,
                         ::testing::Values(YearCase{"NewYearsDay", {2025, 12, 31}, {2026, 1, 1}, true},
                                           YearCase{"NewYearsDayAfterLeapYear", {2024, 12, 31}, {2025, 1, 1}, true},
                                           YearCase{"GapAcrossTheYear", {2025, 12, 10}, {2026, 2, 5}, true},
                                           YearCase{"YearsLater", {2023, 3, 1}, {2026, 1, 15}, true},
                                           YearCase{"NewYearsEveItself", {2025, 12, 31}, {2025, 12, 31}, false},
                                           YearCase{"SameDayInJanuary", {2026, 1, 1}, {2026, 1, 1}, false},
                                           YearCase{"ClockSetBackAYear", {2026, 1, 10}, {2025, 6, 1}, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A store that has NextDay but no NextDayYear, so the day number has to be judged from the visit's
// date alone.
struct LegacyCase {
  const char* name;
  int storedNextDay;
  Date visit;
  bool offered;
};

class LegacyStoreTest : public DailyRewardTest, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyStoreTest, StoreWithoutTheYearReadsTheDayAfterACollectionNotAhead) {
  const LegacyCase& c = GetParam();
  engine.prefs().setInt(keys::NextDay, c.storedNextDay);
  // Two days already collected, so a due offer must be index 2.
  engine.prefs().setInt(keys::CollectedDay, 2);
  visit(c.visit);
  EXPECT_EQ(offered(), c.offered);
  // Checked for both outcomes: the offer check by itself must not add a year to such a store.
  EXPECT_FALSE(engine.prefs().hasKey(keys::NextDayYear));  // written only by a collection
  if (!c.offered) return;
  collect(2);
  EXPECT_EQ(stored(keys::NextDayYear), c.visit.year);
  EXPECT_EQ(stored(keys::NextDay), c.visit.dayOfYear() + 1);
}

// The rows that must wait are those where the stored day is exactly tomorrow: 101 on day 100, 366
// on day 365, 367 on day 366 of a leap year. A smaller number is past, and a larger one, such as
// 300 on day 100, must come from an earlier year.
INSTANTIATE_TEST_SUITE_P(Stores, LegacyStoreTest,
                         ::testing::Values(LegacyCase{"Due", 100, {2026, 4, 10}, true},  // day 100
                                           LegacyCase{"NotYetDue", 101, {2026, 4, 10}, false},
                                           LegacyCase{"LongPast", 3, {2026, 12, 1}, true},
                                           LegacyCase{"CollectedLastYear", 300, {2026, 4, 10}, true},
                                           LegacyCase{"CollectedOnNewYearsEve", 366, {2026, 1, 10}, true},
                                           LegacyCase{"CollectedOnLeapNewYearsEve", 367, {2025, 3, 1}, true},
                                           LegacyCase{"CollectedToday", 366, {2026, 12, 31}, false},
                                           LegacyCase{"CollectedTodayInALeapYear", 367, {2028, 12, 31}, false}),
                         [](const auto& param) { return std::string(param.param.name); });

struct DamagedDateCase {
  const char* name;
  int storedNextDay;
  // No value means the key is left out of the store, not that it is 0.
  std::optional<int> storedYear;
  Date visit;
  bool reset;  // read as damaged: logged, and due today
  // Kept apart from reset because a very old year is simply overdue: offered without an error.
  bool offered;
};

class DamagedDateTest : public DailyRewardTest, public ::testing::WithParamInterface<DamagedDateCase> {};

TEST_P(DamagedDateTest, AnOfferNoCollectionCouldSetIsDueToday) {
  const DamagedDateCase& c = GetParam();
  engine.prefs().setInt(keys::NextDay, c.storedNextDay);
  if (c.storedYear) engine.prefs().setInt(keys::NextDayYear, *c.storedYear);
  visit(c.visit);
  EXPECT_EQ(offered(), c.offered);
  // Compares both ways, so a row that is not damaged also fails if the error is logged.
  EXPECT_EQ(engine.log().contains("DailyReward: the next reward was due from day", LogLevel::Error), c.reset);
  if (!c.reset) {
    EXPECT_EQ(stored(keys::NextDay), c.storedNextDay);
    return;
  }
  // A reset rewrites both day and year to today, before a collection takes place.
  EXPECT_EQ(stored(keys::NextDay), c.visit.dayOfYear());
  EXPECT_EQ(stored(keys::NextDayYear), c.visit.year);
  // The repaired store must work like a normal one: collecting moves it to tomorrow, and a second
  // start today offers nothing.
  collect(0);
  visit(c.visit);
  EXPECT_FALSE(offered()) << "collected today";
}

// A collection stores at most 367, so 368 is damaged even with a plausible year. From 10 January
// 2026, day 10 of 2027 is a year ahead and is left to wait, while day 12 is too far and resets.
// The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int, and
// negating it would narrow inside the braces.
INSTANTIATE_TEST_SUITE_P(
    Stores, DamagedDateTest,
    ::testing::Values(DamagedDateCase{"FarFutureYear", 1, 9999, {2026, 5, 20}, true, true},
                      DamagedDateCase{"TopYear", 367, 2147483647, {2026, 5, 20}, true, true},
                      DamagedDateCase{"BottomYear", 1, -2147483647 - 1, {2026, 5, 20}, false, true},  // long past
                      DamagedDateCase{"MoreThanAYearAhead", 12, 2027, {2026, 1, 10}, true, true},
                      DamagedDateCase{"AYearAhead", 10, 2027, {2026, 1, 10}, false, false},  // a clock set back
                      DamagedDateCase{"PastTheLastDay", 368, 2026, {2026, 6, 1}, true, true},
                      DamagedDateCase{"PastTheLastDayWithoutAYear", 400, std::nullopt, {2026, 12, 31}, true, true},
                      DamagedDateCase{"DayZero", 0, 2026, {2026, 6, 1}, true, true},
                      DamagedDateCase{"TopDayWithoutAYear", 2147483647, std::nullopt, {2026, 6, 1}, true, true}),
    [](const auto& param) { return std::string(param.param.name); });

struct CollectedDayCase {
  int stored;
  // The button index expected on offer, which is also the value the check must leave in the store.
  int offered;
};

class CollectedDayTest : public DailyRewardTest, public ::testing::WithParamInterface<CollectedDayCase> {};

TEST_P(CollectedDayTest, OutOfRangeStartsTheCycleAgain) {
  engine.prefs().setInt(keys::CollectedDay, GetParam().stored);
  visit({2026, 2, 2});
  EXPECT_EQ(pressable(), std::vector<int>{GetParam().offered});
  // The corrected index is written back by the check, without waiting for a collection.
  EXPECT_EQ(stored(keys::CollectedDay), GetParam().offered);
}

// With five buttons, 0 to 4 are valid. 5 is what a finished cycle leaves behind; it wraps to 0 in
// the same way as 99 and the negative values.
INSTANTIATE_TEST_SUITE_P(Stored, CollectedDayTest,
                         ::testing::Values(CollectedDayCase{0, 0}, CollectedDayCase{4, 4}, CollectedDayCase{5, 0},
                                           CollectedDayCase{99, 0}, CollectedDayCase{-1, 0},
                                           CollectedDayCase{-2147483647 - 1, 0}),
                         [](const auto& row) { return testing_support::rowName("Stored", row.param.stored); });

struct PayCase {
  // The argument for CollectReward, zero-based; it may lie outside the rewarded days.
  int day;
  int coins;
  int sniper;
  std::string message;
};

class CollectRewardTest : public DailyRewardTest, public ::testing::WithParamInterface<PayCase> {};

TEST_P(CollectRewardTest, EachDayPaysItsReward) {
  const PayCase& c = GetParam();
  engine.prefs().setInt(keys::PlayerCoins, 5);
  // Makes index 3 the offered day, whatever day the row then passes in.
  engine.prefs().setInt(keys::CollectedDay, 3);
  visit({2026, 10, 20});
  // Called directly, as days 5 and -1 have no button to press. The visit before it provides the
  // open offer that the payment uses up.
  scene.reward->CollectReward(c.day);
  EXPECT_EQ(stored(keys::PlayerCoins), 5 + c.coins);
  EXPECT_EQ(stored(keys::Sniper), c.sniper);
  EXPECT_EQ(scene.message->text, c.message);
  EXPECT_TRUE(active(scene.collectedPanel));  // shown in every case
  EXPECT_EQ(stored(keys::NextDay), (Date{2026, 10, 21}.dayOfYear()));
  // Moves on from the offered day, 3 + 1 = 4, and not from the argument: a row with day 0 gives 4
  // too.
  EXPECT_EQ(stored(keys::CollectedDay), 4);
}

// Day 4 sets Sniper and adds no coins. Days 5 and -1 pay nothing and leave the message alone, yet
// they still show the panel and use up the offer.
INSTANTIATE_TEST_SUITE_P(Days, CollectRewardTest,
                         ::testing::Values(PayCase{0, 1000, 0, "You Got 1000 Coins"},
                                           PayCase{1, 2000, 0, "You Got 2000 Coins"},
                                           PayCase{2, 3000, 0, "You Got 3000 Coins"},
                                           PayCase{3, 4000, 0, "You Got 4000 Coins"},
                                           PayCase{4, 0, 1, "You Unlocked New Weapon"}, PayCase{5, 0, 0, "placeholder"},
                                           PayCase{-1, 0, 0, "placeholder"}),
                         [](const auto& row) { return testing_support::rowName("Day", row.param.day); });

TEST_F(DailyRewardTest, CoinsSaturateInsteadOfOverflowing) {
  // 1000 more would be 2147484000, which is 353 above the largest int, so the sum has to stop at
  // 2147483647.
  engine.prefs().setInt(keys::PlayerCoins, 2147483000);
  visit({2026, 1, 5});
  collect(0);
  EXPECT_EQ(stored(keys::PlayerCoins), 2147483647);
}

TEST_F(DailyRewardTest, LongerCycleOffersDaysPastTheFifthWithoutPaying) {
  // Set before the visit, because the scene's builder reads it while loading.
  scene.days = 7;
  engine.prefs().setInt(keys::CollectedDay, 6);
  visit({2026, 4, 1});
  collect(6);
  EXPECT_EQ(stored(keys::PlayerCoins), 0);
  EXPECT_EQ(scene.message->text, "placeholder");
  EXPECT_TRUE(active(scene.collectedPanel));
  // A day without a reward still counts as collected. The stored 7 equals the number of buttons,
  // so the next check wraps to the first one.
  EXPECT_EQ(stored(keys::CollectedDay), 7);
  visit({2026, 4, 2});
  EXPECT_EQ(pressable(), std::vector<int>{0});
}

// With no buttons even index 0 is out of range, so the check has to log the case instead of
// indexing the empty list.
TEST_F(DailyRewardTest, NoDayButtonsIsLoggedAndOffersNothing) {
  scene.days = 0;
  visit({2026, 4, 1});
  EXPECT_TRUE(engine.log().contains("DailyReward: day 0 cannot be offered", LogLevel::Error));
  EXPECT_EQ(stored(keys::CollectedDay), 0);
}

TEST_F(DailyRewardTest, OkayShrinksThePanelOverOneSecondThenHidesIt) {
  visit({2026, 11, 3});
  collect(0);
  // A start other than 1 shows that the shrink runs from the current scale: halfway through it is
  // 2 * (1 - 0.5) = 1.
  scene.panel->transform().localScale = Vec3(2.0f);
  ASSERT_TRUE(scene.okay->press());
  EXPECT_FLOAT_EQ(scene.panel->transform().localScale->x, 2.0f);  // t = 0 in the first frame
  engine.run(0.5, kStep);
  EXPECT_NEAR(scene.panel->transform().localScale->x, 1.0f, 1e-4f);
  EXPECT_TRUE(active(scene.panel));
  // At 0.9 s the panel must still be up; the one frame after it completes the second.
  engine.run(0.4, kStep);
  EXPECT_TRUE(active(scene.panel));
  engine.frame(kStep);
  EXPECT_FALSE(scene.panel->object().activeSelf());
  // Compared exactly, so the last step has to land on zero and not merely close to it.
  EXPECT_EQ(scene.panel->transform().localScale, Vec3(0.0f));
}

}  // namespace
}  // namespace sp
