#include "app/host/mixer.h"

#include <algorithm>
#include <cmath>

namespace sp::host {

namespace {
// Volume changes and stops glide over ~5 ms instead of clicking.
float rampStep(int rate) {
  return 1.0f / (0.005f * static_cast<float>(rate));
}
float clampVolume(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 4.0f) : 0.0f;
}
}  // namespace

Mixer::Samples Mixer::samplesOf(const AudioClip& clip) {
  const std::string key = clip.name + "@" + std::to_string(std::llround(clip.lengthSeconds * rate_)) + "^" +
                          std::to_string(std::isfinite(clip.pitch) ? std::lround(clip.pitch * 1000) : 1000);
  auto it = cache_.find(key);
  if (it == cache_.end())
    it = cache_.emplace(key, std::make_shared<const std::vector<float>>(synthesize(clip, rate_))).first;
  return it->second;
}

void Mixer::startVoice(std::uint64_t voice, const AudioClip& clip, float volume, bool loop) {
  Samples samples = samplesOf(clip);
  const float v = clampVolume(volume);
  std::lock_guard lock(mutex_);
  if (voices_.size() >= kMaxVoices) {
    // The oldest one-off sound makes room; the music keeps playing.
    auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& x) { return !x.loop; });
    voices_.erase(oldest == voices_.end() ? voices_.begin() : oldest);
  }
  // Starts at full gain: a shot's attack is its first millisecond.
  voices_.push_back(Voice{voice, std::move(samples), 0, v, v, loop, false});
}

void Mixer::setVoiceVolume(std::uint64_t voice, float volume) {
  const float v = clampVolume(volume);
  std::lock_guard lock(mutex_);
  for (Voice& x : voices_)
    if (x.id == voice && !x.stopping) x.target = v;
}

void Mixer::stopVoice(std::uint64_t voice) {
  std::lock_guard lock(mutex_);
  for (Voice& x : voices_)
    if (x.id == voice) {
      x.stopping = true;
      x.target = 0;
    }
}

void Mixer::setPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

void Mixer::stopAll() {
  std::lock_guard lock(mutex_);
  for (Voice& x : voices_) {
    x.stopping = true;
    x.target = 0;
  }
}

std::size_t Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void Mixer::mix(float* out, int frames) {
  const auto n = static_cast<std::size_t>(std::max(0, frames));
  std::fill(out, out + 2 * n, 0.0f);
  const float step = rampStep(rate_);
  std::lock_guard lock(mutex_);
  if (paused_) return;  // silence; every voice goes on from where it is
  for (Voice& v : voices_) {
    const std::vector<float>& s = *v.samples;
    for (std::size_t i = 0; i < n; ++i) {
      if (v.position >= s.size()) {
        if (!v.loop) break;
        v.position = 0;
      }
      if (v.gain < v.target)
        v.gain = std::min(v.target, v.gain + step);
      else if (v.gain > v.target)
        v.gain = std::max(v.target, v.gain - step);
      if (v.stopping && v.gain <= 0) break;
      const float x = s[v.position++] * v.gain;
      out[2 * i] += x;
      out[2 * i + 1] += x;
    }
  }
  std::erase_if(voices_, [](const Voice& v) {
    return (v.stopping && v.gain <= 0) || (!v.loop && v.position >= v.samples->size());
  });
  for (std::size_t i = 0; i < 2 * n; ++i) out[i] = std::clamp(out[i] * kMasterGain, -1.0f, 1.0f);
}

}  // namespace sp::host
