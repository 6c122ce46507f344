#pragma once
// What is left of a killed enemy. Starting its removal countdown tells the level that
// the kill's coins are due, once; a body set to stay never goes and pays nothing.
#include "engine/component.h"

namespace sp::kit {

class DeadBody : public Component {
 public:
  DeadBody(bool staysForGood, double removeAfterSeconds) : stays(staysForGood), removeAfter(removeAfterSeconds) {}

  bool stays;
  double removeAfter;

  void beginRemoval();
  bool counting() const { return counting_; }

 private:
  bool counting_ = false;
};

}  // namespace sp::kit
