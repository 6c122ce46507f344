/*
 * Defines one function per sound through a macro; each makes its clip on the first call and
 * returns that clip on later ones.
 */
#include "game/sounds.h"

namespace sp::sounds {

// One shared clip per sound for the life of the program.
#define SP_CLIP(fn, name, seconds)                    \
  Clip fn() {                                         \
    static const Clip clip = makeClip(name, seconds); \
    return clip;                                      \
  }

// The quoted name, not the function's, goes to makeClip: hitConfirm asks for "marker_tick".
SP_CLIP(menuMusic, "menu_music", 16.0)
SP_CLIP(typing, "typing", 0.05)
SP_CLIP(tick, "tick", 0.15)
SP_CLIP(levelStart, "level_start", 1.5)
SP_CLIP(win, "win", 2.5)
SP_CLIP(loss, "loss", 2.5)
SP_CLIP(pickup, "pickup", 0.4)
SP_CLIP(headshot, "headshot", 0.5)
SP_CLIP(heartbeat, "heartbeat", 0.45)
SP_CLIP(hitConfirm, "marker_tick", 0.06)
SP_CLIP(click, "button_click", 0.05)

#undef SP_CLIP

}  // namespace sp::sounds
