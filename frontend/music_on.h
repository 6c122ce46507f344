#pragma once
// Makes the sound players of its scene follow the sound settings, every frame, so a
// change in the settings or the pause menu is heard at once.
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"

namespace sp {

class MusicOn : public Component {
 public:
  std::vector<Ref<AudioSource>> audioSources;  // collected once, at start
  float volume = 0.0f;                         // the volume last applied

 protected:
  void start() override;
  void update() override;
};

}  // namespace sp
