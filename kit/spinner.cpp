#include "kit/spinner.h"

#include <cmath>

#include "engine/engine.h"

namespace sp::kit {

void Spinner::update() {
  // Whole turns are dropped in double precision, so the angle stays exact over a long game.
  const double turns = time().time() * static_cast<double>(degreesPerSecond) / 360.0;
  const auto angle = static_cast<float>((turns - std::floor(turns)) * 360.0);
  transform().localRotation =
      glm::angleAxis(glm::radians(angle), glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3{0, 1, 0});
}

}  // namespace sp::kit
