#pragma once
// The engine's sound output in the hosts: voices started, changed and stopped by the
// engine on the main thread, mixed on the audio device's thread. The two share only
// the voice list, under one mutex; clips are synthesised (and cached) on the main
// thread, outside the lock, so the audio thread never waits for one.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/host/synth.h"
#include "engine/audio.h"

namespace sp::host {

class Mixer : public AudioOutput {
 public:
  static constexpr std::size_t kMaxVoices = 48;
  static constexpr float kMasterGain = 0.7f;

  explicit Mixer(int sampleRate = kSampleRate) : rate_(sampleRate) {}

  // Main thread.
  void startVoice(std::uint64_t voice, const AudioClip& clip, float volume, bool loop) override;
  void setVoiceVolume(std::uint64_t voice, float volume) override;
  void stopVoice(std::uint64_t voice) override;
  void setPaused(bool paused) override;
  void stopAll();
  std::size_t cachedClips() const { return cache_.size(); }

  // The audio thread: `frames` interleaved stereo frames.
  void mix(float* out, int frames);

  // Voices still sounding (fading ones included). Any thread.
  std::size_t voiceCount() const;
  int sampleRate() const { return rate_; }

 private:
  using Samples = std::shared_ptr<const std::vector<float>>;
  Samples samplesOf(const AudioClip& clip);

  struct Voice {
    std::uint64_t id;
    Samples samples;
    std::size_t position = 0;
    float target = 1;  // the volume the engine asks for
    float gain = 0;    // where the ramp towards it is now
    bool loop = false;
    bool stopping = false;
  };

  const int rate_;
  std::map<std::string, Samples> cache_;  // main thread only
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;  // guarded by mutex_
  bool paused_ = false;        // guarded by mutex_
};

}  // namespace sp::host
