// What the renderer puts on the screen, read back pixel by pixel from small scenes.
// The window is 640 x 360: half the reference canvas, so canvas (x, y) is pixel (x/2, y/2).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/camera.h"
#include "engine/ui/widgets.h"
#include "engine/visual.h"
#include "tests/render_gl/gl_context.h"

namespace sp {
namespace {

using testing::GlTest;
using testing::pixel;
using testing::Rgb;

constexpr Rgb kNoCamera{20, 23, 28};    // the clear colour when nothing looks at the world
constexpr Rgb kHorizon{168, 192, 216};  // the sky straight ahead: the default background, paled

// Makes a root for UI in the active scene. The rectangles given to widget() and image() below it
// are in canvas units, so a probe's pixel is half of them.
Object& canvas(Engine& e, int order = 0) {
  Object& o = e.activeScene().createObject("Canvas");
  o.add<Canvas>().sortingOrder = order;
  return o;
}
// The rectangle is relative to the parent's, not to the canvas: in the scrolling list case a child
// at 0,0 starts at the list's own corner, canvas (200, 200).
Object& widget(Object& parent, Rect r) {
  Object& o = parent.createChild("W");
  o.add<RectTransform>().rect = r;
  return o;
}
Image& image(Object& parent, Rect r, Color c) {
  auto& i = widget(parent, r).add<Image>();
  i.color = c;
  return i;
}
// The yaw is in degrees. At yaw 0 the camera looks down -z, so one at z = 3 has the origin
// straight ahead, at pixel (320, 180).
Object& camera(Engine& e, Vec3 at, float yaw = 0, int depth = 0) {
  Object& o = e.activeScene().createObject("Camera");
  o.transform().localPosition = at;
  o.transform().localRotation = yawPitch(yaw);
  o.add<Camera>().depth = depth;
  return o;
}
// Emissive, so that a probe can expect the colour itself: 0.2 becomes 51 of 255 whatever the
// light. A test about lighting must switch it off again.
Visual& box(Engine& e, Vec3 at, Color c, Shape shape = Shape::Box) {
  auto& v = e.activeScene().createObject("Box").add<Visual>();
  v.transform().localPosition = at;
  v.shape = shape;
  v.color = c;
  v.emissive = true;
  return v;
}

// One pixel to check in the finished picture; SmallScenes holds the tolerances for both kinds of
// check.
struct Probe {
  int x, y;  // pixels
  Rgb expected;
  bool differs = false;  // true: anything but `expected`
};
// A scene and what to look for in it. The builder is a plain function pointer, so a case's lambda
// cannot capture anything and has to make its whole scene from the engine it is given.
struct PixelCase {
  const char* what;
  void (*build)(Engine&);
  std::vector<Probe> probes;
};

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1};

// A ModelView over canvas (400, 200)-(880, 520), pixels (200, 100)-(440, 260), of an
// inactive model far from anything: a green emissive box a metre across, three metres
// away at 30 degrees, about 100 pixels across in the middle of the view.
ModelView& modelView(Engine& e, Object& parent) {
  Object& model = e.activeScene().createObject("Model");
  // Far from where the cases put their cameras and boxes, so the view has to find the model by its
  // own position and not by looking at the origin.
  model.transform().localPosition = {500, 40, -70};
  auto& v = model.createChild("Part").add<Visual>();
  v.color = kGreen;
  v.emissive = true;
  // Set last, once the part is in place. An inactive object is not part of the ordinary world, so
  // the green seen in a probe comes from the ModelView alone.
  model.setActive(false);
  auto& mv = widget(parent, {400, 200, 480, 320}).add<ModelView>();
  mv.model = model;
  mv.yawDegrees = 0;
  mv.pitchDegrees = 0;
  // At 3 m a 30 degree view is 2 * 3 * tan(15°), about 1.6 m high, over 160 pixels: some 100
  // pixels to the metre. The box's front face is half a metre nearer, at 2.5 m, and so covers
  // about 120 pixels, x from 260 to 380.
  mv.distance = 3;
  mv.fieldOfView = 30;
  return mv;
}
const Rgb kRedPx{255, 0, 0}, kGreenPx{0, 255, 0};

const PixelCase kCases[] = {
    {"an image is its colour, nothing around it",
     [](Engine& e) {
       // Pixels (100, 100)-(300, 200): the first probe is its middle, the second lies outside it.
       image(canvas(e), {200, 200, 400, 200}, kRed);
     },
     {{200, 150, kRedPx}, {50, 50, kNoCamera}}},
    {"a canvas group's alpha blends the image over what is behind",
     [](Engine& e) {
       Object& group = widget(canvas(e), {0, 0, 1280, 720});
       // White at half strength over the clear colour: (20 + 255) / 2 is 137.5 for red, and
       // likewise 139 for green and 141.5 for blue, which the probe expects as 138, 139, 141.
       group.add<CanvasGroup>().alpha = 0.5f;
       image(group, {0, 0, 1280, 720}, kWhite);
     },
     {{320, 180, Rgb{138, 139, 141}}}},
    {"a vignette is clear in the middle and deepest in the corners",
     [](Engine& e) {
       image(canvas(e), {0, 0, 1280, 720}, kRed).picture = "vignette";
     },
     {{320, 180, kNoCamera}, {1, 1, Rgb{253, 1, 1}}, {638, 358, Rgb{253, 1, 1}}, {40, 180, Rgb{102, 14, 17}}}},
    {"a group at alpha 0 hides everything in it",
     [](Engine& e) {
       Object& group = widget(canvas(e), {0, 0, 1280, 720});
       group.add<CanvasGroup>().alpha = 0;
       image(group, {0, 0, 1280, 720}, kWhite);
     },
     {{320, 180, kNoCamera}}},
    {"the higher sorting order is on top though made first",
     [](Engine& e) {
       // The red canvas is made first, so drawing in order of creation would leave green on top.
       image(canvas(e, 2), {0, 0, 1280, 720}, kRed);
       image(canvas(e, 1), {0, 0, 1280, 720}, kGreen);
     },
     {{320, 180, kRedPx}}},
    {"a disabled canvas draws nothing",
     [](Engine& e) {
       Object& c = canvas(e);
       image(c, {0, 0, 1280, 720}, kRed);
       // Only the Canvas component is switched off; its object and the image below stay active, so
       // the image must go because its canvas is disabled.
       c.get<Canvas>()->setEnabled(false);
     },
     {{320, 180, kNoCamera}}},
    {"an inactive image draws nothing",
     [](Engine& e) {
       image(canvas(e), {0, 0, 1280, 720}, kRed).object().setActive(false);
     },
     {{320, 180, kNoCamera}}},
    {"a scrolling list clips its content to its rectangle",
     [](Engine& e) {
       Object& list = widget(canvas(e), {200, 200, 200, 200});
       list.add<ScrollList>().contentLength = 800;
       // The image is 800 wide in a list of 200: unclipped it would reach from pixel 100 to 500,
       // but the list ends at 200. The probe at x = 250 is therefore inside the image and outside
       // the list.
       image(list, {0, 0, 800, 200}, kGreen);
     },
     {{150, 150, kGreenPx}, {250, 150, kNoCamera}, {150, 90, kNoCamera}}},
    {"a horizontal fill shows its left part",
     [](Engine& e) {
       auto& i = image(canvas(e), {200, 200, 400, 100}, kRed);
       i.fill = FillMethod::Horizontal;
       // The image spans pixels 100 to 300, so half of it ends at x = 200, midway between the two
       // probes.
       i.fillAmount = 0.5f;
     },
     {{150, 125, kRedPx}, {250, 125, kNoCamera}}},
    {"a radial fill runs clockwise from the top",
     [](Engine& e) {
       auto& i = image(canvas(e), {200, 200, 200, 200}, kRed);
       i.fill = FillMethod::Radial;
       // A quarter turn from the top covers the upper right quadrant around the middle, pixel
       // (150, 150). There is one probe in each quadrant, and only the one at (175, 125) is red.
       i.fillAmount = 0.25f;
     },
     {{175, 125, kRedPx}, {125, 125, kNoCamera}, {175, 175, kNoCamera}, {125, 175, kNoCamera}}},
    {"a stretched child fills its parent inset",
     [](Engine& e) {
       Object& parent = widget(canvas(e), {200, 200, 400, 200});
       // With stretch on, x and y are the inset from the parent's edges on both sides, and the
       // zero width and height do not matter. The child covers canvas (220, 220)-(580, 380),
       // pixels (110, 110)-(290, 190); the probes sit two or three pixels either side of its
       // corners.
       Object& child = widget(parent, {20, 20, 0, 0});
       child.get<RectTransform>()->stretch = true;
       child.add<Image>().color = kGreen;
     },
     {{112, 112, kGreenPx}, {107, 107, kNoCamera}, {288, 188, kGreenPx}, {293, 193, kNoCamera}}},
    {"an emissive box shows its own colour, unlit",
     [](Engine& e) {
       camera(e, {0, 0, 3});
       box(e, {0, 0, 0}, {0.2f, 0.8f, 0.4f, 1});
     },
     {{320, 180, Rgb{51, 204, 102}}}},
    {"the sky straight ahead is the horizon colour",
     [](Engine& e) {
       camera(e, {0, 0, 3});
     },
     {{320, 180, kHorizon}, {320, 2, kHorizon, true}}},
    {"a quad shows from behind too",
     [](Engine& e) {
       // The camera stands on the -z side and is turned round to face the origin. If back faces
       // were dropped for quads, the sky would show here.
       camera(e, {0, 0, -3}, 180);
       box(e, {0, 0, 0}, {0.2f, 0.8f, 0.4f, 1}, Shape::Quad);
     },
     {{320, 180, Rgb{51, 204, 102}}}},
    {"the camera with the highest depth is the view",
     [](Engine& e) {
       // Each camera has a box of its own colour in front of it, so the pixel tells which one was
       // used. The winner is made first, so taking the last camera made would show red.
       camera(e, {0, 0, 3}, 0, 1);
       camera(e, {20, 0, 3}, 0, 0);
       box(e, {0, 0, 0}, kGreen);
       box(e, {20, 0, 0}, kRed);
     },
     {{320, 180, kGreenPx}}},
    {"a disabled visual is not drawn",
     [](Engine& e) {
       camera(e, {0, 0, 3});
       box(e, {0, 0, 0}, kRed).setEnabled(false);
     },
     {{320, 180, kHorizon}}},
    {"a ModelView draws its inactive model in its rectangle, and nothing round it",
     [](Engine& e) { modelView(e, canvas(e)); },
     {{320, 180, kGreenPx}, {205, 105, kNoCamera}, {100, 50, kNoCamera}, {320, 280, kNoCamera}}},
    {"a ModelView's near part hides its far one: the model has depth of its own, the window none",
     [](Engine& e) {
       ModelView& mv = modelView(e, canvas(e));
       auto& near = mv.model->createChild("Near").add<Visual>();
       near.transform().localPosition = {0, 0, 1};
       // Its front face is at z = 1.2, 1.8 m from the view's eye, and covers about 66 pixels, x
       // from 287 to 353. So pixel 320 falls on it, while 365 is past its edge and still on the
       // green box.
       near.transform().localScale = Vec3{0.4f};
       near.color = kRed;  // lit, so drawn before the emissive green behind it
     },
     {{320, 180, kGreenPx, true}, {365, 180, kGreenPx}}},
    {"what is drawn after a ModelView covers it, what is drawn before lies under it",
     [](Engine& e) {
       Object& c = canvas(e);
       // Blue, model and red are siblings, drawn in the order they are made. The red covers pixels
       // 200 to 310, hiding the left of the green box; the probe at (430, 250) is in the view but
       // off the box, so the blue shows through there.
       image(c, {400, 200, 480, 320}, {0, 0, 1, 1});
       modelView(e, c);
       image(c, {400, 200, 220, 320}, kRed);
     },
     {{290, 180, kRedPx}, {345, 180, kGreenPx}, {430, 250, Rgb{0, 0, 255}}}},
    {"the UI is drawn over the world",
     [](Engine& e) {
       camera(e, {0, 0, 3});
       box(e, {0, 0, 0}, kRed);
       // Pixels (300, 170)-(340, 190), smaller than the box behind it, so that the probe at y =
       // 200 still finds the world.
       image(canvas(e), {600, 340, 80, 40}, kGreen);
     },
     {{320, 180, kGreenPx}, {320, 200, kRedPx}}},
};

// The window and the renderer are shared by the whole suite, so what one test leaves in the
// renderer is there for the next; the scenes are not shared, as each test makes its own Engine.
class RendererPixels : public GlTest {};

TEST_F(RendererPixels, SmallScenes) {
  for (const PixelCase& c : kCases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    c.build(engine);
    const RgbImage shot = draw(engine);
    // Asserted before any probe is read, because pixel() does not check its coordinates against
    // the image.
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    for (const Probe& p : c.probes) {
      const Rgb got = pixel(shot, p.x, p.y);
      // Summed over the three channels: a match may be off by 6 in total, enough for rounding, and
      // a pixel that must differ has to be more than 30 away.
      const int diff = std::abs(got.r - p.expected.r) + std::abs(got.g - p.expected.g) + std::abs(got.b - p.expected.b);
      if (p.differs)
        EXPECT_GT(diff, 30) << "at " << p.x << "," << p.y << ": " << got;
      else
        EXPECT_LE(diff, 6) << "at " << p.x << "," << p.y << ": " << got << " expected " << p.expected;
    }
  }
}

// Mirroring an object turns its triangles round; drawn right, a box mirrored across
// its own middle looks just like the box (drawn wrong, its inside would show, unlit).
// What the view cannot see is left out, and what it sees is drawn in few calls: shapes of
// one kind and material share one.
TEST_F(RendererPixels, OnlyWhatTheViewSeesIsDrawnInBatches) {
  Engine engine;
  camera(engine, {0, 0, 3});
  // Five columns, x from -2 to 2, and four rows, y from -2 to 1, all 7 m in front of the camera.
  // They are alike in shape, colour and material, so that they can share a call.
  for (int i = 0; i < 20; ++i) {
    const int column = i % 5, row = i / 5;
    box(engine, {static_cast<float>(column - 2), static_cast<float>(row - 2), -4}, kGreen);
  }
  box(engine, {0, 0, 12}, kRed);     // behind the camera
  box(engine, {40, 0, -4}, kRed);    // far off to the right
  box(engine, {0, 0, -5000}, kRed);  // beyond the draw distance
  draw(engine);
  // Read after draw(), as the numbers belong to the frame last drawn; the picture itself is not
  // needed.
  const RenderStats& s = renderer_->lastFrame();
  EXPECT_EQ(s.objects, 20);
  EXPECT_EQ(s.culled, 3);
  EXPECT_LE(s.drawCalls, 4) << "twenty boxes alike, one call; the sky, the stretch to the window";
}

TEST_F(RendererPixels, AMirroredBoxLooksLikeTheBox) {
  auto centre = [&](Vec3 scale) {
    Engine engine;
    camera(engine, {0, 0, 3});
    Visual& v = box(engine, {0, 0, 0}, {0.8f, 0.6f, 0.4f, 1});
    // box() makes it emissive, and then every face would have the same colour and a wrongly drawn
    // inside would go unnoticed.
    v.emissive = false;
    v.transform().localScale = scale;
    return pixel(draw(engine), 320, 180);
  };
  const Rgb plain = centre({1, 1, 1}), mirrored = centre({-1, 1, 1});
  EXPECT_LE(std::abs(plain.r - mirrored.r) + std::abs(plain.g - mirrored.g) + std::abs(plain.b - mirrored.b), 3)
      << plain << " vs " << mirrored;
}

// Weighted brightness from 0 to 255; the weights add up to 1.
float luminance(Rgb c) {
  return 0.3f * static_cast<float>(c.r) + 0.59f * static_cast<float>(c.g) + 0.11f * static_cast<float>(c.b);
}
// From 0 for a grey to 1 for a pure colour. Black has no largest channel to divide by and counts
// as grey.
float saturation(Rgb c) {
  const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  return hi == 0 ? 0.0f : static_cast<float>(hi - lo) / static_cast<float>(hi);
}

TEST_F(RendererPixels, ButtonsShowHoverPressAndDisabled) {
  const Vec2 inside{260, 250};  // left of the label
  auto shoot = [&](bool hover, bool held, bool usable) {
    Engine engine;
    Object& b = widget(canvas(engine), {200, 200, 400, 100});
    b.add<Image>().color = {0.2f, 0.4f, 0.8f, 1};
    b.add<Button>().interactable = usable;
    // The pointer is in canvas units, like the button's rectangle, and is halved below to get the
    // pixel. The corner (0, 0) is well off the button.
    engine.input().pointerPosition = hover ? inside : Vec2{0, 0};
    engine.input().pointerHeld = held;
    return pixel(draw(engine), static_cast<int>(inside.x / 2), static_cast<int>(inside.y / 2));
  };
  const Rgb normal = shoot(false, false, true), hover = shoot(true, false, true), pressed = shoot(true, true, true);
  // Hovered and held as well, so being disabled has to win over both. The button's own colour has
  // a saturation of (0.8 - 0.2) / 0.8 = 0.75.
  const Rgb disabled = shoot(true, true, false);
  EXPECT_GT(normal.b, normal.r);  // still its own blue
  EXPECT_GT(luminance(hover), luminance(normal) + 10) << hover << " vs " << normal;
  EXPECT_LT(luminance(pressed), luminance(normal) - 10) << pressed << " vs " << normal;
  EXPECT_LT(saturation(disabled), saturation(normal) - 0.2f) << disabled << " vs " << normal;
  // Held down away from the button: not pressed.
  EXPECT_EQ(luminance(shoot(false, true, true)), luminance(normal));
}

TEST_F(RendererPixels, HighlightPulsesWithRealTime) {
  auto glowAt = [&](double seconds) {
    Engine engine;
    // The image covers pixels (200, 150)-(400, 200). The probe is above it, so the image's own red
    // cannot be taken for the glow.
    image(canvas(engine), {400, 300, 400, 100}, kRed).object().add<HighlightAnimation>();
    engine.run(seconds, 0.05);
    return pixel(draw(engine), 300, 146);  // 4 pixels above the middle of the image's top edge
  };
  const Rgb low = glowAt(0), high = glowAt(0.6);  // the pulse's trough and crest
  EXPECT_LE(std::abs(low.r - kNoCamera.r), 3) << low;
  EXPECT_GT(high.r, kNoCamera.r + 40) << high;
  EXPECT_GT(high.r, high.b);  // a warm glow
}

TEST_F(RendererPixels, TextIsDrawnInsideItsRectangleWhereItsAlignmentSays) {
  const Rect box{200, 200, 600, 100};  // pixels 100..400 x 100..150
  struct Case {
    TextAlign align;
    float minX, maxX;  // where the middle of the drawn pixels may lie
  } cases[] = {{TextAlign::Left, 100, 180}, {TextAlign::Center, 235, 265}, {TextAlign::Right, 320, 400}};
  for (const Case& c : cases) {
    Engine engine;
    auto& t = widget(canvas(engine), box).add<Text>();
    // H is symmetric, so the mean x of the bright pixels is close to the middle of the text.
    t.text = "HHHH";
    t.fontSize = 60;
    t.align = c.align;
    const RgbImage shot = draw(engine);
    int lit = 0, outside = 0;
    double sumX = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // Keeps the bright pixels of the letters and drops the background, whose red is 20, along
        // with the faint edges.
        if (pixel(shot, x, y).r < 128) continue;
        const bool in = x >= 100 && x < 400 && y >= 100 && y < 150;
        (in ? lit : outside)++;
        sumX += x;
      }
    EXPECT_GT(lit, 200);
    EXPECT_EQ(outside, 0);
    // The checks above do not stop the test, so with no text drawn this is still reached and must
    // not divide by zero.
    const double midX = lit > 0 ? sumX / lit : 0;
    EXPECT_GE(midX, c.minX);
    EXPECT_LE(midX, c.maxX);
  }
}

TEST_F(RendererPixels, Text3DIsDrawnInTheWorld) {
  Engine engine;
  camera(engine, {0, 0, 3});
  auto& t = engine.activeScene().createObject("Label").add<Text3D>();
  t.text = "00:30";
  t.color = kRed;
  t.characterSize = 0.6f;
  const RgbImage shot = draw(engine);
  int red = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (const Rgb p = pixel(shot, x, y); p.r > 200 && p.g < 80) ++red;
  EXPECT_GT(red, 300);
}

}  // namespace
}  // namespace sp
