/*
 * Appends Statement to the text box one UTF-8 character at a time, pausing after each so a
 * multi-byte character is never split.
 */
#include "level/last_level_script.h"

#include "engine/utf8.h"

namespace sp {

void LastLevelScript::start() {
  startSequence(AnimateText(), "LastLevelScript.AnimateText");
}

Sequence LastLevelScript::AnimateText() {
  for (std::size_t index = 0; index < Statement.size();) {
    const std::size_t next = utf8::nextCharacter(Statement, index);
    if (textBox) textBox->text.append(Statement, index, next - index);
    index = next;
    co_await wait(0.1);
  }
}

}  // namespace sp
