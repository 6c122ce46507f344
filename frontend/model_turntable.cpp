#include "frontend/model_turntable.h"

#include <cmath>

#include "engine/object.h"
#include "engine/time.h"
#include "engine/ui/widgets.h"

namespace sp {

void ModelTurntable::update() {
  auto* view = object().get<ModelView>();
  if (!view) return;
  // Kept within one turn, so that a long stay never loses precision.
  const double yaw = view->yawDegrees + degreesPerSecond * time().deltaTime();
  view->yawDegrees = static_cast<float>(std::fmod(yaw, 360.0));
}

}  // namespace sp
