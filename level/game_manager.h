#pragma once
// The controller of a level scene: starts the level chosen in the front end, counts
// the enemy deaths that the shooter kit reports, decides win and loss, and serves the
// win, loss and pause screens, and pays the kills. One per level scene, reached
// through `gameManager` of its engine.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/ui/widgets.h"
#include "kit/level_events.h"

namespace sp::kit {
class PlayerWeapons;
}

namespace sp {

// What the HUD's kill notice tells, as it happens.
enum class KillNews { Kill, Headshot, Coins };

class GameManager : public Component, public kit::LevelEvents {
 public:
  Template environment;
  // The controller of `engine`'s level scene, or nullptr.
  static GameManager* gameManager(Engine& engine);
  bool isBombDiffuse = false;
  Clip winAudioClip;
  Ref<AudioSource> audioSource;
  Clip sceneStartClip;
  Clip LooseAudioClip;
  Ref<Object> DeathCanvas;
  Ref<Object> WinCanvas;
  Ref<Object> PauseMenu;
  Ref<Object> lastLevelCanvas;
  Ref<Text> enemiesLeftText;
  Ref<Canvas> CFCanvas;
  Template player;
  Ref<Object> explosives;
  std::vector<Ref<Object>> playerSpawnPosition;  // start point (position and rotation) per level
  std::vector<int> enemeisToSpawn;               // per level; the current entry counts down
  std::vector<Ref<Object>> Bomb;                 // Bomb mode: the bomb of each level
  Ref<Object> BombsObjectiveText;
  int totalHeadshots = 0;
  Ref<Text> rewardText;
  Ref<Text> headshotsText;
  Ref<Text> coinsColl;
  std::vector<Ref<Object>> Buttons;      // win screen, in the order shown
  std::vector<Ref<Object>> DeadButtons;  // loss screen, in the order shown
  Ref<Text> messageBox;
  Ref<Toggle> autoShootToggle;
  Ref<Toggle> soundToggle;
  int currentLevel = 0;
  int selectedMode = 0;
  std::string Statement = "Reward: ";
  std::string headshotsLabel = "Headshots: ";  // before the count on the win screen
  int reward = 0;
  bool isLastLevel = false;
  int shootingSavedLevel = 0;
  int ZombiesSavedLevel = 0;
  int BombSavedLevel = 0;
  // Each enemy death, headshot and kill payment; the coins paid with Coins, else 0.
  Event<KillNews, int> onKillNews;

  void updateEnemiesText();
  // One enemy death, reported by the kit.
  void onEnemyDead() override;
  // The win sequence, for the caller to start (the bomb runs it on itself).
  Sequence wait();
  void ActivateWinCanvas();
  // A loss: "Player Died!" from the kit, "Time Out!" from the countdown.
  void onPlayerDead(const std::string& message) override;
  void addHeadshot() override;
  // A kill's coins, paid as its body starts its removal countdown.
  void onBodyRemovalStarted() override;
  void ActivateLooseCanvas(const std::string& cause);

  void MainMenuButton();
  void NextLevelButton();
  void RestartButton();
  void PauseButton();
  void ClosePauseMenu();
  void toggleAutoshoot(bool newValue);
  void toggleSound(bool newValue);

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void InstantiatePlayer();
  void startCoinsAnimation();
  Sequence StartText();
  Sequence ActivateDeathButtons();
  void readLevel();
  // The current level's entry of enemeisToSpawn; nullptr when the scene has none.
  int* enemiesLeft();
  static bool isOpen(const Ref<Object>& screen);

  // SelectedLevel as stored; progress is only written when it is the level played.
  int storedLevel_ = 0;
  // The player's weapons: the auto-shoot toggle also sets what later ones start with.
  Ref<kit::PlayerWeapons> playerWeapons_;
};

}  // namespace sp
