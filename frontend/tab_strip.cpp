/*
 * Colours the tabs by looking at which panel is active, on start and on every update, so code that
 * opens a panel need not tell the strip.
 */
#include "frontend/tab_strip.h"

#include <algorithm>

namespace sp {

// If several panels are active, the first one wins.
int TabStrip::selected() const {
  const std::size_t count = std::min(tabs.size(), panels.size());
  for (std::size_t i = 0; i < count; ++i)
    if (panels[i] && panels[i]->activeInHierarchy()) return static_cast<int>(i);
  return -1;
}

void TabStrip::apply() {
  // With -1 no index matches, so every tab gets its normal look.
  const int chosen = selected();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (!tabs[i]) continue;
    Object& tab = tabs[i]->object();
    const bool on = static_cast<int>(i) == chosen;
    if (auto* image = tab.get<Image>()) image->color = on ? selectedColor : normalColor;
    if (auto* caption = tab.find("Text"); caption && caption->get<Text>())
      caption->get<Text>()->color = on ? selectedTextColor : normalTextColor;
    if (Object* mark = tab.find("Selected")) mark->setActive(on);
  }
}

}  // namespace sp
