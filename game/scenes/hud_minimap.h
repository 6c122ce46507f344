#pragma once
// The level HUD's guidance: the minimap in the top-right corner and, in Bomb mode, the
// distance to the nearest bomb and the typed hint of how to defuse; and the beacon that
// stands over a bomb once it is revealed.
#include "engine/object.h"
#include "game/content_set.h"

namespace sp {

void buildMinimapHud(Object& hud, Object& geometry, const ContentSet& content, int mode);
void addBombBeacon(Object& bomb);

}  // namespace sp
