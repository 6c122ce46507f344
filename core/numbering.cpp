#include "core/numbering.h"

#include "core/saved_state.h"

namespace sp {

std::string_view progressKey(int mode) {
  switch (mode) {
    case kModeShooting: return keys::SavedLevel;
    case kModeZombies: return keys::ZombiesSavedLevel;
    case kModeBomb: return keys::BombSavedLevel;
    default: return {};
  }
}

}  // namespace sp
