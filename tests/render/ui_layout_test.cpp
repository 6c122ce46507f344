// The UI's drawing order and what a pointer reaches in it, without a GL context.
#include "render/ui_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp {
namespace {

// Builds small UI trees and checks what the layout code makes of them: which control a point
// reaches, the order, alpha and clip of the collected items, how a slider's value and handle
// position map to each other, and which look a control takes. Every tree lives in an engine of its
// own, so nothing carries over between cases. Canvases go at the scene's root, widgets and buttons
// under the object passed in, with rectangles relative to that parent. The hit cases share one
// table and one loop, so a new rule there needs only a new row.
struct Ui {
  Engine engine;
  // Call order matters: canvases with equal sorting orders are stacked in the order they were
  // created, the later one on top.
  Object& canvas(const std::string& name, int order = 0) {
    Object& o = engine.activeScene().createObject(name);
    o.add<Canvas>().sortingOrder = order;
    return o;
  }
  static Object& widget(Object& parent, const std::string& name, Rect r) {
    Object& o = parent.createChild(name);
    o.add<RectTransform>().rect = r;
    return o;
  }
  // Returns the object rather than the Button, so a case can hide it, nest an icon in it or fetch
  // the Button to lock it.
  static Object& button(Object& parent, const std::string& name, Rect r) {
    Object& o = widget(parent, name, r);
    o.add<Image>();
    o.add<Button>();
    return o;
  }
};

// The builder is a plain function pointer, so the table's lambdas cannot capture; what they need
// comes through the Ui they are handed.
struct HitCase {
  const char* what;
  void (*build)(Ui&);
  Vec2 point;
  const char* expected;  // the control's object, "" for none
};

const HitCase kHitCases[] = {
    {"a button under the point",
     [](Ui& u) {
       Ui::button(u.canvas("C"), "B", {100, 100, 200, 50});
     },
     {150, 120},
     "B"},
    {"nothing under the point",
     [](Ui& u) {
       Ui::button(u.canvas("C"), "B", {100, 100, 200, 50});
     },
     {50, 50},
     ""},
    {"the rectangle's edge counts",
     [](Ui& u) {
       // The right edge is 100 + 200 = 300 and the bottom 100 + 50 = 150, so the point is the far
       // corner itself.
       Ui::button(u.canvas("C"), "B", {100, 100, 200, 50});
     },
     {300, 150},
     "B"},
    {"the later sibling is on top",
     [](Ui& u) {
       Object& c = u.canvas("C");
       Ui::button(c, "Under", {100, 100, 200, 50});
       // Over spans x 150 to 350 and Under 100 to 300, so x = 200 lies in both and only sibling
       // order can decide.
       Ui::button(c, "Over", {150, 100, 200, 50});
     },
     {200, 120},
     "Over"},
    {"a higher sorting order wins though made first",
     [](Ui& u) {
       // By creation order alone Low would be on top; order 3 against 1 has to outweigh that.
       Ui::button(u.canvas("Top", 3), "High", {100, 100, 200, 50});
       Ui::button(u.canvas("Bottom", 1), "Low", {100, 100, 200, 50});
     },
     {150, 120},
     "High"},
    {"equal sorting orders keep scene order",
     [](Ui& u) {
       Ui::button(u.canvas("First", 2), "A", {100, 100, 200, 50});
       Ui::button(u.canvas("Second", 2), "B", {100, 100, 200, 50});
     },
     {150, 120},
     "B"},
    {"a disabled canvas is not there: the one below gets the press",
     [](Ui& u) {
       Ui::button(u.canvas("Below", 0), "Below", {100, 100, 200, 50});
       Object& top = u.canvas("Above", 1);
       Ui::button(top, "Above", {100, 100, 200, 50});
       // Were it enabled, order 1 would put this canvas over the one at 0 and "Above" would be
       // hit.
       top.get<Canvas>()->setEnabled(false);
     },
     {150, 120},
     "Below"},
    {"an inactive button is not there",
     [](Ui& u) {
       Object& c = u.canvas("C");
       Ui::button(c, "Below", {100, 100, 200, 50});
       Ui::button(c, "Hidden", {100, 100, 200, 50}).setActive(false);
     },
     {150, 120},
     "Below"},
    {"a button that cannot be used blocks what is under it",
     [](Ui& u) {
       Object& c = u.canvas("C");
       Ui::button(c, "Below", {100, 100, 200, 50});
       // The locked button still takes the pointer, so the answer is no control at all rather than
       // the button beneath.
       Ui::button(c, "Locked", {100, 100, 200, 50}).get<Button>()->interactable = false;
     },
     {150, 120},
     ""},
    {"a panel over a menu keeps presses from it",
     [](Ui& u) {
       Object& c = u.canvas("C");
       Ui::button(c, "Menu", {100, 100, 200, 50});
       // The popup's image covers the point and has no control on itself or a parent, so the
       // search ends there with nothing.
       Ui::widget(c, "Popup", {0, 0, 640, 360}).add<Image>();
     },
     {150, 120},
     ""},
    {"an image that is no raycast target lets presses through",
     [](Ui& u) {
       Object& c = u.canvas("C");
       Ui::button(c, "Menu", {100, 100, 200, 50});
       Ui::widget(c, "Shade", {0, 0, 640, 360}).add<Image>().raycastTarget = false;
     },
     {150, 120},
     "Menu"},
    {"a text over a button lets presses through",
     [](Ui& u) {
       Object& c = u.canvas("C");
       Ui::button(c, "Menu", {100, 100, 200, 50});
       Ui::widget(c, "Caption", {0, 0, 640, 360}).add<Text>();
     },
     {150, 120},
     "Menu"},
    {"the icon inside a button presses the button",
     [](Ui& u) {
       Object& b = Ui::button(u.canvas("C"), "Shop", {100, 100, 200, 50});
       // The icon's rectangle starts at the button's corner, so it covers 110 to 140 on both axes.
       // The point lands on the icon, which has no control of its own, and the hit goes to the
       // button above it in the tree.
       Ui::widget(b, "Icon", {10, 10, 30, 30}).add<Image>();
     },
     {115, 115},
     "Shop"},
    {"a group that is not interactable disables its buttons",
     [](Ui& u) {
       Object& c = u.canvas("C");
       Object& group = Ui::widget(c, "Group", {0, 0, 640, 360});
       // The flag is set on the parent only; the button's own interactable stays untouched, so the
       // hit test has to take the group into account.
       group.add<CanvasGroup>().interactable = false;
       Ui::button(group, "B", {100, 100, 200, 50});
     },
     {150, 120},
     ""},
    {"toggles and sliders are controls too",
     [](Ui& u) {
       Object& c = u.canvas("C");
       Ui::widget(c, "T", {0, 0, 100, 40}).add<Toggle>();
       // The slider covers y 50 to 80 and the toggle y 0 to 40, so (100, 60) can only be the
       // slider.
       Ui::widget(c, "S", {0, 50, 200, 30}).add<Slider>();
     },
     {100, 60},
     "S"},
    {"a button scrolled out of its list is not pressed where it would have been",
     [](Ui& u) {
       Object& list = Ui::widget(u.canvas("C"), "List", {100, 100, 300, 100});
       auto& scroll = list.add<ScrollList>();
       scroll.contentLength = 600;
       scroll.setNormalizedPosition({1, 0});  // content moved 300 left
       // Unscrolled it would cover x 100 to 200 and contain the point; moved 300 left it covers
       // -200 to -100.
       Ui::button(list, "First", {0, 0, 100, 100});
     },
     {150, 150},
     ""},
    {"a button scrolled into its list is pressed where it shows",
     [](Ui& u) {
       Object& list = Ui::widget(u.canvas("C"), "List", {100, 100, 300, 100});
       auto& scroll = list.add<ScrollList>();
       scroll.contentLength = 600;
       scroll.setNormalizedPosition({1, 0});
       // On screen it starts at 100 + 500 - 300 = 300 and ends at 400, just inside the list's
       // right edge, so x = 350 hits it.
       Ui::button(list, "Last", {500, 0, 100, 100});
     },
     {350, 150},
     "Last"},
    {"an object under no canvas is no UI",
     [](Ui& u) {
       Object& loose = u.engine.activeScene().createObject("Loose");
       Ui::button(loose, "B", {100, 100, 200, 50});
     },
     {150, 120},
     ""},
};

TEST(HitTest, TopmostPointerTargetDecides) {
  for (const HitCase& c : kHitCases) {
    SCOPED_TRACE(c.what);
    Ui ui;
    c.build(ui);
    Component* hit = hitTest(ui.engine, c.point);
    // A null hit is turned into an empty name, which is how the table writes "no control".
    EXPECT_EQ(hit ? hit->object().name() : std::string(), c.expected);
  }
}

TEST(HitTest, PointsInsideAListButOutsideItsClipMissTheScrolledContent) {
  Ui ui;
  Object& list = Ui::widget(ui.canvas("C"), "List", {100, 100, 300, 100});
  list.add<ScrollList>().contentLength = 600;
  // The button reaches x = 700 but the list ends at 400, so 390 is inside both while 450 is inside
  // the button only.
  Ui::button(list, "Wide", {0, 0, 600, 100});  // sticks out right of the list
  EXPECT_NE(hitTest(ui.engine, {390, 150}), nullptr);
  EXPECT_EQ(hitTest(ui.engine, {450, 150}), nullptr);
}

std::vector<std::string> names(const std::vector<UiItem>& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const UiItem& i : items) out.push_back(i.object->name());
  return out;
}

