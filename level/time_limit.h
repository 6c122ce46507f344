#pragma once
// The level countdown: one tick a second of game time, with a sound; at zero it reports
// "Time Out!" unless the level is already won or lost. The final bomb defusal freezes it
// by stopping its sequences.
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "engine/ui/widgets.h"

namespace sp {

class TimeLimit : public Component {
 public:
  std::string timeOutMessage = "Time Out!";  // the loss screen's line when the time is up
  // The countdown of `engine`'s scene, once it has started; nullptr without one.
  static TimeLimit* instance(Engine& engine);
  Ref<Object> timer;  // the display, activated when the countdown starts
  float totalTime = 0;
  Ref<Text> TimerText;       // found in `timer` at start
  Ref<AudioSource> aSource;  // the sound player on this object, taken at start
  Clip ticklingSound;

 protected:
  void start() override;

 private:
  Sequence Timer();
  void show(float seconds);
};

}  // namespace sp
