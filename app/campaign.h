#pragma once
// Autoplay of the campaign through the real menus: the driver presses the buttons a
// player would (collects a due daily reward, picks the mode and the next level, buys
// the best weapon it can afford, plays), lets the bot play each level, and moves on
// with the win screen's Next button or retries a lost level.
#include <cstdint>
#include <string>
#include <vector>

#include "app/balance_report.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace sp::kit {
class Player;
}

namespace sp::sim {

struct CampaignResult {
  int won[4] = {0, 0, 0, 0};  // by mode number
  int lost[4] = {0, 0, 0, 0};
  int headshots = 0;
  bool finished = false;
  std::string stuck;  // why the driver gave up, if it did
  std::vector<std::string> skipped;
  int mostAttempts = 0;  // the most attempts one level took to win, and which one
  std::string mostAttemptsAt;
  std::vector<LevelPlay> plays;  // every level finished or given up, in order
};

// The process's peak resident memory so far (getrusage's ru_maxrss), in megabytes.
double peakResidentMegabytes();
// The CPU time the process has used so far, user and system, every thread.
double processCpuSeconds();

class CampaignDriver : public Component {
 public:
  std::vector<int> modes{1, 2, 3};  // in order
  int levelsPerMode = 0;            // 0: every level of the mode
  int attemptsPerLevel = 6;         // a level still lost after this many gives up the run
  // Instead, give that level up, open the next one as a win would, and go on: a player
  // who cannot pass a level is what a balance measurement wants to see, not a stop.
  bool moveOnWhenLost = false;
  // The weapons' ownership keys and prices: between levels the driver goes back to the
  // weapon panel whenever the coins buy one it does not own yet.
  std::vector<std::pair<std::string, int>> weaponPrices;
  CampaignResult result;

  int currentMode() const;
  int currentLevel() const { return level_; }
  std::string progressLine() const;

 protected:
  void update() override;

 private:
  bool press(const std::string& path);
  void inMainMenu();
  void inLevelSelection();
  void inLevel();
  void nextLevel();
  int levelsOf(int mode) const;
  bool canBuyAWeapon() const;
  void trackLevel(bool entered);
  void finishPlay(bool won);
  void giveUpLevel();

  std::size_t modeIndex_ = 0;
  int level_ = 0;
  int tries_ = 0;
  double idleSince_ = 0;
  double wait_ = 0;
  std::string step_;
  bool outcomeSeen_ = false;
  // The level being played, and the attempt in its scene.
  LevelPlay play_;
  int coinsAtEntry_ = 0;
  double attemptStart_ = 0;
  Ref<kit::Player> player_;
  std::uint32_t hurtsSeen_ = 0;
  bool playDone_ = false;
};

}  // namespace sp::sim
