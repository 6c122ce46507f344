#pragma once
// The control a gamepad has focused on the interface: moved between buttons by the
// d-pad or the stick, pressed by A, drawn highlighted. Shown only while the pad is the
// last thing used; the pointer hides it again.
#include "engine/component.h"
#include "engine/handle.h"

namespace sp {

class UiFocus {
 public:
  Component* get() const { return focused_.get(); }
  void set(Component* control) { focused_ = Ref<Component>(control); }
  // Whether the focus is drawn (the pad is in use).
  bool shown() const { return shown_ && focused_.get() != nullptr; }
  void show(bool on) { shown_ = on; }

 private:
  Ref<Component> focused_;
  bool shown_ = false;
};

}  // namespace sp
