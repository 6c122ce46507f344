#pragma once
// Cameras. The main camera is the first enabled camera on an active object tagged
// "MainCamera"; the view drawn is the enabled camera with the highest depth.
#include "engine/component.h"
#include "engine/math.h"

namespace sp {

inline constexpr const char* kMainCameraTag = "MainCamera";

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.05f;
  float farClip = 500.0f;
  int depth = 0;
  Color background = Color::rgba8(110, 150, 190);  // what the view is cleared to

  Vec3 position() const;
  Vec3 forward() const;

  static Camera* main(Engine& engine);
  static Camera* viewing(Engine& engine);
};

}  // namespace sp
