#pragma once
// The main menu's word to the player about the saved game: when the store was set
// aside, belongs to a newer game or cannot save, a small dialog says so once, with
// an OK button. It sits on the menu's controller object, so it shows with the menu.
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/widgets.h"

namespace sp {

class StoreNotice : public Component {
 public:
  Ref<Object> noticePanel;  // inactive until there is something to say
  Ref<Text> noticeText;
  std::string damagedText;
  std::string newerText;
  std::string cannotSaveText;

  void closeNotice();

 protected:
  void start() override;
};

}  // namespace sp
