// What the menus mark and animate: the open tab, the page of levels in view, a turning
// weapon model and the start-up overlay's title and tips, all on game time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/model_turntable.h"
#include "frontend/page_indicator.h"
#include "frontend/startup_show.h"
#include "frontend/tab_strip.h"
#include "scene_kit.h"

namespace sp {
namespace {

using test::kStep;
using test::widget;

// Runs the menus' moving parts one frame at a time and compares what they show with tables of
// expected states. Each test builds its widgets directly in the engine's active scene, changes an
// input such as a visible panel, a scroll position or the time scale, runs frames and reads the
// result. Rows within a table follow on from each other on the same objects, so their order
// matters. Pager is the scene shared by the two page indicator tests.
TEST(TabStrip, MarksTheTabWhosePanelShowsWhateverOpenedIt) {
  Engine e;
  Scene& s = e.activeScene();
  auto& strip = s.createObject("Tabs").add<TabStrip>();
  std::vector<Ref<Object>> panels;
  for (int i = 0; i < 3; ++i) {
    Button& tab = widget<Button>(s, "Tab" + std::to_string(i));
    tab.object().add<Image>();
    tab.object().createChild("Selected");
    strip.tabs.emplace_back(tab);
    panels.emplace_back(test::panel(s, "Panel" + std::to_string(i), i == 0));
  }
  strip.panels = panels;
  // The first row hides all panels, so no tab may be marked; the later jumps, 0 to 2 to 1, check
  // that the previous mark goes away.
  const struct Step {
    int show;  // the panel made visible alone, -1 for none
    int selected;
  } steps[] = {{-1, -1}, {0, 0}, {2, 2}, {1, 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.show);
    // Switches the panels directly and presses no tab, so the strip has to read the panels
    // themselves.
    for (int i = 0; i < 3; ++i) panels[static_cast<std::size_t>(i)]->setActive(i == step.show);
    // Right before any frame has run; the marks and colours below are checked only after one.
    EXPECT_EQ(strip.selected(), step.selected);
    e.frame(kStep);
    for (int i = 0; i < 3; ++i) {
      Object& tab = strip.tabs[static_cast<std::size_t>(i)]->object();
      EXPECT_EQ(tab.find("Selected")->activeSelf(), i == step.selected);
      EXPECT_EQ(tab.get<Image>()->color, i == step.selected ? strip.selectedColor : strip.normalColor);
    }
  }
}

struct Pager {
  Engine e;
  PageIndicator* pager = nullptr;
  std::vector<Ref<Object>> lists;

