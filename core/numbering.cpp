/*
 * Maps a mode to the key of its saved progress and reads that progress so that callers never see a
 * negative level.
 */
#include "core/numbering.h"

#include <string>

#include "core/saved_state.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {

std::string_view progressKey(int mode) {
  switch (mode) {
    case kModeShooting: return keys::SavedLevel;
    case kModeZombies: return keys::ZombiesSavedLevel;
    case kModeBomb: return keys::BombSavedLevel;
    default: return {};
  }
}

std::int32_t readProgress(Prefs& store, Log& log, std::string_view reader, std::string_view key) {
  const std::int32_t stored = store.getInt(key);
  if (stored >= 0) return stored;
  // The bad value is not written back here, so each read of it logs again.
  log.error(std::string(reader) + ": " + std::string(key) + " " + std::to_string(stored) +
            " is below 0; the mode is played afresh, level 0 reached");
  return 0;
}

}  // namespace sp
