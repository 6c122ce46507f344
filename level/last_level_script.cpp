/*
 * One sequence appends Statement to textBox; without a text box it still waits out the full
 * length.
 */
#include "level/last_level_script.h"

namespace sp {

void LastLevelScript::start() {
  startSequence(AnimateText(), "LastLevelScript.AnimateText");
}

Sequence LastLevelScript::AnimateText() {
  for (std::size_t index = 0; index < Statement.size(); ++index) {
    if (textBox) textBox->text += Statement[index];
    co_await wait(0.1);
  }
}

}  // namespace sp
