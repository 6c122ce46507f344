// "Loading": the loader that opens the chosen mode's level scene behind a bar.
#include "core/numbering.h"
#include "engine/camera.h"
#include "frontend/loading_scene.h"
#include "frontend/music_on.h"
#include "game/game.h"
#include "game/scenes/scene_builders.h"
#include "game/ui_builder.h"

namespace sp {

// The widgets come first and the loader last, because the loader is handed a Ref to the finished
// bar. Widgets are placed about the middle of the 1280-wide reference screen: the bar starts at
// 340 and is 600 wide, so its centre is 640.
void buildLoading(Scene& scene, const ContentSet& content) {
  Object& cameraObject = scene.createObject("Main Camera");
  cameraObject.setTag(kMainCameraTag);
  cameraObject.add<Camera>();
  Object& canvas = ui::canvas(scene, "LoadingCanvas", 0);
  ui::fill(ui::panel(canvas, "Backdrop", {0, 0, 1280, 720}, Color::rgba8(12, 14, 20), "loading_backdrop"));
  ui::pin(ui::text(canvas, "Title", {240, 250, 800, 80}, content.text("loading.title"), 56, ui::kAccent),
          anchors::kCentre);
  ui::pin(ui::text(canvas, "Tip", {190, 360, 900, 60}, content.text("loading.tip"), 26, ui::kDim), anchors::kCentre);
  ui::pin(ui::panel(canvas, "BarBack", {340, 460, 600, 24}, ui::kPanelLight), anchors::kCentre);
  Image& bar = ui::pin(ui::image(canvas, "progressBar", {340, 460, 600, 24}, ui::kAccent), anchors::kCentre);
  bar.fill = FillMethod::Horizontal;
  // Starts empty; BarBack has the same rectangle, so it marks the full length.
  bar.fillAmount = 0;
  auto& loader = scene.createObject("LoadingScene").add<LoadingScene>();
  // One destination per mode, taken from the mode constants so that the scene names stay defined
  // in one place.
  loader.sceneToLoadOne = levelSceneOf(kModeShooting);
  loader.sceneToLoadTwo = levelSceneOf(kModeZombies);
  loader.sceneToLoadThree = levelSceneOf(kModeBomb);
  loader.progressBar = Ref<Image>(bar);
  scene.createObject("MusicOn").add<MusicOn>();
}

}  // namespace sp
