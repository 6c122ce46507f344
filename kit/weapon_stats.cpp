/*
 * Hands out a grenade made of GrenadeStats' own member defaults.
 */
#include "kit/weapon_stats.h"

namespace sp::kit {

GrenadeStats defaultGrenade() {
  return {};
}

}  // namespace sp::kit
