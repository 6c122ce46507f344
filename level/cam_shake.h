#pragma once
// Jolts its object between rest - offset and rest + offset, one jump every 3 s.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/sequence.h"

namespace sp {

class CamShake : public Component {
 public:
  Vec3 currentPosition{0, 0, 0};  // rest position, taken from the object when it starts
  Vec3 targetPositionOffset{0, 0, 0};
  bool Return = false;  // true: the next placement goes to rest + offset

 protected:
  void start() override;

 private:
  Sequence Shake();
};

}  // namespace sp
