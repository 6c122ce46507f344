/*
 * Turns each frame's measured seconds into whole-tick steps and adds them to two clocks, one real
 * and one scaled by the time scale; a suspended frame advances only the real one.
 */
#include "engine/time.h"

#include <cmath>
#include <string>

#include "engine/log.h"

namespace sp {

Ticks Time::toTicks(double seconds) {
  if (!(seconds > 0)) return 0;  // also NaN
  const double t = std::round(seconds * static_cast<double>(kTicksPerSecond));
  // Casting a double beyond the 64-bit range is undefined, so the value stops short of it.
  if (t >= 9.0e18) return static_cast<Ticks>(9.0e18);
  return static_cast<Ticks>(t);
}

void Time::setTimeScale(float scale) {
  if (!(scale >= 0 && scale <= kMaxTimeScale)) {  // also NaN
    log_.error("Time scale " + std::to_string(scale) + " refused: it must be from 0 to " +
               std::to_string(static_cast<int>(kMaxTimeScale)));
    return;
  }
  timeScale_ = scale;
}

double Time::deltaTime() const {
  return inFixedStep_ ? kFixedStepSeconds : toSeconds(gameStep_);
}

void Time::beginFrame(double realSeconds, bool suspended) {
  Ticks step = toTicks(realSeconds);
  if (step > maxStep_) step = maxStep_;
  realStep_ = step;
  realNow_ += step;
  ++frame_;
  if (suspended) {
    gameStep_ = 0;
    return;
  }
  // At scale 0.5 a step of 5 ticks gives 2.5: game time takes 2 and the 0.5 joins the next frame's
  // sum.
  const long double exact = static_cast<long double>(step) * timeScale_ + carry_;
  const long double whole = std::floor(exact);
  carry_ = exact - whole;
  gameStep_ = static_cast<Ticks>(whole);
  gameNow_ += gameStep_;
}

}  // namespace sp
