#pragma once
// The dots under a paged list of level buttons: one per page, the page in view marked,
// and the arrows and dots that turn to a page. It follows whichever of its lists shows,
// and turns a list that comes into view to the page of its highlighted level.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/widgets.h"

namespace sp {

class PageIndicator : public Component {
 public:
  std::vector<Ref<ScrollList>> lists;  // one per mode
  std::vector<int> pageCounts;         // parallel to `lists`
  int perPage = 20;                    // buttons on a page, in the lists' order
  std::vector<Ref<Image>> dots;        // as many as the longest list has pages
  Ref<Text> pageText;                  // "2 / 3"
  Ref<Button> previousButton;
  Ref<Button> nextButton;
  Color dotColor = Color::rgba8(90, 100, 115);
  Color currentColor = Color::rgba8(240, 170, 30);

  // The list that shows, null while none does; its pages; the page in view (0-based).
  ScrollList* shownList() const;
  int pages() const;
  int page() const;

  void showPage(int page);  // clamped to the list's pages
  void previousPage() { showPage(page() - 1); }
  void nextPage() { showPage(page() + 1); }

 protected:
  void start() override { apply(); }
  void update() override;

 private:
  void apply();
  void turnToHighlight(ScrollList& list);

  Ref<ScrollList> lastShown_;
};

}  // namespace sp
