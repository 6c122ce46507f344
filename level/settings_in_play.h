#pragma once
// Applies the player's settings in a level every frame, so a change shows at once:
// look sensitivity and invert-Y on the player, the field of view on its camera, and the
// size and opacity of the touch controls.
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/rect.h"

namespace sp::kit {
class Player;
}

namespace sp {

class SettingsInPlay : public Component {
 public:
  // The drawn touch controls; each grows or shrinks about the screen corner it is
  // anchored to, so the thumbs' margins scale with it and the layout keeps its shape.
  std::vector<Ref<Object>> touchControls;

  // A rectangle scaled about the corner its anchors hold it to (unchanged when it
  // stretches).
  static Rect scaledAboutAnchor(const Rect& rect, const Anchors& anchors, float scale);

 protected:
  void update() override;

 private:
  struct Base {
    Ref<RectTransform> rect;
    Rect laidOut;
  };
  void findPlayer();
  void takeTouchControls();

  bool touchTaken_ = false;
  std::vector<Base> bases_;
  Ref<kit::Player> player_;
  Ref<Camera> camera_;
  float baseSensitivity_ = 1;
};

}  // namespace sp
