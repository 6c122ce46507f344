#pragma once
// The game's sound clips, by name. The headless game only needs their names and
// lengths; the desktop game synthesises each one from its name (app/ synth).
#include "engine/audio.h"

namespace sp::sounds {

Clip menuMusic();
Clip typing();  // one typed character
Clip tick();    // the countdown
Clip levelStart();
Clip win();
Clip loss();
Clip pickup();
Clip headshot();
Clip heartbeat();   // low health, once a beat
Clip hitConfirm();  // a hit marker's tick
Clip click();       // a press of a button or toggle

}  // namespace sp::sounds
