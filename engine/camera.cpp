#include "engine/camera.h"

#include "engine/engine.h"

namespace sp {

Vec3 Camera::position() const {
  return transform().position();
}
Vec3 Camera::forward() const {
  return transform().forward();
}

Camera* Camera::main(Engine& engine) {
  Camera* found = nullptr;
  engine.forEachLoadedComponent([&](Component& c) {
    if (found || !c.isActiveAndEnabled() || !c.object().compareTag(kMainCameraTag)) return;
    if (auto* cam = dynamic_cast<Camera*>(&c)) found = cam;
  });
  return found;
}

Camera* Camera::viewing(Engine& engine) {
  Camera* best = nullptr;
  engine.forEachLoadedComponent([&](Component& c) {
    if (!c.isActiveAndEnabled()) return;
    if (auto* cam = dynamic_cast<Camera*>(&c))
      if (!best || cam->depth > best->depth) best = cam;
  });
  return best;
}

}  // namespace sp
