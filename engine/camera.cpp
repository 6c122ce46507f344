/*
 * Finds cameras by walking the active scene and then the persistent one, and reads position and
 * direction from the camera's transform.
 */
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
  engine.forEachLoadedComponentOfKind<Camera>([&](Camera& cam) {
    if (!found && cam.isActiveAndEnabled() && cam.object().compareTag(kMainCameraTag)) found = &cam;
  });
  return found;
}

Camera* Camera::viewing(Engine& engine) {
  Camera* best = nullptr;
  engine.forEachLoadedComponentOfKind<Camera>([&](Camera& cam) {
    // Strictly greater, so on equal depths the first camera met stays.
    if (cam.isActiveAndEnabled() && (!best || cam.depth > best->depth)) best = &cam;
  });
  return best;
}

}  // namespace sp
