#pragma once
// Mode and level selection: one button per level and mode, Zombies mode closed until
// it is unlocked, an objective typed out per choice, and the choice written to
// `SelectedMode` and `SelectedLevel` for the loader and the level.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/widgets.h"

namespace sp {

class LevelSelection : public Component {
 public:
  // Colour of a typed warning (the locked Zombies tab).
  static constexpr Color kWarningColor = Color::rgba8(255, 235, 4);
  static constexpr double kSecondsPerCharacter = 0.05;

  Ref<Object> levelselectionPanel;
  Ref<Object> gunSelectionPanel;
  Ref<Object> ZombiesLevelSelection;
  Ref<Object> BombDiffLevelSelection;
  std::vector<std::string> levelUnlocked;  // picture of a reached level, by level index
  Ref<Button> nextButton;
  // Level buttons by level index; each object carries an Image, a Button and a
  // HighlightAnimation.
  std::vector<Ref<Object>> levelSelectionButtons;
  std::vector<Ref<Object>> zombiesModeButtons;
  std::vector<Ref<Object>> BombDiffButtons;
  // The lines typed out for each mode (data/texts.toml, "select").
  // The defaults are English's, for a screen built without the data files.
  struct Lines {
    std::string shootingObjective = "Kill All Incoming Enemies and Clear the Base.";
    std::string zombiesObjective = "Kill All Incoming Zombies and Defend Yourself.";
    std::string zombiesLocked = "Complete 11 Level of First Mode To Unlock Zombie Mode";
    std::string bombObjective = "Kill All Enemies and Defuse Bombs.";
  } lines;
  Ref<Text> objectiveText;
  Ref<Image> LevelBackgroundImage;
  std::string zombiesBackgroundImage;
  std::string bombBackgroundImage;
  std::string shootingBackgroundImage;
  std::int32_t selectedLevel = 0;
  Ref<HighlightAnimation> animator;
  std::int32_t savedLevel = 0;
  std::int32_t zombiesSavedLevel = 0;
  std::int32_t BombDiffSavedLevel = 0;
  std::vector<std::string> objectives;  // by level index
  Ref<AudioSource> audioSource;
  Clip characterSound;

  void SelectMode(std::int32_t n);
  void ShootingLevelSelection(std::int32_t n);
  void ZombiesLevelSelectionButton(std::int32_t n);
  void BombLevelSelection(std::int32_t n);
  void NextButton();
  void mainMenuButton();
  void valueCh(Vec2 newValue);

 protected:
  void start() override;

 private:
  // Stops the running typing sequence, then types `statement` from an empty field.
  void startTyping(std::string statement, bool isWarning);
  Sequence AnimateText(std::string Statement, bool isWarning);
  void levelChosen(std::int32_t n, std::int32_t reached, std::vector<Ref<Object>>& buttons, const char* arrayName);
  void showReached(std::vector<Ref<Object>>& buttons, std::int32_t reached, const char* arrayName);
  void highlight(std::vector<Ref<Object>>& buttons, std::int32_t index, const char* arrayName);
  static void show(const Ref<Object>& panel, bool visible);
  void stopTyping();

  SequenceHandle typing_;
};

}  // namespace sp
