#pragma once
// The loader scene: shows the loading banner for a fixed pause, then loads the level
// scene of `SelectedMode` in the background and fills a bar while it loads.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/scene_manager.h"
#include "engine/ui/widgets.h"

namespace sp {

class LoadingScene : public Component {
 public:
  static constexpr double kBannerSeconds = 2.5;
  // The background load reports this progress once the scene's data is ready.
  static constexpr float kDataReadyProgress = 0.9f;

  std::string sceneToLoadOne;    // Shooting mode's level scene
  std::string sceneToLoadTwo;    // Zombies mode's
  std::string sceneToLoadThree;  // Bomb mode's
  std::shared_ptr<AsyncLoad> loadingOperation;
  Ref<Image> progressBar;

  void LoadScene();

 protected:
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  Sequence showBannerThenLoad();
};

}  // namespace sp
