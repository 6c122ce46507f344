#pragma once
// Makes the sound players of its scene follow the sound settings, every frame, so a
// change in the settings or the pause menu is heard at once.
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"

namespace sp {

// The stored volume as the sound players take it: 0 to 1, the settings slider's range.
// A damaged store may hold anything; a value that is no number plays at full volume,
// the first-run default.
float volumeSetting(float stored);

class MusicOn : public Component {
 public:
  std::vector<Ref<AudioSource>> audioSources;  // collected once, at start
  float volume = 0.0f;                         // the volume last applied

 protected:
  void start() override;
  void update() override;

 private:
  bool reportedVolume_ = false;  // a damaged volume is logged once, not every frame
};

}  // namespace sp
