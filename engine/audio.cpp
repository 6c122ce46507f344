#include "engine/audio.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/object.h"

namespace sp {

Clip makeClip(std::string name, double lengthSeconds, float pitch) {
  return std::make_shared<const AudioClip>(AudioClip{std::move(name), lengthSeconds, pitch});
}

void Audio::setOutput(AudioOutput* output) {
  output_ = output;
  if (output_ && paused_) output_->setPaused(true);
}

void Audio::beginFrame(bool suspended) {
  if (suspended != paused_) {
    paused_ = suspended;
    if (output_) output_->setPaused(paused_);
  }
  if (paused_) heldTicks_ += time_.realStepTicks();
}

void Audio::play(AudioSource& source, const Clip& clip, float volumeScale, bool oneShot) {
  if (!clip) return;
  if (!oneShot) stop(source, false);
  const Ticks end = clock() + std::max<Ticks>(1, Time::toTicks(clip->lengthSeconds));
  Voice v{nextVoice_++, Ref<AudioSource>(&source), clip, volumeScale, end, source.loop && !oneShot, oneShot};
  history_.push_back(
      {time_.time(), source.object().path(), clip->name, source.effectiveVolume(volumeScale), source.mute});
  if (output_) output_->startVoice(v.id, *clip, source.effectiveVolume(volumeScale), v.loop);
  voices_.push_back(std::move(v));
}

void Audio::stop(const AudioSource& source, bool oneShotsToo) {
  auto gone = [&](const Voice& v) { return v.source.get() == &source && (oneShotsToo || !v.oneShot); };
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

void Audio::update() {
  const Ticks now = clock();
  auto finished = [&](const Voice& v) { return !v.source || (!v.loop && v.endReal <= now); };
  for (const Voice& v : voices_) {
    if (!output_) break;
    if (finished(v))
      output_->stopVoice(v.id);
    else
      output_->setVoiceVolume(v.id, v.source->effectiveVolume(v.scale));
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
  engine().audio().stop(*this, true);
}

}  // namespace sp
