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

// The master bus's limiter: looks 2 ms ahead, so the gain is already down when a peak
// arrives, and lets it back up over about 150 ms. Stereo-linked: the image stays put.
// The gain at each frame is the mean over the look-ahead of the lowest gain any frame
// in reach needs, so no frame ever leaves above the ceiling and no gain step is sudden.
class Limiter {
 public:
  static constexpr float kCeiling = 0.98f;

  explicit Limiter(int sampleRate);
  // In place, `frames` interleaved stereo frames; delays them by `latency()` frames.
  void process(float* io, std::size_t frames);
  float gain() const { return gain_; }
  std::size_t latency() const { return ahead_; }
  // Frames that left more than 0.1 dB quieter than they came in.
  std::uint64_t limitedFrames() const { return limited_; }

 private:
  std::size_t ahead_;
  double release_;
  std::vector<float> delay_;  // ahead_ stereo frames
  std::vector<double> box_;   // the last ahead_ held gains
  double boxSum_ = 0;
  double held_ = 1;
  // The lowest needed gain over the last ahead_ + 1 frames: a ring of (frame, gain)
  // kept rising from front to back.
  std::vector<std::pair<std::uint64_t, float>> window_;
  std::size_t front_ = 0, count_ = 0;
  std::size_t pos_ = 0;
  std::uint64_t frame_ = 0;
  float gain_ = 1;
  std::uint64_t limited_ = 0;
};

class Mixer : public AudioOutput {
 public:
  static constexpr std::size_t kMaxVoices = 48;
  static constexpr float kMasterGain = 0.7f;

  explicit Mixer(int sampleRate = kSampleRate) : rate_(sampleRate), limiter_(sampleRate) {}

  // Main thread.
  void startVoice(std::uint64_t voice, const AudioClip& clip, float volume, float pan, bool loop) override;
  void setVoiceVolume(std::uint64_t voice, float volume, float pan) override;
  void stopVoice(std::uint64_t voice) override;
  void setPaused(bool paused) override;
  void stopAll();
  std::size_t cachedClips() const { return cache_.size(); }

  // The audio thread: `frames` interleaved stereo frames.
  void mix(float* out, int frames);

  // Voices still sounding (fading ones included). Any thread.
  std::size_t voiceCount() const;
  int sampleRate() const { return rate_; }
  // The limiter's gain now and how many frames it has turned down. Any thread.
  float limiterGain() const;
  std::uint64_t limitedFrames() const;

 private:
  using Samples = std::shared_ptr<const std::vector<float>>;
  Samples samplesOf(const AudioClip& clip);

  struct Voice {
    std::uint64_t id;
    Samples samples;
    std::size_t position = 0;
    float target = 1;  // the volume the engine asks for
    float gain = 0;    // where the ramp towards it is now
    float pan = 0;     // -1 left .. 1 right, as the engine asks
    float panNow = 0;  // where it is: moves to `pan` over one buffer
    bool loop = false;
    bool stopping = false;
  };

  const int rate_;
  std::map<std::string, Samples> cache_;  // main thread only
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;  // guarded by mutex_
  bool paused_ = false;        // guarded by mutex_
  Limiter limiter_;            // guarded by mutex_
};

}  // namespace sp::host
