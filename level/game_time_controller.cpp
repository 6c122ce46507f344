/*
 * Writes currentTimeScale to the clock every update, making that field the setting that lasts.
 */
#include "level/game_time_controller.h"

#include "engine/time.h"

namespace sp {

void GameTimeController::update() {
  time().setTimeScale(currentTimeScale);
}

}  // namespace sp
