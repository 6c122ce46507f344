#pragma once
// Sound: clips, sound players (AudioSource) and the mixer that knows what is playing.
// The headless mixer keeps the voices and a history of every play; a real output
// (the desktop game's) is told about voices as they start, change and stop.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/time.h"

namespace sp {

struct AudioClip {
  std::string name;
  double lengthSeconds = 0.5;
  float pitch = 1;  // a voice of the clip's kind set higher or lower (each weapon's shot)
};
using Clip = std::shared_ptr<const AudioClip>;
Clip makeClip(std::string name, double lengthSeconds, float pitch = 1);

class AudioSource;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void startVoice(std::uint64_t voice, const AudioClip& clip, float volume, bool loop) = 0;
  virtual void setVoiceVolume(std::uint64_t voice, float volume) = 0;
  virtual void stopVoice(std::uint64_t voice) = 0;
  // Every voice holds where it is while paused (the game is suspended).
  virtual void setPaused(bool paused) = 0;
};

struct PlayRecord {
  double gameTime;
  std::string source;  // path of the sound player's object
  std::string clip;
  float volume;
  bool muted;
};

class Audio {
 public:
  struct Voice {
    std::uint64_t id;
    Ref<AudioSource> source;
    Clip clip;
    float scale;
    Ticks endReal;  // on the sound clock: a paused game does not stop them
    bool loop;
    bool oneShot;
  };

  explicit Audio(Time& time) : time_(time) {}
  void setOutput(AudioOutput* output);

  void play(AudioSource& source, const Clip& clip, float volumeScale, bool oneShot);
  void stop(const AudioSource& source, bool oneShotsToo);
  bool isPlaying(const AudioSource& source) const;
  const std::vector<Voice>& voices() const { return voices_; }
  const std::deque<PlayRecord>& history() const { return history_; }
  std::size_t playCount(const std::string& clipName) const;
  void clearHistory() { history_.clear(); }

  // Real time, but for the frames of a suspended game: voices hold through those.
  Ticks clock() const { return time_.realTicks() - heldTicks_; }

  // Engine only, at the start of a frame: whether the game is suspended in it.
  void beginFrame(bool suspended);
  // Engine only, at the end of a frame: drop finished voices, pass volumes on.
  void update();

 private:
  Time& time_;
  Ticks heldTicks_ = 0;
  bool paused_ = false;
  AudioOutput* output_ = nullptr;
  std::vector<Voice> voices_;
  // A deque: a busy scene plays sounds every frame, and a vector would now and then move
  // the whole history in one of them.
  std::deque<PlayRecord> history_;
  std::uint64_t nextVoice_ = 1;
};

class AudioSource : public Component {
 public:
  Clip clip;
  float volume = 1.0f;
  bool mute = false;
  bool loop = false;
  bool playOnAwake = false;

  void play();                                                      // `clip`, replacing what play() started before
  void playOneShot(const Clip& oneShot, float volumeScale = 1.0f);  // overlapping plays
  void stop();
  bool isPlaying() const;
  float effectiveVolume(float scale) const { return mute ? 0.0f : volume * scale; }

 protected:
  void awake() override;
  void onDisable() override;
};

}  // namespace sp
