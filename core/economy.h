#pragma once
// The game's economy: what a kill and a win pay. Coins, grenades and days are running
// totals in 32-bit store values that nothing validates, so every sum of them is the
// engine's saturating one.
#include "engine/saturating.h"

namespace sp {

inline constexpr int kCoinsPerKill = 50;
inline constexpr int kCoinsPerWin = 200;

}  // namespace sp
