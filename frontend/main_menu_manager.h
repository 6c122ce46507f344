#pragma once
// The main menu: play, shop, store links, settings and the exit dialog. It writes the
// first-run defaults of the settings and of the grenade stock.
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/widgets.h"

namespace sp {

class MainMenuManager : public Component {
 public:
  std::string sceneToLoad;  // the level-selection scene
  Ref<Object> shopPanel;
  Ref<Object> mainCanvas;  // carries the canvas group that the dialogs lock
  Ref<Object> exitPanel;
  Ref<Object> SettingsPanel;
  Ref<Toggle> soundToggle;
  Ref<Toggle> autoShootToggle;
  Ref<Slider> volumeSlider;

  void playButton();
  void shop();
  void RateUs();
  void MoreGames();
  void SettingsButton();
  void ExitSettingsButton();
  void SoundToggle(bool newValue);
  void AutoShoot(bool newValue);
  void SetVolume(float newVolume);
  void YesExit();
  void NoExit();
  void RestartGameButton();

 protected:
  void start() override;
  void update() override;

 private:
  void setCanvasInteractable(bool interactable);
};

}  // namespace sp
