#include "app/campaign.h"

#include <sys/resource.h>

#include <algorithm>

#include "app/scenario.h"
#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "game/game.h"
#include "kit/damage.h"
#include "kit/player.h"
#include "level/game_manager.h"

namespace sp::sim {

namespace {
const char* modeName(int mode) {
  switch (mode) {
    case kModeShooting: return "Shooting";
    case kModeZombies: return "Zombies";
    case kModeBomb: return "Bomb";
  }
  return "?";
}
}  // namespace

double peakResidentMegabytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux counts kilobytes
}

double processCpuSeconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int CampaignDriver::currentMode() const {
  return modeIndex_ < modes.size() ? modes[modeIndex_] : 0;
}

int CampaignDriver::levelsOf(int mode) const {
  // The cap never goes beyond the levels a mode has: with 12 levels, a cap of 5 gives 5 and a cap
  // of 20 gives 12.
  return levelsPerMode > 0 ? std::min(levelsPerMode, levelCount(mode)) : levelCount(mode);
}

std::string CampaignDriver::progressLine() const {
  std::string line;
  for (int m : modes) {
    line += std::string(modeName(m)) + " " + std::to_string(result.won[m]) + "/" + std::to_string(levelsOf(m));
    if (result.lost[m]) line += " (" + std::to_string(result.lost[m]) + " lost)";
    line += "  ";
  }
  line += "coins " + std::to_string(prefs().getInt(keys::PlayerCoins));
  line += "  game " + std::to_string(static_cast<long long>(time().time())) + " s";
  return line;
}

bool CampaignDriver::press(const std::string& ref) {
  Object* o = resolveObject(engine(), ref, nullptr);
  if (!o) return false;
  // False covers a missing object, one without a Button and a refused press alike, so a caller can
  // leave its state as it is and try again on a later update.
  if (auto* b = o->get<Button>()) return b->press();
  return false;
}

void CampaignDriver::update() {
  if (result.finished || !result.stuck.empty()) return;
  if (modeIndex_ >= modes.size()) {
    result.finished = true;
    return;
  }
  const std::string& scene = engine().scenes().active().name();
  const bool entered = scene != step_;
  if (isLevelScene(scene)) trackLevel(entered);
  if (time().realTime() < wait_) return;
  if (entered) {
    step_ = scene;
    idleSince_ = time().realTime();
    outcomeSeen_ = false;
  }
  if (scene == scenes::MainMenu)
    inMainMenu();
  else if (scene == scenes::LevelSelection)
    inLevelSelection();
  else if (isLevelScene(scene))
    inLevel();
  // A screen that never moves on: give up with a reason rather than spin for ever.
  if (time().realTime() - idleSince_ > 900) result.stuck = "nothing happened for 15 minutes in scene '" + scene + "'";
}

void CampaignDriver::inMainMenu() {
  // A due daily reward first: the offered day is the one pressable button.
  for (int d = 0; d < 5; ++d)
    if (press(("DailyRewardCanvas/RewardsPanel/dayRewardButton" + std::to_string(d)))) {
      wait_ = time().realTime() + 0.5;
      return;
    }
  if (press("DailyRewardCanvas/RewardsPanel/RewardCollectedPanel/okayButton")) {
    wait_ = time().realTime() + 1.5;
    return;
  }
  // A short run never reaches the Shooting level that opens Zombies mode: open it as
  // the whole run would have.
  if (moveOnWhenLost && currentMode() == kModeZombies) prefs().setInt(keys::ZombieModeState, 1);
  if (press("mainCanvas/playButton")) wait_ = time().realTime() + 0.5;
}

