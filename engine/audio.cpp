/*
 * Keeps the list of sounding voices and mirrors changes to an output when one is set; without one
 * the bookkeeping runs the same. A play places the sound against the listener of the last update,
 * records it and adds a voice with an end time. The update at a frame's end then stores the new
 * listener, drops voices that are done and places the rest again. End times are on a sound clock
 * that stands still while the game is suspended.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/object.h"

namespace sp {

Clip makeClip(std::string name, double lengthSeconds, float pitch) {
  return std::make_shared<const AudioClip>(AudioClip{std::move(name), lengthSeconds, pitch});
}

Placement placementOf(Vec3 at, const Listener& listener, float minDistance, float maxDistance) {
  const Vec3 to = at - listener.position;
  const float d = glm::length(to);
  // A place or range that is not finite gives the default placement, full and centred.
  if (!std::isfinite(d) || !std::isfinite(minDistance) || !std::isfinite(maxDistance)) return {};
  const float nearD = std::max(minDistance, 0.01f), farD = std::max(maxDistance, nearD);
  if (d >= farD) return {0, 0};
  // With distances 2 and 60 the fade starts at 45.5; at 50 it is 10 / 14.5 = 0.69, for a gain of 2
  // / 50 * 0.69 = 0.028. The tiny term keeps the divisor above zero when both distances are equal.
  const float fade = std::clamp((farD - d) / (0.25f * (farD - nearD) + 1e-6f), 0.0f, 1.0f);
  const float gain = std::min(1.0f, nearD / std::max(d, nearD)) * fade;
  // Across the listener's right, with the sound close by drawn towards the middle (a
  // shot at one's feet is heard with both ears). 0.8: the far ear always hears some.
  const float across = d > 1e-4f ? glm::dot(to, listener.right) / std::max(d, 1.0f) : 0.0f;
  const float pan = std::isfinite(across) ? 0.8f * std::clamp(across, -1.0f, 1.0f) : 0.0f;
  return {gain, pan};
}

Placement AudioSource::placement(const Listener& listener) const {
  if (!spatial) return {};
  return placementOf(transform().position(), listener, minDistance, maxDistance);
}

void Audio::setOutput(AudioOutput* output) {
  output_ = output;
  // beginFrame() speaks only when the state changes, so an output set during a pause has to be
  // told here.
  if (output_ && paused_) output_->setPaused(true);
}

void Audio::beginFrame(bool suspended) {
  if (suspended != paused_) {
    paused_ = suspended;
    if (output_) output_->setPaused(paused_);
  }
  // The time's own beginFrame() must have run already, as this adds the current frame's real step.
  if (paused_) heldTicks_ += time_.realStepTicks();
}

void Audio::play(AudioSource& source, const Clip& clip, float volumeScale, bool oneShot) {
  if (!clip) return;
  if (!oneShot) stop(source, false);
  // At least one tick, so a clip of zero length still counts as playing until the clock moves.
  const Ticks end = clock() + std::max<Ticks>(1, Time::toTicks(clip->lengthSeconds));
  Voice v{nextVoice_++, Ref<AudioSource>(&source), clip, volumeScale, end, source.loop && !oneShot, oneShot};
  const Placement at = source.placement(listener_);
  const float volume = source.effectiveVolume(volumeScale) * at.gain;
  history_.push_back({time_.time(), source.object().path(), clip->name, volume, source.mute, at.pan});
  if (output_) output_->startVoice(v.id, *clip, volume, at.pan, v.loop);
  voices_.push_back(std::move(v));
}

void Audio::playInterface(const Clip& clip) {
  if (!clip) return;
  const float volume = std::isfinite(interfaceVolume) ? std::clamp(interfaceVolume, 0.0f, 1.0f) : 0.0f;
  const Ticks end = clock() + std::max<Ticks>(1, Time::toTicks(clip->lengthSeconds));
  // Detached, because update() takes an ordinary voice without a player as finished and would drop
  // this one at once.
  Voice v{nextVoice_++, {}, clip, 1.0f, end, false, true, true};
  history_.push_back({time_.time(), "", clip->name, volume, volume <= 0, 0});
  if (output_) output_->startVoice(v.id, *clip, volume, 0, false);
  voices_.push_back(std::move(v));
}

void Audio::stop(const AudioSource& source, bool oneShotsToo) {
  auto gone = [&](const Voice& v) { return !v.detached && v.source.get() == &source && (oneShotsToo || !v.oneShot); };
  if (output_)
    for (const Voice& v : voices_)
      if (gone(v)) output_->stopVoice(v.id);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), gone), voices_.end());
}

bool Audio::isPlaying(const AudioSource& source) const {
  const Ticks now = clock();
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.source.get() == &source && (v.loop || v.endReal > now); });
}

std::size_t Audio::playCount(const std::string& clipName) const {
  return static_cast<std::size_t>(
      std::count_if(history_.begin(), history_.end(), [&](const PlayRecord& r) { return r.clip == clipName; }));
}

void Audio::update(const Listener& listener) {
  listener_ = listener;
  const Ticks now = clock();
  // Tested before a voice's player is used below, so a player that is gone is never followed. Both
  // passes share one `now` and so agree on which voices go.
  auto finished = [&](const Voice& v) { return (!v.detached && !v.source) || (!v.loop && v.endReal <= now); };
  for (const Voice& v : voices_) {
    if (!output_) break;
    if (finished(v)) {
      output_->stopVoice(v.id);
    } else if (!v.detached) {
      const Placement at = v.source->placement(listener_);
      output_->setVoiceVolume(v.id, v.source->effectiveVolume(v.scale) * at.gain, at.pan);
    }
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), finished), voices_.end());
}

void AudioSource::play() {
  engine().audio().play(*this, clip, 1.0f, false);
}
void AudioSource::playOneShot(const Clip& oneShot, float volumeScale) {
  engine().audio().play(*this, oneShot, volumeScale, true);
}
void AudioSource::stop() {
  engine().audio().stop(*this, true);
}
bool AudioSource::isPlaying() const {
  return engine().audio().isPlaying(*this);
}

void AudioSource::awake() {
  if (playOnAwake && clip) play();
}
void AudioSource::onDisable() {
  // Without this a looping voice would go on after its player is disabled.
  engine().audio().stop(*this, true);
}

}  // namespace sp
