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
#include "engine/math.h"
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

// Who hears the world: the main camera's place and its right.
struct Listener {
  Vec3 position{0, 0, 0};
  Vec3 right{1, 0, 0};
};

// How a voice reaches the ears: `gain` times its volume, `pan` from -1 (left) to 1 (right).
struct Placement {
  float gain = 1;
  float pan = 0;
};

// A sound at `at`: full within `minDistance`, then falling as minDistance / distance,
// faded out over the last quarter before `maxDistance` and silent beyond; panned by
// where it lies across the listener's right (never quite to one ear alone).
Placement placementOf(Vec3 at, const Listener& listener, float minDistance, float maxDistance);

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void startVoice(std::uint64_t voice, const AudioClip& clip, float volume, float pan, bool loop) = 0;
  virtual void setVoiceVolume(std::uint64_t voice, float volume, float pan) = 0;
  virtual void stopVoice(std::uint64_t voice) = 0;
  // Every voice holds where it is while paused (the game is suspended).
  virtual void setPaused(bool paused) = 0;
};

struct PlayRecord {
  double gameTime;
  std::string source;  // path of the sound player's object
  std::string clip;
  float volume;  // distance included
  bool muted;
  float pan;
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
    bool detached = false;  // an interface sound: no player, plays to its end
  };

  explicit Audio(Time& time) : time_(time) {}
  void setOutput(AudioOutput* output);

  void play(AudioSource& source, const Clip& clip, float volumeScale, bool oneShot);
  void stop(const AudioSource& source, bool oneShotsToo);
  // A sound of the interface (a button's click): centred, at `interfaceVolume`, from no player.
  void playInterface(const Clip& clip);
  Clip click;                 // what every press of a button or toggle plays
  float interfaceVolume = 1;  // the game's sound setting (0 while sound is off)
  const Listener& listener() const { return listener_; }
  bool isPlaying(const AudioSource& source) const;
  const std::vector<Voice>& voices() const { return voices_; }
  const std::deque<PlayRecord>& history() const { return history_; }
  std::size_t playCount(const std::string& clipName) const;
  void clearHistory() { history_.clear(); }

  // Real time, but for the frames of a suspended game: voices hold through those.
  Ticks clock() const { return time_.realTicks() - heldTicks_; }

  // Engine only, at the start of a frame: whether the game is suspended in it.
  void beginFrame(bool suspended);
  // Engine only, at the end of a frame: drop finished voices, pass volumes and places on.
  void update(const Listener& listener);

 private:
  Time& time_;
  Ticks heldTicks_ = 0;
  bool paused_ = false;
  AudioOutput* output_ = nullptr;
  Listener listener_;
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
  // Placed in the world (shots, steps, blasts): panned and quieter with distance from the
  // listener. Off, it plays centred at its volume (the interface, the music, the player's own).
  bool spatial = false;
  float minDistance = 2.0f;
  float maxDistance = 60.0f;

  void play();                                                      // `clip`, replacing what play() started before
  void playOneShot(const Clip& oneShot, float volumeScale = 1.0f);  // overlapping plays
  void stop();
  bool isPlaying() const;
  float effectiveVolume(float scale) const { return mute ? 0.0f : volume * scale; }
  Placement placement(const Listener& listener) const;

 protected:
  void awake() override;
  void onDisable() override;
};

}  // namespace sp
