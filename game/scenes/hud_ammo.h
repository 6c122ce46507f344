#pragma once
// The level HUD's ammunition panel (game/scenes/hud_ammo.cpp).
#include "engine/object.h"
#include "game/content_set.h"

namespace sp {

void buildAmmoHud(Object& hud, const ContentSet& content);

}  // namespace sp
