#pragma once
// The final-level banner's closing message, typed one character every 0.1 s after
// whatever the text box already holds.
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/sequence.h"
#include "engine/ui/widgets.h"

namespace sp {

class LastLevelScript : public Component {
 public:
  std::string Statement;
  Ref<Text> textBox;

 protected:
  void start() override;

 private:
  Sequence AnimateText();
};

}  // namespace sp
