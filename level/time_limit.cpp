/*
 * Runs the countdown as a sequence started by start(): totalTime itself is lowered each second and
 * shown, and when it runs out the loss is passed to the GameManager.
 */
#include "level/time_limit.h"

#include <charconv>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "level/game_manager.h"

namespace sp {

namespace {

// The general decimal form: 60, 59.5, -0.5; never an exponent for a countdown.
std::string decimal(float value) {
  // to_chars writes no terminating zero, so the string's end comes from result.ptr.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return std::to_string(value);
  return std::string(buffer, result.ptr);
}

}  // namespace

TimeLimit* TimeLimit::instance(Engine& engine) {
  return engine.singletons().get<TimeLimit>();
}

void TimeLimit::start() {
  engine().singletons().set<TimeLimit>(*this);
  aSource = object().get<AudioSource>();
  TimerText = timer ? timer->getInChildren<Text>(true) : nullptr;
  if (TimerText) TimerText->text = std::to_string(0);
  if (timer) timer->setActive(true);
  startSequence(Timer(), "TimeLimit.Timer");
}

void TimeLimit::show(float seconds) {
  if (TimerText) TimerText->text = decimal(seconds);
}

Sequence TimeLimit::Timer() {
  show(totalTime);
  // The test comes before the wait, so 2.5 ticks three times and ends showing -0.5, while a total
  // of 0 goes straight to the report.
  while (totalTime > 0) {
    co_await wait(1.0);
    totalTime -= 1.0f;
    show(totalTime);
    if (aSource) aSource->playOneShot(ticklingSound);
  }
  GameManager* manager = GameManager::gameManager(engine());
  if (!manager) {
    log().error("TimeLimit: the time is up but the scene has no level controller to report it to");
    co_return;
  }
  // An active death or win canvas means the level has already ended, so no second result is
  // reported.
  const bool decided = (manager->DeathCanvas && manager->DeathCanvas->activeSelf()) ||
                       (manager->WinCanvas && manager->WinCanvas->activeSelf());
  if (!decided) manager->onPlayerDead(timeOutMessage);
}

}  // namespace sp