void CampaignDriver::inLevelSelection() {
  const int mode = currentMode();
  Object* gunPanel = resolveObject(engine(), "gunSelectionPanel", nullptr);
  // While the weapon panel is up, the mode and level steps further down are skipped; its
  // playButton is what leaves this screen.
  if (gunPanel && gunPanel->activeInHierarchy()) {
    // Buy the best weapon the coins allow, then play with the best one owned.
    const int coins = prefs().getInt(keys::PlayerCoins);
    int best = 0;
    // Weapons are tried from the highest index down, and the first one that is affordable or
    // already owned wins. Each has to be selected first, because an active buyButton is what marks
    // the selected weapon as locked. With 500 coins, a locked weapon at 800 is passed over and a
    // locked one below it at 400 is bought. If none fits, best stays 0.
    for (int i = kWeaponCount - 1; i >= 1; --i) {
      Object* b = resolveObject(engine(), ("gunSelection" + std::to_string(i)).c_str(), nullptr);
      if (!b) continue;
      press(("gunSelection" + std::to_string(i)));
      Object* buy = resolveObject(engine(), "buyButton", nullptr);
      const bool locked = buy && buy->activeInHierarchy();
      Object* price = resolveObject(
          engine(), "WeaponCanvas/gunSelectionPanel/gunSelection" + std::to_string(i) + "/priceText", nullptr);
      const Text* t = price ? price->get<Text>() : nullptr;
      // The label must be non-empty and all digits before std::stoi sees it, since stoi throws on
      // text that does not start with a number.
      if (locked && t && !t->text.empty() && std::all_of(t->text.begin(), t->text.end(), ::isdigit) &&
          std::stoi(t->text) <= coins) {
        press("buyButton");
        best = i;
        break;
      }
      if (!locked) {
        best = i;
        break;
      }
    }
    // The search leaves the last weapon it looked at selected, so the chosen one is pressed again;
    // this matters when the loop ran out and best is still 0.
    press(("gunSelection" + std::to_string(best)));
    press("playButton");
    wait_ = time().realTime() + 0.5;
    return;
  }
  if (mode == kModeZombies && prefs().getInt(keys::ZombieModeState) != 1) {
    // A locked mode is noted and passed over rather than reported as stuck, so the modes after it
    // still get their turn.
    result.skipped.push_back("Zombies mode is still locked: win a level with index 10 first");
    ++modeIndex_;
    return;
  }
  press(("SelectMode" + std::to_string(mode)));
  // Indexed by mode number, with slot 0 unused. Levels count from 0 here, so mode 2 with level_ 3
  // presses "zombiesModeButtons3", while messages call it level 4.
  const char* arrays[] = {"", "levelSelectionButtons", "zombiesModeButtons", "BombDiffButtons"};
  const std::string button = std::string(arrays[mode]) + std::to_string(level_);
  if (!press(button)) {
    result.stuck = "the level button '" + button + "' cannot be pressed";
    return;
  }
  Object* next = resolveObject(engine(), "nextButton", nullptr);
  if (!next || !next->get<Button>()->usable()) {
    result.stuck = std::string(modeName(mode)) + " level " + std::to_string(level_ + 1) + " is not open";
    return;
  }
  press("nextButton");
}

void CampaignDriver::inLevel() {
  GameManager* gm = GameManager::gameManager(engine());
  if (!gm) return;
  const bool won = gm->WinCanvas && gm->WinCanvas->activeInHierarchy();
  const bool lost = gm->DeathCanvas && gm->DeathCanvas->activeInHierarchy();
  if (!won && !lost) return;
  const int mode = currentMode();
  const std::string where = std::string(modeName(mode)) + " level " + std::to_string(level_ + 1);
  if (!outcomeSeen_) {
    outcomeSeen_ = true;
    ++tries_;
    if (lost) {
      ++result.lost[mode];
    } else {
      play_.winSeconds = time().time() - attemptStart_;
      ++result.won[mode];
      result.headshots += gm->totalHeadshots;
      if (tries_ > result.mostAttempts) {
        result.mostAttempts = tries_;
        result.mostAttemptsAt = where;
      }
    }
  }
  if (lost) {
    if (tries_ >= attemptsPerLevel && moveOnWhenLost) {
      giveUpLevel();
      return;
    }
    if (tries_ >= attemptsPerLevel) {
      result.stuck = where + " was not won in " + std::to_string(tries_) + " attempt" + (tries_ == 1 ? "" : "s");
      return;
    }
    // With the coins for a weapon it lacks, a player buys it before trying again;
    // otherwise straight back in from the loss screen once its buttons are up.
    const int coins = prefs().getInt(keys::PlayerCoins);
    if (canBuyAWeapon() ? press("DeathCanvas/MainMenuButton") : press("DeathCanvas/RestartButton")) {
      play_.coinsEarned += coins - coinsAtEntry_;
      step_.clear();
    }
    return;
  }
  // Won: on to the next level, or back to the menu after the last one of this run.
  const bool lastOfRun = level_ + 1 >= levelsOf(mode);
  if (lastOfRun) {
    finishPlay(true);
    if (press("WinCanvas/MainMenuButton")) {
      tries_ = 0;
      ++modeIndex_;
      level_ = 0;
      step_.clear();
    }
    return;
  }
  // Back through the menus to the weapon panel when a better weapon is affordable.
  finishPlay(true);
  if (canBuyAWeapon() ? press("WinCanvas/MainMenuButton") : press("WinCanvas/NextLevelButton")) {
    tries_ = 0;
    ++level_;
    step_.clear();
  }
}

