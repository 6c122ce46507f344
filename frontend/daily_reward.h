#pragma once
// A once-a-day gift over a cycle of day buttons: days 1 to 4 pay coins, day 5 unlocks
// the sniper. Days are the device's local calendar days.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/widgets.h"

namespace sp {

namespace keys {
// int: the year that `NextDay` refers to. `NextDay` alone is a day-of-year number and
// cannot tell 1 January from a day of the year before; a store without this key reads
// it as the day after a collection made this year or the year before.
inline constexpr std::string_view NextDayYear = "NextDayYear";
}  // namespace keys

class DailyReward : public Component {
 public:
  // What the collected popup says (data/texts.toml, "daily"): "{}" stands for the coins.
  std::string coinsMessage = "You Got {} Coins";
  std::string weaponMessage = "You Unlocked New Weapon";
  // The fields keep the names the scenes use, leading underscores and all.
  // NOLINTNEXTLINE(bugprone-reserved-identifier): seconds from scene start to the offer check
  float _WaitBeforeActivating = 2.0f;
  Ref<Image> RewardsPanel;
  std::vector<Ref<Button>> dayRewardButton;  // index 0 = day 1; the cycle's length
  Ref<Image> RewardCollectedPanel;           // its first text receives the message
  std::int32_t _Today = 0;    // NOLINT(bugprone-reserved-identifier): day of the year, at the offer check
  std::int32_t _NextDay = 0;  // NOLINT(bugprone-reserved-identifier)

  void CollectReward(std::int32_t dayToGet);
  void okayButton();

 protected:
  void start() override;

 private:
  Sequence offerCheck();
  Sequence LerpValue(Vec3 targetPosition, float duration);
  void collectOffered(std::int32_t day);
  bool isDay(std::int32_t index) const;

  std::int32_t todayYear_ = 0;  // the year of `_Today`
  bool offerOpen_ = false;      // the offered button pays once
};

}  // namespace sp
