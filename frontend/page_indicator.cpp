/*
 * Keeps a row of dots, a page label and two arrows in step with the scroll position of the list
 * that shows. The page is not stored: it is worked out from the list's normalized position, and
 * turning a page only moves the list. Each update first handles a list that has just come into
 * view, then redraws the controls.
 */
#include "frontend/page_indicator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/object.h"

namespace sp {

ScrollList* PageIndicator::shownList() const {
  for (const auto& list : lists)
    if (list && list->object().activeInHierarchy()) return list.get();
  return nullptr;
}

// Gives 0 when no list shows or the list has no page count; a list with a count has at least one
// page.
int PageIndicator::pages() const {
  const ScrollList* shown = shownList();
  const std::size_t count = std::min(lists.size(), pageCounts.size());
  for (std::size_t i = 0; i < count; ++i)
    if (lists[i].get() == shown && shown) return std::max(1, pageCounts[i]);
  return 0;
}

int PageIndicator::page() const {
  const ScrollList* list = shownList();
  const int count = pages();
  if (!list || count <= 1) return 0;
  const Vec2 p = list->normalizedPosition();
  // A vertical list counts from the top, where y is 1. With 3 pages and y at 0.6, along is 0.4,
  // and 0.4 * 2 rounds to page 1.
  const float along = list->horizontal ? p.x : 1.0f - p.y;
  return std::clamp(static_cast<int>(std::lround(along * static_cast<float>(count - 1))), 0, count - 1);
}

void PageIndicator::showPage(int target) {
  ScrollList* list = shownList();
  const int count = pages();
  if (!list || count <= 1) return;
  const float along = static_cast<float>(std::clamp(target, 0, count - 1)) / static_cast<float>(count - 1);
  list->setNormalizedPosition(list->horizontal ? Vec2{along, 0} : Vec2{0, 1.0f - along});
  apply();
}

void PageIndicator::update() {
  ScrollList* shown = shownList();
  // Turning only on a change of list leaves the player's own scrolling alone afterwards.
  if (shown && shown != lastShown_.get()) turnToHighlight(*shown);
  lastShown_ = Ref<ScrollList>(shown);
  apply();
}

void PageIndicator::turnToHighlight(ScrollList& list) {
  const auto& buttons = list.object().children();
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (const auto* h = buttons[i]->get<HighlightAnimation>(); h && h->enabled()) {
      // Integer division gives the page: with 20 to a page, button 45 is on page 2.
      showPage(static_cast<int>(i) / std::max(1, perPage));
      return;
    }
}

void PageIndicator::apply() {
  const int count = pages(), current = page();
  for (std::size_t i = 0; i < dots.size(); ++i) {
    if (!dots[i]) continue;
    const int index = static_cast<int>(i);
    dots[i]->object().setActive(index < count);
    dots[i]->color = index == current ? currentColor : dotColor;
    dots[i]->object().transform().localScale = Vec3(index == current ? 1.0f : 0.7f);
  }
  if (pageText) pageText->text = count > 0 ? std::to_string(current + 1) + " / " + std::to_string(count) : "";
  if (previousButton) previousButton->interactable = current > 0;
  if (nextButton) nextButton->interactable = current + 1 < count;
}

}  // namespace sp
