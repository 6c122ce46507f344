#include "engine/math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sp {

Quat yawPitch(float yawDegrees, float pitchDegrees) {
  const Quat yaw = glm::angleAxis(glm::radians(yawDegrees), Vec3{0, 1, 0});
  const Quat pitch = glm::angleAxis(glm::radians(pitchDegrees), Vec3{1, 0, 0});
  return yaw * pitch;
}

bool approximately(float a, float b) {
  // Relative tolerance with a floor of a few float epsilons near zero.
  const float eps = std::numeric_limits<float>::epsilon();
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), eps * 8.0f);
}

}  // namespace sp