void CampaignDriver::trackLevel(bool entered) {
  if (entered) {
    coinsAtEntry_ = prefs().getInt(keys::PlayerCoins);
    attemptStart_ = time().time();
    playDone_ = false;
    player_.reset();
  }
  if (!player_) {
    Object* o = kit::findPlayer(engine());
    player_ = o ? Ref<kit::Player>(o->get<kit::Player>()) : Ref<kit::Player>();
    if (player_) hurtsSeen_ = player_->hurtCount();
  }
  const kit::Player* p = player_.get();
  if (!p) return;
  // Every hit since the last frame; more than the kept ones in one frame count as the kept.
  const std::uint32_t fresh = p->hurtCount() - hurtsSeen_;
  const std::uint32_t counted = std::min<std::uint32_t>(fresh, kit::Player::kKeptHurts);
  for (std::uint32_t i = fresh - counted; i < fresh; ++i)
    play_.damageTaken += p->recentHurts()[(hurtsSeen_ + i) % kit::Player::kKeptHurts].damage;
  hurtsSeen_ = p->hurtCount();
}

// Called once as a level is left for good, won or given up; the play of the next
// level starts afresh.
void CampaignDriver::finishPlay(bool won) {
  if (playDone_) return;  // the outcome screen waits a few frames for its buttons
  playDone_ = true;
  const int coins = prefs().getInt(keys::PlayerCoins);
  play_.mode = currentMode();
  play_.level = level_;
  play_.attempts = tries_;
  play_.won = won;
  play_.coinsEarned += coins - coinsAtEntry_;
  play_.coinsAfter = coins;
  play_.nextWeaponPrice = 0;
  play_.weaponsOwned = 0;
  int cheapest = 0;
  for (const auto& [key, price] : weaponPrices) {
    if (price <= 0) continue;
    const bool owned = prefs().getInt(key) == 1;
    if (owned)
      ++play_.weaponsOwned;
    else if (play_.nextWeaponPrice == 0 || price < play_.nextWeaponPrice)
      play_.nextWeaponPrice = price;
    if (cheapest == 0 || price < cheapest) {
      cheapest = price;
      play_.ownsFirstBuy = owned;
    }
  }
  result.plays.push_back(play_);
  play_ = LevelPlay{};
}

// A level lost attemptsPerLevel times: open the next one as its win would have, and
// go on through the main menu.
void CampaignDriver::giveUpLevel() {
  const int mode = currentMode();
  finishPlay(false);
  if (!press("DeathCanvas/MainMenuButton")) return;
  Prefs& store = prefs();
  if (store.getInt(progressKey(mode)) == level_ && level_ < progressCap(mode))
    store.setInt(progressKey(mode), level_ + 1);
  if (mode == kModeShooting && level_ == kZombiesUnlockLevel) store.setInt(keys::ZombieModeState, 1);
  tries_ = 0;
  step_.clear();
  if (level_ + 1 >= levelsOf(mode)) {
    ++modeIndex_;
    level_ = 0;
  } else {
    ++level_;
  }
}

bool CampaignDriver::canBuyAWeapon() const {
  // One unowned weapon within the coins is enough, whatever its rank. With no weaponPrices this is
  // false, and the driver goes straight on to the next level or retry.
  const int coins = prefs().getInt(keys::PlayerCoins);
  for (const auto& [key, price] : weaponPrices)
    if (prefs().getInt(key) != 1 && price <= coins) return true;
  return false;
}

}  // namespace sp::sim