// Late is created first yet comes last because of its order 10. Switching Off inactive removes its
// child from the list too, though the child itself is still active.
TEST(UiOrder, CanvasesBySortingOrderThenDepthFirst) {
  Ui ui;
  Object& late = ui.canvas("Late", 10);
  Ui::widget(late, "L1", {});
  Object& main = ui.canvas("Main", 0);
  Object& a = Ui::widget(main, "A", {});
  Ui::widget(a, "A1", {});
  Ui::widget(a, "A2", {});
  Ui::widget(main, "B", {});
  Object& nested = Ui::widget(main, "Nested", {});
  nested.add<Canvas>().sortingOrder = 5;  // a canvas of its own, drawn between the two
  Ui::widget(nested, "N1", {});
  Object& off = Ui::widget(main, "Off", {});
  off.setActive(false);
  Ui::widget(off, "OffChild", {});
  EXPECT_EQ(names(collectUi(ui.engine)),
            (std::vector<std::string>{"Main", "A", "A1", "A2", "B", "Nested", "N1", "Late", "L1"}));
}

TEST(UiOrder, GroupAlphaMultipliesAndListsClipTheirContent) {
  Ui ui;
  Object& c = ui.canvas("C");
  Object& outer = Ui::widget(c, "Outer", {0, 0, 640, 360});
  outer.add<CanvasGroup>().alpha = 0.5f;
  Object& inner = Ui::widget(outer, "Inner", {10, 10, 400, 300});
  inner.add<CanvasGroup>().alpha = 0.5f;
  inner.add<ScrollList>();
  Object& nestedList = Ui::widget(inner, "NestedList", {200, 0, 400, 100});
  nestedList.add<ScrollList>();
  Ui::widget(nestedList, "Leaf", {0, 0, 50, 50});
  const auto items = collectUi(ui.engine);
  // The checks below go by index, so the count is asserted first. Depth-first order gives C,
  // Outer, Inner, NestedList, Leaf as 0 to 4.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_FLOAT_EQ(items[1].alpha, 0.5f);   // Outer
  EXPECT_FLOAT_EQ(items[2].alpha, 0.25f);  // Inner
  EXPECT_FALSE(items[2].clipped);          // a list is not clipped by itself...
  EXPECT_TRUE(items[3].clipped);           // ...but its content is
  EXPECT_EQ(items[3].clip, (Rect{10, 10, 400, 300}));
  // Nested lists: the intersection of both.
  EXPECT_EQ(items[4].clip, (Rect{210, 10, 200, 100}));
  // Leaf has no group of its own and inherits 0.5 * 0.5 from the two above it.
  EXPECT_FLOAT_EQ(items[4].alpha, 0.25f);
}

