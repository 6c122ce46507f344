#include "level/cam_shake.h"

#include "engine/transform.h"

namespace sp {

namespace {
// Seven placements in one frame: only the last is seen, and an odd count makes each
// cycle end on the side opposite to the previous one.
constexpr int kPlacementsPerCycle = 7;
constexpr double kCycleSeconds = 3.0;
}  // namespace

void CamShake::start() {
  currentPosition = transform().position();
  startSequence(Shake(), "CamShake.Shake");
}

Sequence CamShake::Shake() {
  for (;;) {
    for (int i = 0; i < kPlacementsPerCycle; ++i) {
      if (Return) {
        transform().setPosition(currentPosition + targetPositionOffset);
        Return = false;
      } else {
        transform().setPosition(currentPosition - targetPositionOffset);
        Return = true;
      }
    }
    co_await wait(kCycleSeconds);
  }
}

}  // namespace sp
