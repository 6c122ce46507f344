#pragma once
// The renderer's demo scene: a floor, walls and patches of ground in each material,
// boxes, a barrel, a sphere, a capsule enemy, a camera, and a canvas with a panel, a
// title, three buttons, a toggle, a slider and a health bar, plus a HUD that shows the
// other widgets (a ModelView of a model kept inactive among them). The busy form adds 150 boxes, 20 capsules
// and more UI, for measuring.
#include <string>
#include <vector>

#include "engine/scene_manager.h"

namespace sp {

class Scene;

struct DemoOptions {
  bool busy = false;
};

void buildDemoScene(Scene& scene, DemoOptions options);
std::vector<SceneEntry> demoBuildList(DemoOptions options);

// Paths of the three menu buttons, for tests that look for them in a picture.
inline const std::vector<std::string> kDemoButtonPaths = {"Canvas/Panel/PlayButton", "Canvas/Panel/ShopButton",
                                                          "Canvas/Panel/QuitButton"};

}  // namespace sp
