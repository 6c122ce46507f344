/*
 * One input flag decides which of two object lists is active, applied again on update and at once
 * when it flips.
 */
#include "engine/ui/touch_control.h"

#include "engine/engine.h"

namespace sp {

void TouchControlsShown::apply() {
  const bool touch = engine().input().touchControls;
  for (const Ref<Object>& o : forTouch)
    if (Object* p = o.get()) p->setActive(touch);
  for (const Ref<Object>& o : forKeys)
    if (Object* p = o.get()) p->setActive(!touch);
}

void useTouchControls(Engine& engine, bool on) {
  if (engine.input().touchControls == on) return;
  // Set before the loop, because apply() reads the flag back from the input.
  engine.input().touchControls = on;
  for (TouchControlsShown* shown : engine.findObjectsOfType<TouchControlsShown>()) shown->apply();
}

bool shownByTouch(Engine& engine, const Object& object) {
  // Matches only the listed objects themselves, not their children.
  for (TouchControlsShown* shown : engine.findObjectsOfType<TouchControlsShown>())
    for (const Ref<Object>& o : shown->forTouch)
      if (o.get() == &object) return true;
  return false;
}

}  // namespace sp