  Pager() {
    Scene& s = e.activeScene();
    pager = &s.createObject("Pager").add<PageIndicator>();
    // List 0 has three pages and is visible, list 1 has a single page and is hidden. Each view is
    // 1000 wide and the content is 1000 per page.
    for (int pages : {3, 1}) {
      Object& list = test::panel(s, "List" + std::to_string(pages), pages == 3);
      list.get<RectTransform>()->rect = {0, 0, 1000, 200};
      auto& scroll = list.add<ScrollList>();
      scroll.contentLength = 1000.0f * static_cast<float>(pages);
      pager->lists.emplace_back(scroll);
      pager->pageCounts.push_back(pages);
      lists.emplace_back(list);
    }
    for (int i = 0; i < 3; ++i) pager->dots.emplace_back(widget<Image>(s, "Dot" + std::to_string(i)));
    pager->pageText = widget<Text>(s, "PageText");
    pager->previousButton = widget<Button>(s, "Previous");
    pager->nextButton = widget<Button>(s, "Next");
    // The first frame lets the indicator start and settle on page 0 before a test acts on it.
    e.frame(kStep);
  }
};

TEST(PageIndicator, FollowsTheListInViewAndTurnsItsPages) {
  Pager p;
  PageIndicator& pager = *p.pager;
  // Each row acts on the state the row before it left: "past the end" starts on page 2 and must
  // stay there.
  const struct Step {
    const char* what;
    void (*act)(Pager&);
    int page, pages;
    const char* text;
    bool previous, next;
  } steps[] = {
      {"opens on the first page", [](Pager&) {}, 0, 3, "1 / 3", false, true},
      {"next", [](Pager& q) { q.pager->nextPage(); }, 1, 3, "2 / 3", true, true},
      {"a dot", [](Pager& q) { q.pager->showPage(2); }, 2, 3, "3 / 3", true, false},
      {"past the end", [](Pager& q) { q.pager->nextPage(); }, 2, 3, "3 / 3", true, false},
      {"dragged most of the way back",
       [](Pager& q) {
         // 0.2 of the way across two page turns is 0.4 of a page, so page 0 is the nearest.
         q.pager->lists[0]->setNormalizedPosition({0.2f, 0});
       },
       0, 3, "1 / 3", false, true},
      {"another mode's single page",
       [](Pager& q) {
         q.lists[0]->setActive(false);
         q.lists[1]->setActive(true);
       },
       0, 1, "1 / 1", false, false},
      {"no list shows", [](Pager& q) { q.lists[1]->setActive(false); }, 0, 0, "", false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(p);
    p.e.frame(kStep);
    EXPECT_EQ(pager.page(), step.page);
    EXPECT_EQ(pager.pages(), step.pages);
    EXPECT_EQ(pager.pageText->text, step.text);
    EXPECT_EQ(pager.previousButton->interactable, step.previous);
    EXPECT_EQ(pager.nextButton->interactable, step.next);
    for (int i = 0; i < 3; ++i) {
      const Image& dot = *pager.dots[static_cast<std::size_t>(i)].get();
      EXPECT_EQ(dot.object().activeSelf(), i < step.pages);
      // A dot beyond the page count is hidden, so its colour is not looked at.
      if (i < step.pages) {
        EXPECT_EQ(dot.color == pager.currentColor, i == step.page) << "dot " << i;
      }
    }
  }
}

TEST(PageIndicator, AListComingIntoViewTurnsToItsHighlightedLevel) {
  Pager p;
  Object& second = *p.lists[1].get();
  // Must match the content length set below: three pages in a view 1000 wide need 3000.
  p.pager->pageCounts[1] = 3;
  // Level 45 at 20 levels a page falls on page 45 / 20 = 2, the last of the three.
  p.pager->perPage = 20;
  second.get<ScrollList>()->contentLength = 3000;
  for (int i = 0; i < 50; ++i)
    second.createChild("Level" + std::to_string(i)).add<HighlightAnimation>().setEnabled(i == 45);
  p.lists[0]->setActive(false);
  second.setActive(true);
  p.e.frame(kStep);
  EXPECT_EQ(p.pager->page(), 2);
  p.pager->showPage(0);  // the player turns back: it stays there
  p.e.frame(kStep);
  // The jump to the highlighted level belongs to the moment the list appears; repeated every
  // frame, it would undo the player's own turn.
  EXPECT_EQ(p.pager->page(), 0);
}

TEST(ModelTurntable, TurnsTheModelInGameTimeOnly) {
  Engine e;
  Object& o = e.activeScene().createObject("Picture");
  o.add<RectTransform>();
  auto& view = o.add<ModelView>();
  view.yawDegrees = 350;
  o.add<ModelTurntable>().degreesPerSecond = 40;
  // At 40 degrees a second one 0.1 step turns the model by 4: 350, 354, 358, then 362 wraps to 2.
  // Five frames at scale 0 add nothing, and two at half speed add 2 each, giving 6.
  const struct Step {
    float timeScale;
    int frames;
    float yaw;
  } steps[] = {{1, 1, 354}, {1, 1, 358}, {1, 1, 2}, {0, 5, 2}, {0.5f, 2, 6}};
  for (const Step& step : steps) {
    e.time().setTimeScale(step.timeScale);
    e.runFrames(step.frames, kStep);
    EXPECT_NEAR(view.yawDegrees, step.yaw, 1e-3) << "after time scale " << step.timeScale;
  }
}

TEST(StartupShow, TypesTheTitleThenShowsEachTipInTurn) {
  Engine e;
  Scene& s = e.activeScene();
  auto& show = s.createObject("Overlay").add<StartupShow>();
  show.title = widget<Text>(s, "Title");
  show.titleText = "STRIKE";
  // Six letters in 0.6 seconds make one letter for each 0.1 step, so the first frame shows "S".
  show.titleRevealSeconds = 0.6f;
  show.tipText = widget<Text>(s, "Tip");
  show.tips = {"one", "two", "three"};
  show.tipSeconds = 1.0f;
  auto& bar = widget<Image>(s, "Bar");
  // The percent text is derived from the bar's fill, so 0.42 has to read "42%".
  bar.fillAmount = 0.42f;
  show.progressBar = bar;
  show.percentText = widget<Text>(s, "Percent");
  e.frame(kStep);  // its first frame: a tenth of a second in
  EXPECT_EQ(show.title->text, "S");
  EXPECT_EQ(show.percentText->text, "42%");
  // Frame counts add to those before: the rows are read at 0.2, 0.4, 0.7, 1.1, 2.1 and 3.1
  // seconds. With one second a tip, the last row is past all three and shows the first again.
  const struct Step {
    int frames;
    const char* title;
    const char* tip;
  } steps[] = {{1, "ST", "one"},     {2, "STRI", "one"},      {3, "STRIKE", "one"},
               {4, "STRIKE", "two"}, {10, "STRIKE", "three"}, {10, "STRIKE", "one"}};
  // Serves only the trace message, which names the time at which a row failed.
  double at = kStep;
  for (const Step& step : steps) {
    e.runFrames(step.frames, kStep);
    at += step.frames * kStep;
    SCOPED_TRACE(at);
    EXPECT_EQ(show.title->text, step.title);
    EXPECT_EQ(show.tipText->text, step.tip);
  }
}

}  // namespace
}  // namespace sp
