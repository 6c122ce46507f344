/*
 * Turns the list of started voices into stereo buffers. The controlling calls just edit that list
 * under mutex_: they add a voice, set its target volume and pan, or mark it as stopping. mix()
 * does the rest: it ramps the gains, adds up the samples, drops finished voices, scales the sum
 * and runs it through the limiter in place. The limiter carries its state from buffer to buffer,
 * so frames must reach it in playing order.
 */
#include "app/host/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace sp::host {

namespace {
// Volume changes and stops glide over ~5 ms instead of clicking.
float rampStep(int rate) {
  // The step per frame for a change of 1.0: at 48000 Hz it is 1/240. A fade from 0.5 takes half as
  // long.
  return 1.0f / (0.005f * static_cast<float>(rate));
}
float clampVolume(float v) {
  // NaN would pass straight through std::clamp, so anything not finite becomes silence.
  return std::isfinite(v) ? std::clamp(v, 0.0f, 4.0f) : 0.0f;
}
float clampPan(float p) {
  return std::isfinite(p) ? std::clamp(p, -1.0f, 1.0f) : 0.0f;
}
// Equal power: as loud wherever it sits, with 1 on each side in the middle.
std::pair<float, float> panGains(float pan) {
  // The formula gives 1 here only up to rounding. At pan 1 it gives about 0 left and 1.414 right:
  // the squares add up to 2 everywhere.
  if (pan == 0) return {1.0f, 1.0f};
  const float a = (pan + 1) * std::numbers::pi_v<float> / 4;
  return {std::numbers::sqrt2_v<float> * std::cos(a), std::numbers::sqrt2_v<float> * std::sin(a)};
}
}  // namespace

// ahead_ is declared first, so the other members can be sized from it; at 48000 Hz it is 96
// frames. box_ starts full of ones, and boxSum_ must equal its total. window_ has one slot more
// than the frames it covers, because process() adds the new entry before it drops the expired one.
Limiter::Limiter(int sampleRate)
    : ahead_(static_cast<std::size_t>(std::max(1, sampleRate / 500))),
      release_(1 - std::exp(-1.0 / (0.15 * std::max(1, sampleRate)))),
      delay_(2 * ahead_, 0.0f),
      box_(ahead_, 1.0),
      boxSum_(static_cast<double>(ahead_)),
      window_(ahead_ + 2) {}

void Limiter::process(float* io, std::size_t frames) {
  const std::size_t cap = window_.size();
  const auto n = static_cast<double>(ahead_);
  for (std::size_t i = 0; i < frames; ++i, ++frame_) {
    float* x = io + 2 * i;
    const float peak = std::max(std::fabs(x[0]), std::fabs(x[1]));
    // A peak of 1.96 needs 0.98 / 1.96 = 0.5.
    const float need = peak > kCeiling ? kCeiling / peak : 1.0f;
    auto at = [&](std::size_t k) -> std::pair<std::uint64_t, float>& {
      const std::size_t j = front_ + k;
      return window_[j < cap ? j : j - cap];
    };
    while (count_ > 0 && at(count_ - 1).second >= need) --count_;
    // The entries just dropped were no lower than this one and would expire sooner, so they could
    // not be the minimum again.
    at(count_) = {frame_, need};
    ++count_;
    // Adding to the stored frame avoids an unsigned wrap in the first frames. The frame now
    // leaving the delay is exactly ahead_ old and must still count.
    while (window_[front_].first + ahead_ < frame_) {
      front_ = front_ + 1 < cap ? front_ + 1 : 0;
      --count_;
    }
    // Falls at once, but recovers by a fraction of the distance to 1. The mean below turns the
    // fall into a slope.
    held_ = std::min(static_cast<double>(window_[front_].second), held_ + release_ * (1 - held_));
    boxSum_ += held_ - box_[pos_];
    box_[pos_] = held_;
    gain_ = static_cast<float>(std::min(1.0, boxSum_ / n));
    const float l = delay_[2 * pos_] * gain_, r = delay_[2 * pos_ + 1] * gain_;
    if (gain_ < 0.9886f && (l != 0 || r != 0)) ++limited_;  // 0.1 dB
    delay_[2 * pos_] = x[0];
    delay_[2 * pos_ + 1] = x[1];
    // The sum of the held gains can round a hair above the ceiling; never more.
    x[0] = std::clamp(l, -kCeiling, kCeiling);
    x[1] = std::clamp(r, -kCeiling, kCeiling);
    pos_ = pos_ + 1 < ahead_ ? pos_ + 1 : 0;
  }
}

