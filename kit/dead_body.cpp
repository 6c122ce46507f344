/*
 * Starts a body's removal countdown at most once, telling the level before it schedules the
 * destruction.
 */
#include "kit/dead_body.h"

#include "engine/engine.h"
#include "kit/level_events.h"

namespace sp::kit {

void DeadBody::beginRemoval() {
  if (stays || counting_) return;
  counting_ = true;
  if (LevelEvents* events = levelEvents(engine())) events->onBodyRemovalStarted();
  object().destroy(removeAfter);
}

}  // namespace sp::kit
