#pragma once
// The level's feedback in a fight: the combat HUD's widgets and the impact effects.
#include "engine/scene.h"
#include "game/content_set.h"

namespace sp {

// Built over the level's HUD, whose health text it colours at low health.
void buildCombatFeedback(Scene& scene, const ContentSet& content);

}  // namespace sp
