#include "frontend/music_on.h"

#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/prefs/prefs.h"

namespace sp {

void MusicOn::start() {
  audioSources.clear();
  for (AudioSource* source : engine().findObjectsOfType<AudioSource>()) audioSources.emplace_back(source);
}

void MusicOn::update() {
  if (prefs().getInt(keys::SoundState) == 1) {
    volume = prefs().getFloat(keys::Volume);
    for (const auto& source : audioSources)
      if (source) {
        source->volume = volume;
        source->mute = false;
      }
  }
  if (prefs().getInt(keys::SoundState) == 0) {
    for (const auto& source : audioSources)
      if (source) {
        source->volume = 0.0f;
        source->mute = true;
      }
  }
}

}  // namespace sp
