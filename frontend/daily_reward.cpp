#include "frontend/daily_reward.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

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
  // Day numbers restart every year, so compare (year, day): any day of a later year is
  // past a `NextDay` of 366 or 367.
  const std::int32_t nextYear = store.hasKey(keys::NextDayYear) ? store.getInt(keys::NextDayYear) : todayYear_;
  if (std::pair(todayYear_, _Today) < std::pair(nextYear, _NextDay)) co_return;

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
    message = "You Got " + std::to_string(coins) + " Coins";
  } else if (dayToGet == 4) {
    store.setInt(keys::Sniper, 1);
    message = "You Unlocked New Weapon";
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
