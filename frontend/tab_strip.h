#pragma once
// The mode tabs of the level selection: the tab whose panel shows is marked (its colour
// and an underline), whatever opened the panel.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/widgets.h"

namespace sp {

class TabStrip : public Component {
 public:
  std::vector<Ref<Button>> tabs;    // in mode order
  std::vector<Ref<Object>> panels;  // the panel each tab opens, parallel to `tabs`
  Color normalColor = Color::rgba8(36, 46, 60);
  Color selectedColor = Color::rgba8(240, 170, 30);
  Color normalTextColor = kWhite;
  Color selectedTextColor = Color::rgba8(18, 24, 33);

  // The index of the tab whose panel shows, -1 while none does.
  int selected() const;

 protected:
  void start() override { apply(); }
  void update() override { apply(); }

 private:
  void apply();
};

}  // namespace sp