TEST(Slider, DraggingAndDrawingAgree) {
  Ui ui;
  Object& o = Ui::widget(ui.canvas("C"), "S", {100, 100, 240, 40});
  auto& slider = o.add<Slider>();
  slider.minValue = 10;
  slider.maxValue = 20;
  const Rect r = screenRectOf(o);
  for (const float value : {10.0f, 12.5f, 15.0f, 20.0f}) {
    slider.setValueWithoutNotify(value);
    // The geometry goes from value to handle and sliderValueAt goes back, so both must use the
    // same track. For 12.5 in the range 10 to 20 the fraction is 0.25.
    const SliderGeometry g = sliderGeometry(r, sliderFraction(slider));
    // A pointer on the drawn handle reads back the value it shows.
    EXPECT_NEAR(sliderValueAt(slider, g.handle), value, 1e-4) << value;
    EXPECT_TRUE(r.contains(g.handle));
  }
  // The slider covers x 100 to 340; a drag that leaves it at either side must stop at the end of
  // the range instead of running past it.
  EXPECT_FLOAT_EQ(sliderValueAt(slider, {0, 120}), 10.0f);     // left of it: the minimum
  EXPECT_FLOAT_EQ(sliderValueAt(slider, {1000, 120}), 20.0f);  // right of it: the maximum
}

TEST(ControlLook, FollowsThePointerAndUsability) {
  Ui ui;
  Object& c = ui.canvas("C");
  auto& a = *Ui::button(c, "A", {0, 0, 100, 40}).get<Button>();
  auto& b = *Ui::button(c, "B", {0, 50, 100, 40}).get<Button>();
  // All expectations are about a; b only serves as another control under the pointer. Holding the
  // pointer on b leaves a Normal, and being unusable outranks both hover and press.
  struct Case {
    const Component* hovered;
    bool held, usable;
    ControlLook expected;
  } cases[] = {
      {nullptr, false, true, ControlLook::Normal}, {&b, true, true, ControlLook::Normal},
      {&a, false, true, ControlLook::Hover},       {&a, true, true, ControlLook::Pressed},
      {&a, true, false, ControlLook::Disabled},    {nullptr, false, false, ControlLook::Disabled},
  };
  for (const Case& k : cases) {
    a.interactable = k.usable;
    EXPECT_EQ(controlLook(a, k.hovered, k.held), k.expected);
  }
}

}  // namespace
}  // namespace sp
