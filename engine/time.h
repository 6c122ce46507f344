#pragma once
// Game time. Time is kept in integer ticks (nanoseconds) so that "the first frame at
// or after the end of a wait" is exact and the same on every machine. Each frame takes
// one snapshot: the real step (clamped, so a phone waking from the background does
// not jump every animation to its end) and the game step = real step x time scale,
// accumulated without truncation (the fractional tick carries over). While the app is
// suspended real time goes on and game time stands still.
#include <cstdint>

namespace sp {

using Ticks = std::int64_t;

class Log;

class Time {
 public:
  static constexpr Ticks kTicksPerSecond = 1'000'000'000;
  static constexpr double kFixedStepSeconds = 0.02;
  static Ticks toTicks(double seconds);  // rounded to the nearest tick; negative and NaN give 0
  static double toSeconds(Ticks ticks) { return static_cast<double>(ticks) / kTicksPerSecond; }

  explicit Time(Log& log) : log_(log) {}

  float timeScale() const { return timeScale_; }
  // Applies from the next frame's step. Values outside 0 to kMaxTimeScale are refused: a
  // larger one would carry a frame's game time beyond what a tick count holds.
  static constexpr float kMaxTimeScale = 100.0f;
  void setTimeScale(float scale);

  // Game-time length of the current frame (the fixed step while physics steps run).
  double deltaTime() const;
  double unscaledDeltaTime() const { return toSeconds(realStep_); }
  double time() const { return toSeconds(gameNow_); }
  double realTime() const { return toSeconds(realNow_); }
  Ticks gameTicks() const { return gameNow_; }
  Ticks gameStepTicks() const { return gameStep_; }
  Ticks realTicks() const { return realNow_; }
  Ticks realStepTicks() const { return realStep_; }
  std::int64_t frameCount() const { return frame_; }
  double fixedDeltaTime() const { return kFixedStepSeconds; }

  // The largest real step one frame may take.
  void setMaxStep(double seconds) { maxStep_ = toTicks(seconds); }

  // Engine only.
  void beginFrame(double realSeconds, bool suspended = false);
  void setInFixedStep(bool inStep) { inFixedStep_ = inStep; }

 private:
  Log& log_;
  float timeScale_ = 1.0f;
  Ticks gameNow_ = 0, realNow_ = 0, gameStep_ = 0, realStep_ = 0;
  long double carry_ = 0;
  Ticks maxStep_ = toTicks(0.25);
  std::int64_t frame_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace sp
