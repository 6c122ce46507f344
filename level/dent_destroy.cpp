/*
 * Marks its object to survive scene loads when it wakes.
 */
#include "level/dent_destroy.h"

#include "engine/object.h"

namespace sp {

void DentDestroy::awake() {
  object().dontDestroyOnLoad();
}

}  // namespace sp
