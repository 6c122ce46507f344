#pragma once
// What a host's pointer and back key do depends on whether the player is playing:
// a level's player alive with no pause, win or loss screen over the level.
namespace sp {
class Engine;
}

namespace sp::host {

bool inPlay(Engine& engine);

// The back key (and the pause key P) in a level: presses the pause button while
// playing, closes the pause menu while it is open. False when it did neither (not in a level, or a win or loss
// screen is up).
bool levelBackKey(Engine& engine);

}  // namespace sp::host
