#pragma once
// The game's sounds, made from their clip names: no recorded audio ships with the
// game. Each clip is as long as its AudioClip says, mono, at the mixer's rate.
#include <string_view>
#include <vector>

#include "engine/audio.h"

namespace sp::host {

enum class SoundKind {
  Shot,
  Headshot,
  Hit,
  Death,
  Explosion,
  Strike,
  Reload,
  Throw,
  Tick,
  Typing,
  Win,
  Loss,
  LevelStart,
  Pickup,
  Music,
  Heartbeat,
  Alert,
  Click,
  Footstep,
  Blip
};

// Which recipe a clip name gets; unknown names get a blip.
SoundKind soundKindOf(std::string_view clipName);
const char* toString(SoundKind kind);

inline constexpr int kSampleRate = 48000;

// round(lengthSeconds x rate) samples (at least one, at most a minute), peaks within
// -1..1; the same name and length always give the same samples. Music ends where it
// began, so it loops without a click.
std::vector<float> synthesize(const AudioClip& clip, int sampleRate = kSampleRate);

}  // namespace sp::host
