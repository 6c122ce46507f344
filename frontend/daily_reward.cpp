#include "frontend/daily_reward.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/economy.h"
#include "core/saved_state.h"
#include "engine/app.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {

namespace {

void show(const Ref<Image>& panel, bool visible) {
  if (panel) panel->object().setActive(visible);
}

// `NextDay` is a day of the year plus one: 367 after a collection on 31 December of a
// leap year.
constexpr std::int32_t kLastNextDay = 367;
// An offer further ahead of today than a year (leap or not) was never written by a
// collection: only a damaged store, or a clock set far ahead and back, puts it there.
constexpr std::int64_t kMostDaysAhead = 366;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b < 0 ? 1 : 0);
}

// Days from 1 January of the year 1 (Gregorian) to the day `dayOfYear` of `year`; a
// number past the year's end runs on into the next. Any stored pair fits in 64 bits.
std::int64_t dayNumber(std::int64_t year, std::int64_t dayOfYear) {
  const std::int64_t y = year - 1;
  return 365 * y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400) + dayOfYear - 1;
}

}  // namespace

bool DailyReward::isDay(std::int32_t index) const {
  return index >= 0 && static_cast<std::size_t>(index) < dayRewardButton.size();
}

void DailyReward::start() {
  startSequence(offerCheck(), "DailyReward offer check");
}

Sequence DailyReward::offerCheck() {
  co_await wait(_WaitBeforeActivating);
  Prefs& store = prefs();
  // Below 0 is as damaged as past the end: both start the cycle again.
  if (!isDay(store.getInt(keys::CollectedDay))) store.setInt(keys::CollectedDay, 0);
  const Date today = engine().app().localDate();
  if (!store.hasKey(keys::NextDay)) {
    store.setInt(keys::NextDay, today.dayOfYear());
    store.setInt(keys::NextDayYear, today.year);
  }
  _NextDay = store.getInt(keys::NextDay);
  _Today = today.dayOfYear();
  todayYear_ = today.year;
  // Day numbers restart every year, so compare dates.
  const std::int64_t now = dayNumber(todayYear_, _Today);
  const bool hasYear = store.hasKey(keys::NextDayYear);
  const std::int32_t nextYear = hasYear ? store.getInt(keys::NextDayYear) : todayYear_;
  std::int64_t due = dayNumber(nextYear, _NextDay);
  // `NextDay` alone is the day after a collection, which cannot lie ahead: a number
  // past tomorrow's comes from last year.
  if (!hasYear && due > now + 1) due = dayNumber(std::int64_t{nextYear} - 1, _NextDay);
  if (_NextDay < 1 || _NextDay > kLastNextDay || due - now > kMostDaysAhead) {
    log().error("DailyReward: the next reward was due from day " + std::to_string(_NextDay) +
                (hasYear ? " of " + std::to_string(nextYear) : "") +
                ", which no collection could have set; it is due today instead");
    _NextDay = _Today;
    store.setInt(keys::NextDay, _NextDay);
    store.setInt(keys::NextDayYear, todayYear_);
    due = now;
  }
  if (now < due) co_return;

  show(RewardsPanel, true);
  for (const auto& b : dayRewardButton)
    if (b) b->interactable = false;
  const std::int32_t d = store.getInt(keys::CollectedDay);
  if (!isDay(d)) {
    log().error("DailyReward: day " + std::to_string(d) + " cannot be offered: dayRewardButton holds " +
                std::to_string(dayRewardButton.size()) + " buttons");
    co_return;
  }
  const Ref<Button> offered = dayRewardButton[static_cast<std::size_t>(d)];
  if (!offered) co_return;
  offerOpen_ = true;
  offered->onClick.addListener(*this, [d](DailyReward& reward) { reward.collectOffered(d); });
  offered->interactable = true;
}

void DailyReward::collectOffered(std::int32_t day) {
  // One payment per offer, however often the button is pressed.
  if (!offerOpen_) return;
  offerOpen_ = false;
  if (isDay(day))
    if (const auto& button = dayRewardButton[static_cast<std::size_t>(day)]) button->interactable = false;
  CollectReward(day);
}

void DailyReward::CollectReward(std::int32_t dayToGet) {
  static constexpr std::int32_t kCoins[] = {1000, 2000, 3000, 4000};
  Prefs& store = prefs();
  std::string message;
  if (dayToGet >= 0 && dayToGet < 4) {
    const std::int32_t coins = kCoins[dayToGet];
    store.setInt(keys::PlayerCoins, addSaturated(store.getInt(keys::PlayerCoins), coins));
    message = coinsMessage;
    if (const auto at = message.find("{}"); at != std::string::npos) message.replace(at, 2, std::to_string(coins));
  } else if (dayToGet == 4) {
    store.setInt(keys::Sniper, 1);
    message = weaponMessage;
  }
  if (!message.empty() && RewardCollectedPanel)
    if (auto* text = RewardCollectedPanel->object().getInChildren<Text>(true)) text->text = message;
  show(RewardCollectedPanel, true);
  store.setInt(keys::NextDay, addSaturated(_Today, 1));
  store.setInt(keys::NextDayYear, todayYear_);
  store.setInt(keys::CollectedDay, addSaturated(store.getInt(keys::CollectedDay), 1));
}

void DailyReward::okayButton() {
  startSequence(LerpValue(Vec3(0.0f), 1.0f), "LerpValue");
}

Sequence DailyReward::LerpValue(Vec3 targetPosition, float duration) {
  float t = 0.0f;
  const Vec3 from = RewardsPanel ? RewardsPanel->transform().localScale : targetPosition;
  while (t < duration) {
    if (RewardsPanel) RewardsPanel->transform().localScale = glm::mix(from, targetPosition, t / duration);
    t += static_cast<float>(time().deltaTime());
    co_await nextFrame();
  }
  if (RewardsPanel) {
    RewardsPanel->transform().localScale = targetPosition;
    show(RewardsPanel, false);
  }
}

}  // namespace sp
