/*
 * Runs the weapon screen: choosing a weapon, buying it with coins and going on to the loading
 * scene. The lists are parallel, with one index standing for the same weapon in all of them, and
 * the store holds the selection, the coins and an owned flag per weapon. gunSelection stores the
 * choice and swaps the buy and play buttons; BuyButton then works on that stored choice. showMarks
 * redraws locks, selection marks and price colours after either one changes them.
 */
#include "frontend/weapon_selection_manager.h"

#include <algorithm>
#include <string>

#include "ads/ad_manager.h"
#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {

namespace {

bool inRange(std::int32_t index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

void show(const Ref<Object>& o, bool visible) {
  if (o) o->setActive(visible);
}

void show(const Ref<Button>& b, bool visible) {
  if (b) b->object().setActive(visible);
}

}  // namespace

// The index is not checked here, so callers must keep it below weaponLockState.size(); isOwned is
// the checked form.
bool WeaponSelectionManager::owned(std::size_t weapon) const {
  return prefs().getInt(weaponLockState[weapon]) == 1;
}

std::int32_t WeaponSelectionManager::selectedWeapon() const {
  return prefs().getInt(keys::SelectedWeapon);
}

bool WeaponSelectionManager::isOwned(std::size_t weapon) const {
  return weapon < weaponLockState.size() && owned(weapon);
}

// The loop runs over weaponLockState, and each other list is checked for length, so a shorter list
// just leaves its later weapons unmarked.
void WeaponSelectionManager::showMarks() {
  const std::int32_t selected = selectedWeapon();
  for (std::size_t i = 0; i < weaponLockState.size(); ++i) {
    const bool have = owned(i);
    if (i < lockMark.size()) show(lockMark[i], !have);
    if (i < selectedMark.size()) show(selectedMark[i], static_cast<std::int32_t>(i) == selected);
    if (i < priceText.size() && priceText[i]) priceText[i]->color = have ? ownedColor : priceColor;
  }
}

// The first weapon is marked as owned before the prices and marks are drawn, since both read the
// owned flags. The selection goes back to weapon 0 on each entry, so a choice from an earlier
// visit does not carry over.
void WeaponSelectionManager::start() {
  time().setTimeScale(1.0f);
  if (weaponLockState.empty())
    log().error("WeaponSelectionManager: weaponLockState is empty, so the first weapon cannot be owned");
  else
    prefs().setInt(weaponLockState[0], 1);
  UpdateCoinText();
  prefs().setInt(keys::SelectedWeapon, 0);
  setWeaponPrices();
  showMarks();
}

void WeaponSelectionManager::UpdateCoinText() {
  if (coinsText) coinsText->text = std::to_string(prefs().getInt(keys::PlayerCoins));
}

void WeaponSelectionManager::setWeaponPrices() {
  // Only weapons present in all three lists get a label: 6 labels with 5 flags and 5 prices fill 5
  // and log the mismatch.
  const std::size_t count = std::min({priceText.size(), weaponLockState.size(), Prices.size()});
  if (count < priceText.size())
    log().error("WeaponSelectionManager: priceText holds " + std::to_string(priceText.size()) +
                " labels but weaponLockState " + std::to_string(weaponLockState.size()) + " and Prices " +
                std::to_string(Prices.size()) + " entries; only the first " + std::to_string(count) + " are filled");
  for (std::size_t i = 0; i < count; ++i)
    if (priceText[i]) priceText[i]->text = owned(i) ? kOwnedLabel : std::to_string(Prices[i]);
}

void WeaponSelectionManager::gunSelection(std::int32_t n) {
  // The check comes before anything is stored or hidden, so a refused index leaves the earlier
  // selection and its model in place.
  if (!inRange(n, WeaponModel.size()) || !inRange(n, weaponStats.size()) || !inRange(n, weaponLockState.size()) ||
      !inRange(n, priceText.size())) {
    log().error("WeaponSelectionManager: weapon " + std::to_string(n) + " refused: WeaponModel holds " +
                std::to_string(WeaponModel.size()) + ", weaponStats " + std::to_string(weaponStats.size()) +
                ", weaponLockState " + std::to_string(weaponLockState.size()) + " and priceText " +
                std::to_string(priceText.size()) + " entries");
    return;
  }
  const auto index = static_cast<std::size_t>(n);
  prefs().setInt(keys::SelectedWeapon, n);
  // Everything is hidden first, so whichever weapon was shown before, only the chosen model and
  // its stats remain.
  for (std::size_t i = 0; i < WeaponModel.size(); ++i) {
    if (i < weaponStats.size()) show(weaponStats[i], false);
    show(WeaponModel[i], false);
  }
  show(WeaponModel[index], true);
  show(weaponStats[index], true);
  if (owned(index)) {
    show(buyButton, false);
    show(playButton, true);
    if (priceText[index]) priceText[index]->text = kOwnedLabel;
  } else {
    show(buyButton, true);
    show(playButton, false);
  }
  showMarks();
}

void WeaponSelectionManager::BuyButton() {
  const std::int32_t s = prefs().getInt(keys::SelectedWeapon);
  const std::int32_t c = prefs().getInt(keys::PlayerCoins);
  const bool buyable = s >= kFirstBuyableWeapon && s <= kLastBuyableWeapon;
  // Only a weapon in the buyable range is checked against the lists; for others the code below
  // never reads a list entry.
  if (buyable && (!inRange(s, Prices.size()) || !inRange(s, weaponLockState.size()) || !inRange(s, priceText.size()))) {
    log().error("WeaponSelectionManager: weapon " + std::to_string(s) + " cannot be bought: Prices holds " +
                std::to_string(Prices.size()) + ", weaponLockState " + std::to_string(weaponLockState.size()) +
                " and priceText " + std::to_string(priceText.size()) + " entries");
    return;
  }
  // Raising a negative selection to 0 keeps the cast from wrapping to a huge index. The result is
  // used only once buyable is known to hold.
  const auto index = static_cast<std::size_t>(std::max(s, 0));
  // Subtracting a negative price would add coins: a price of -50 would turn 100 coins into 150.
  if (buyable && Prices[index] < 0) {
    log().error("WeaponSelectionManager: weapon " + std::to_string(s) + " has a negative price, " +
                std::to_string(Prices[index]) + "; not sold");
    return;
  }
  // The order matters: when buyable is false, Prices is not read at all. Having exactly the price
  // is enough, so 300 coins buy a weapon costing 300 and leave 0.
  if (!buyable || c < Prices[index]) {
    show(noCoinPanel, true);
    return;
  }
  prefs().setInt(keys::PlayerCoins, c - Prices[index]);
  UpdateCoinText();
  // The flag must be set before showMarks runs, because that reads it back to remove the lock and
  // recolour the price.
  prefs().setInt(weaponLockState[index], 1);
  show(buyButton, false);
  show(playButton, true);
  if (priceText[index]) priceText[index]->text = kOwnedLabel;
  showMarks();
}

void WeaponSelectionManager::PlayButton() {
  // Whatever the ad manager does, the loader comes next.
  if (AdManager* ads = AdManager::instance(engine())) ads->ShowInterstitial();
  engine().scenes().load(loadingScene);
}

void WeaponSelectionManager::closeDialogueButton() {
  show(noCoinPanel, false);
}

void WeaponSelectionManager::backButton() {
  show(gunSelectionPanel, false);
  show(levelselectionPanel, true);
}

}  // namespace sp
