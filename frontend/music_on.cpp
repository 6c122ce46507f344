/*
 * Carries the stored sound switch and volume to the audio sources gathered at start and to the
 * interface sounds. Each update reads the preferences afresh, so no change event is needed.
 */
#include "frontend/music_on.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {

float volumeSetting(float stored) {
  // NaN is tested first because its comparisons are all false, so std::clamp would hand it back
  // unchanged.
  return std::isnan(stored) ? 1.0f : std::clamp(stored, 0.0f, 1.0f);
}

void MusicOn::start() {
  audioSources.clear();
  for (AudioSource* source : engine().findObjectsOfType<AudioSource>()) audioSources.emplace_back(source);
}

void MusicOn::update() {
  if (prefs().getInt(keys::SoundState) == 1) {
    const float stored = prefs().getFloat(keys::Volume);
    volume = volumeSetting(stored);
    // NaN differs from its replacement 1 as well, so it is reported like a value out of range.
    if (volume != stored && !reportedVolume_) {
      reportedVolume_ = true;
      log().error("MusicOn: Volume " + std::to_string(stored) + " is outside 0 to 1; playing at " +
                  std::to_string(volume));
    }
    for (const auto& source : audioSources)
      if (source) {
        source->volume = volume;
        source->mute = false;
      }
    engine().audio().interfaceVolume = volume;
  }
  if (prefs().getInt(keys::SoundState) == 0) {
    for (const auto& source : audioSources)
      if (source) {
        source->volume = 0.0f;
        source->mute = true;
      }
    engine().audio().interfaceVolume = 0.0f;
  }
}

}  // namespace sp