Mixer::Samples Mixer::samplesOf(const AudioClip& clip) {
  // Length counts in frames and pitch in thousandths: 1.5 s at 48000 Hz gives 72000, and pitches
  // 1.0001 and 1.0002 share an entry.
  const std::string key = clip.name + "@" + std::to_string(std::llround(clip.lengthSeconds * rate_)) + "^" +
                          std::to_string(std::isfinite(clip.pitch) ? std::lround(clip.pitch * 1000) : 1000);
  auto it = cache_.find(key);
  if (it == cache_.end())
    it = cache_.emplace(key, std::make_shared<const std::vector<float>>(synthesize(clip, rate_))).first;
  return it->second;
}

void Mixer::startVoice(std::uint64_t voice, const AudioClip& clip, float volume, float pan, bool loop) {
  Samples samples = samplesOf(clip);
  const float v = clampVolume(volume), p = clampPan(pan);
  std::lock_guard lock(mutex_);
  if (voices_.size() >= kMaxVoices) {
    // The quietest one-off sound (the oldest of those) makes room: a far enemy's step
    // before a shot nearby; the music keeps playing.
    auto quietest = voices_.end();
    for (auto it = voices_.begin(); it != voices_.end(); ++it)
      if (!it->loop && (quietest == voices_.end() || it->target < quietest->target)) quietest = it;
    // If every voice loops, the oldest goes: erasing keeps the order, so it is at the front.
    voices_.erase(quietest == voices_.end() ? voices_.begin() : quietest);
  }
  // Starts at full gain: a shot's attack is its first millisecond.
  voices_.push_back(Voice{voice, std::move(samples), 0, v, v, p, p, loop, false});
}

void Mixer::setVoiceVolume(std::uint64_t voice, float volume, float pan) {
  const float v = clampVolume(volume), p = clampPan(pan);
  std::lock_guard lock(mutex_);
  for (Voice& x : voices_)
    if (x.id == voice && !x.stopping) {
      // A stopping voice is passed over, since a new target would lift it out of its fade.
      x.target = v;
      x.pan = p;
    }
}

void Mixer::stopVoice(std::uint64_t voice) {
  std::lock_guard lock(mutex_);
  for (Voice& x : voices_)
    if (x.id == voice) {
      // This flag lets mix() remove the voice once it is silent; a volume of 0 alone keeps it
      // running unheard.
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

float Mixer::limiterGain() const {
  std::lock_guard lock(mutex_);
  return limiter_.gain();
}

std::uint64_t Mixer::limitedFrames() const {
  std::lock_guard lock(mutex_);
  return limiter_.limitedFrames();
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
  const float perFrame = n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
  for (Voice& v : voices_) {
    const std::vector<float>& s = *v.samples;
    // A move across the field glides over the buffer.
    const auto [l0, r0] = panGains(v.panNow);
    const auto [l1, r1] = panGains(v.pan);
    // The glide ends one step short of the new pan, and the next buffer starts on it.
    v.panNow = v.pan;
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
      const float x = s[v.position++] * v.gain, k = static_cast<float>(i) * perFrame;
      out[2 * i] += x * (l0 + (l1 - l0) * k);
      out[2 * i + 1] += x * (r0 + (r1 - r0) * k);
    }
  }
  // cache_ holds its own reference, so removing a voice does not free samples on the audio thread.
  std::erase_if(voices_, [](const Voice& v) {
    return (v.stopping && v.gain <= 0) || (!v.loop && v.position >= v.samples->size());
  });
  // Two centred samples of 1.0 add up to 2, become 1.4 here and need a limiter gain of 0.7.
  for (std::size_t i = 0; i < 2 * n; ++i) out[i] *= kMasterGain;
  // Runs without voices too, so that the frames still in its delay come out.
  limiter_.process(out, n);
}

}  // namespace sp::host
