/*
 * Checks the whole key list on each update, so a key held for 30 frames logs 30 lines.
 */
#include "level/key_detection.h"

#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"

namespace sp {

void KeyDetection::update() {
  const Input& input = engine().input();
  for (KeyCode key : allKeyCodes())
    if (input.getKey(key)) log().info("Key Is: " + std::string(keyName(key)));
}

}  // namespace sp
