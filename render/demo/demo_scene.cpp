/*
 * Builds a sample scene in code: a 3D world of textured shapes with a swaying camera, and an
 * interface of panels, buttons, bars and lists over it. Small helpers create an object, add its
 * component and return a reference, so the builders can nest calls and adjust the result. The busy
 * option adds many more shapes and widgets on top of the same base scene. Its shapes draw their
 * places, sizes and colours from a seeded number sequence, so the order of those draws is part of
 * the result.
 */
#include "render/demo/demo_scene.h"

#include <cmath>
#include <cstdint>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "engine/visual.h"

namespace sp {

namespace {

// Turns its object about Y, and sways a camera, so that frames differ.
struct Spinner : Component {
  float degreesPerSecond = 30;
  void update() override {
    // Scaling by the frame's time keeps the speed the same at any frame rate: 30 degrees a second
    // is 0.5 degrees in a frame of 1/60 s. The turn is added to the current rotation, so the
    // starting yaw is kept.
    transform().localRotation =
        transform().localRotation * yawPitch(degreesPerSecond * static_cast<float>(time().deltaTime()));
  }
};

// Moves from a remembered base instead of adding to the current position, so it cannot drift.
// Position and yaw share one sine with a period of 2 pi / 0.4 = 15.7 s: at its peak the object is
// 0.8 to the side and turned 4 degrees. The rotation is overwritten each frame, so the -9 pitch
// has to match the one buildWorld gives the camera.
struct Sway : Component {
  Vec3 base{0, 0, 0};
  void start() override { base = transform().localPosition; }
  void update() override {
    const auto t = static_cast<float>(time().time());
    transform().localPosition = base + Vec3{std::sin(t * 0.4f) * 0.8f, 0, 0};
    transform().localRotation = yawPitch(std::sin(t * 0.4f) * 4.0f, -9.0f);
  }
};

// Position is the middle of the shape, so one standing on the floor at y = 0 needs half its height
// as y. Returns the object, so that callers can add components or a picture.
Object& shape(Scene& scene, const std::string& name, Shape s, Vec3 position, Vec3 size, Color color, float yaw = 0,
              Material material = Material::Plain) {
  Object& o = scene.createObject(name);
  o.transform().localPosition = position;
  o.transform().localRotation = yawPitch(yaw);
  auto& v = o.add<Visual>();
  v.shape = s;
  v.size = size;
  v.color = color;
  v.material = material;
  return o;
}

// The rectangle is relative to the parent's, as with the rows laid out inside the panel.
Object& widget(Object& parent, const std::string& name, Rect rect) {
  Object& o = parent.createChild(name);
  o.add<RectTransform>().rect = rect;
  return o;
}

Image& image(Object& o, Color color, std::string picture = {}) {
  auto& i = o.add<Image>();
  i.color = color;
  i.picture = std::move(picture);
  return i;
}

Text& text(Object& o, std::string s, float size, TextAlign align = TextAlign::Center, Color color = kWhite) {
  auto& t = o.add<Text>();
  t.text = std::move(s);
  t.fontSize = size;
  t.align = align;
  t.color = color;
  return t;
}

// The background and Button sit on one object, and the label is a stretched child, so it follows
// the button's size.
Object& button(Object& parent, const std::string& name, Rect rect, Color color, const std::string& label) {
  Object& b = widget(parent, name, rect);
  image(b, color);
  b.add<Button>();
  Object& l = widget(b, "Text", {0, 0, 0, 0});
  l.get<RectTransform>()->stretch = true;
  text(l, label, 30);
  return b;
}

// A fixed sequence of numbers in [0, 1): the busy scene is the same every run.
struct Lcg {
  std::uint32_t state;
  float next() {
    // Unsigned arithmetic wraps at 2^32, as the generator needs. The low bits of such a generator
    // repeat soonest, so they are shifted out; the 24 bits left fit a float exactly, and the
    // largest, 16777215 / 16777216, stays below 1.
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

void buildWorld(Scene& scene, DemoOptions options) {
  Object& cam = scene.createObject("Main Camera");
  cam.setTag(kMainCameraTag);
  // Sway takes its base from this position when it starts, so the camera swings about x = 0.
  cam.transform().localPosition = {0, 2.2f, 9};
  cam.transform().localRotation = yawPitch(0, -9);
  cam.add<Camera>().fieldOfView = 60;
  cam.add<Sway>();

  shape(scene, "Floor", Shape::Box, {0, -0.1f, 0}, {60, 0.2f, 60}, Color{0.62f, 0.66f, 0.6f, 1}, 0, Material::Concrete)
      .get<Visual>()
      ->picture = "floor_tiles";
  // The ground patches are 0.02 thick with their middle at 0.005, so their tops lie at 0.015, just
  // above the floor's top at 0, and the surfaces do not coincide and flicker.
  shape(scene, "Road", Shape::Box, {6, 0.005f, 0}, {4, 0.02f, 40}, Color{0.3f, 0.31f, 0.33f, 1}, 0, Material::Asphalt);
  shape(scene, "Lawn", Shape::Box, {-8, 0.005f, 3}, {6, 0.02f, 8}, Color{0.3f, 0.5f, 0.22f, 1}, 0, Material::Grass);
  shape(scene, "Sand", Shape::Box, {-8, 0.005f, -6}, {6, 0.02f, 6}, Color{0.82f, 0.74f, 0.55f, 1}, 0, Material::Sand);
  shape(scene, "WallBack", Shape::Box, {0, 2, -14}, {30, 4, 0.5f}, Color{0.66f, 0.36f, 0.28f, 1}, 0, Material::Brick);
  shape(scene, "WallLeft", Shape::Box, {-14, 2, -2}, {0.5f, 4, 24}, Color{0.8f, 0.76f, 0.68f, 1}, 0, Material::Plaster);
  shape(scene, "Deck", Shape::Box, {-5, 0.15f, -9}, {5, 0.3f, 3}, Color{0.6f, 0.44f, 0.28f, 1}, 0, Material::Wood);
  shape(scene, "Awning", Shape::Box, {-5, 2.6f, -10}, {5, 0.1f, 2}, Color{0.3f, 0.45f, 0.6f, 1}, 0, Material::Fabric);
  shape(scene, "Crate", Shape::Box, {-1.4f, 0.5f, 2.2f}, {1, 1, 1}, Color{0.62f, 0.46f, 0.28f, 1}, 15, Material::Crate)
      .add<Spinner>();
  shape(scene, "CrateBig", Shape::Box, {-1.6f, 0.75f, -4.5f}, {1.5f, 1.5f, 1.5f}, Color{0.5f, 0.52f, 0.55f, 1}, -10,
        Material::Metal);
  // Stacked by hand: the big crate's top is at 0.75 + 0.75 = 1.5, and half of this one's height,
  // 0.4, puts its middle at 1.9.
  shape(scene, "CrateTop", Shape::Box, {-1.6f, 1.9f, -4.5f}, {0.8f, 0.8f, 0.8f}, Color{0.62f, 0.46f, 0.28f, 1}, 25,
        Material::Crate);
  shape(scene, "Ball", Shape::Sphere, {0.6f, 0.6f, 1.2f}, {1.2f, 1.2f, 1.2f}, Color{0.25f, 0.45f, 0.85f, 1});
  shape(scene, "Barrel", Shape::Cylinder, {3.6f, 0.6f, 0.5f}, {0.8f, 1.2f, 0.8f}, Color{0.8f, 0.22f, 0.12f, 1}, 0,
        Material::Barrel);
  Object& enemy =
      shape(scene, "Enemy", Shape::Capsule, {1.8f, 1, -3}, {0.8f, 2, 0.8f}, Color{0.75f, 0.2f, 0.2f, 1}, -20);
  Object& visor = enemy.createChild("Visor");
  visor.transform().localPosition = {0, 0.55f, -0.36f};
  auto& v = visor.add<Visual>();
  v.size = {0.5f, 0.14f, 0.1f};
  v.color = {1.0f, 0.85f, 0.2f, 1};
  v.emissive = true;
  Object& label = enemy.createChild("Name");
  label.transform().localPosition = {0, 1.45f, 0};
  // Cancels the enemy's yaw of -20, so the name stays square to the world axes while the body is
  // turned.
  label.transform().localRotation = yawPitch(20);
  auto& t3 = label.add<Text3D>();
  t3.text = "ENEMY";
  t3.color = {1.0f, 0.35f, 0.3f, 1};
  t3.characterSize = 0.2f;
  shape(scene, "Sign", Shape::Quad, {5.5f, 1.5f, -5}, {2, 1.2f, 0}, Color{0.9f, 0.9f, 0.95f, 1}, -30)
      .get<Visual>()
      ->picture = "sign_arrows";

  // Everything above is the same with or without the busy option.
  if (!options.busy) return;
  // The fixed seed makes the layout repeatable. Each box takes seven numbers: x, z, size, three
  // colour parts and yaw; taking one more or one fewer shifts every shape that follows.
  Lcg rng{12345};
  for (int i = 0; i < 150; ++i) {
    const float x = -12 + 24 * rng.next(), z = -13 + 10 * rng.next();
    const float s = 0.5f + 1.5f * rng.next();
    // Braced initialisers are evaluated from left to right, so the three draws keep their order.
    const Color c{0.4f + 0.5f * rng.next(), 0.4f + 0.4f * rng.next(), 0.3f + 0.4f * rng.next(), 1};
    // s / 2 as height rests a box of any size on the floor.
    shape(scene, "Box" + std::to_string(i), Shape::Box, {x, s / 2, z}, {s, s, s}, c, 360 * rng.next());
  }
  for (int i = 0; i < 20; ++i) {
    const float x = -10 + 20 * rng.next(), z = -10 + 9 * rng.next();
    shape(scene, "Capsule" + std::to_string(i), Shape::Capsule, {x, 1, z}, {0.8f, 2, 0.8f},
          Color{0.7f, 0.25f + 0.3f * rng.next(), 0.2f, 1}, 360 * rng.next());
  }
}

void buildUi(Scene& scene, DemoOptions options) {
  Object& canvas = scene.createObject("Canvas");
  canvas.add<Canvas>();
  // Covers the whole reference canvas, which the coordinates of the widgets below are laid out
  // for.
  canvas.add<RectTransform>().rect = {0, 0, kReferenceWidth, kReferenceHeight};

  Object& panel = widget(canvas, "Panel", {40, 110, 420, 520});
  image(panel, Color{0.05f, 0.07f, 0.1f, 0.78f});
  text(widget(panel, "Title", {20, 14, 380, 64}), "Renderer demo", 44);
  button(panel, "PlayButton", {40, 100, 340, 70}, Color{0.18f, 0.68f, 0.3f, 1}, "Play").add<HighlightAnimation>();
  Object& shop = button(panel, "ShopButton", {40, 190, 340, 70}, Color{0.2f, 0.42f, 0.9f, 1}, "Shop");
  // Centred in the button's height: 15 + 40 + 15 = 70.
  image(widget(shop, "Coin", {14, 15, 40, 40}), kWhite, "coin");
  button(panel, "QuitButton", {40, 280, 340, 70}, Color{0.86f, 0.24f, 0.2f, 1}, "Quit");
  Object& toggle = widget(panel, "MusicToggle", {40, 370, 340, 44});
  toggle.add<Toggle>().setIsOnWithoutNotify(true);
  text(widget(toggle, "Label", {56, 0, 280, 44}), "Music", 26, TextAlign::Left);
  Object& slider = widget(panel, "VolumeSlider", {40, 440, 340, 36});
  slider.add<Slider>().setValueWithoutNotify(0.6f);

  Object& hud = widget(canvas, "Hud", {0, 0, kReferenceWidth, kReferenceHeight});
  hud.add<CanvasGroup>().alpha = 0.95f;
  Object& bar = widget(hud, "HealthBar", {860, 30, 380, 30});
  image(bar, Color{0.08f, 0.08f, 0.1f, 0.85f});
  Object& fillObject = widget(bar, "Fill", {3, 3, 0, 0});
  fillObject.get<RectTransform>()->stretch = true;
  auto& fill = image(fillObject, Color{0.9f, 0.2f, 0.22f, 1});
  fill.fill = FillMethod::Horizontal;
  // Matches the "70 / 100" text, which is a separate string: change both together.
  fill.fillAmount = 0.7f;
  text(widget(bar, "Value", {0, 0, 0, 0}), "70 / 100", 20).object().get<RectTransform>()->stretch = true;
  // 620 + 20 and 340 + 20 put its middle at (640, 360), the centre of the canvas.
  image(widget(hud, "Crosshair", {620, 340, 40, 40}), kWhite, "crosshair");
  image(widget(hud, "CoinIcon", {860, 74, 36, 36}), kWhite, "coin");
  text(widget(hud, "Coins", {904, 74, 200, 36}), "1250", 28, TextAlign::Left, Color{1, 0.9f, 0.5f, 1});
  Object& locked = widget(hud, "LockedButton", {860, 124, 84, 84});
  image(locked, Color{0.35f, 0.38f, 0.45f, 1});
  locked.add<Button>().interactable = false;
  image(widget(locked, "Lock", {14, 12, 56, 56}), kWhite, "icon_lock");
  auto& cooldown = image(widget(hud, "Grenade", {960, 124, 84, 84}), kWhite, "grenade_icon");
  cooldown.fill = FillMethod::Radial;
  cooldown.fillAmount = 0.65f;
  image(widget(hud, "Medal", {1060, 124, 84, 84}), Color{1, 0.8f, 0.3f, 1}, "circle");

  Object& list = widget(hud, "Levels", {860, 226, 380, 100});
  image(list, Color{0, 0, 0, 0.35f});
  auto& scroll = list.add<ScrollList>();
  // Ten buttons at a pitch of 90 plus the left margin of 10 make 910. The last button ends at 10 +
  // 810 + 80 = 900, leaving the same margin on the right; the list is only 380 wide, so there is
  // something to scroll.
  scroll.contentLength = 90 * 10 + 10;
  scroll.setNormalizedPosition({0.25f, 0});
  for (int i = 0; i < 10; ++i) {
    Object& b = button(list, "Level" + std::to_string(i + 1), {10.0f + 90.0f * static_cast<float>(i), 10, 80, 80},
                       Color{0.25f + 0.05f * static_cast<float>(i), 0.3f, 0.6f, 1}, std::to_string(i + 1));
    // Levels 7 to 10 are disabled, so both button states appear in one list.
    if (i >= 6) b.get<Button>()->interactable = false;
  }
  text(widget(hud, "Hint", {860, 340, 380, 96}),
       "Long lines wrap at spaces inside their rectangle; this one is left aligned at twenty units.", 20,
       TextAlign::Left, Color{0.9f, 0.92f, 0.95f, 1});

  // A model drawn in the interface only: its object stays inactive.
  Object& model = scene.createObject("PreviewModel");
  model.transform().localPosition = {0, -50, 0};
  auto& body = model.add<Visual>();
  body.size = {0.5f, 0.5f, 0.5f};
  body.color = Color{0.62f, 0.46f, 0.28f, 1};
  body.material = Material::Crate;
  Object& drum = model.createChild("Drum");
  // A child of the model, so the drum moves with the body and is switched off along with it.
  drum.transform().localPosition = {0.45f, 0, 0};
  auto& drumLook = drum.add<Visual>();
  drumLook.shape = Shape::Cylinder;
  drumLook.size = {0.3f, 0.5f, 0.3f};
  drumLook.color = Color{0.2f, 0.45f, 0.3f, 1};
  drumLook.material = Material::Barrel;
  model.setActive(false);
  Object& preview = widget(hud, "Preview", {1100, 440, 160, 120});
  image(preview, Color{0.05f, 0.07f, 0.1f, 0.6f});
  auto& view = preview.add<ModelView>();
  view.model = model;
  view.distance = 2.2f;

  Object& overlay = scene.createObject("Overlay");
  // A second canvas with a higher sorting order, so the banner comes after the main canvas
  // whatever is added there.
  overlay.add<Canvas>().sortingOrder = 5;
  Object& banner = widget(overlay, "Banner", {440, 650, 400, 56});
  image(banner, Color{0.12f, 0.12f, 0.14f, 0.9f}, "banner");
  text(widget(banner, "Text", {0, 0, 400, 56}), "Overlay canvas, drawn last", 22);

  if (!options.busy) return;
  Object& grid = widget(canvas, "LevelGrid", {480, 440, 360, 200});
  image(grid, Color{0.05f, 0.07f, 0.1f, 0.6f});
  for (int i = 0; i < 24; ++i) {
    // Six columns by four rows. The pitch of 58 by 46 leaves 6 units between cells of 52 by 40: i
    // = 8 is row 1, column 2, at (126, 56). The last cell ends at (352, 188), inside the 360 by
    // 200 grid.
    const int row = i / 6, column = i % 6;
    const float x = 10.0f + 58.0f * static_cast<float>(column), y = 10.0f + 46.0f * static_cast<float>(row);
    Object& b =
        button(grid, "Cell" + std::to_string(i), {x, y, 52, 40}, Color{0.3f, 0.5f, 0.7f, 1}, std::to_string(i + 1));
    // Picks i = 4, 9, 14 and 19, the cells labelled 5, 10, 15 and 20.
    if (i % 5 == 4) b.add<HighlightAnimation>();
  }
  // Lines are 14 high at a pitch of 14, so the eight fill y = 12 to 124 without overlapping.
  for (int i = 0; i < 8; ++i)
    text(widget(canvas, "Kill" + std::to_string(i), {480, 12.0f + 14.0f * static_cast<float>(i), 320, 14}),
         "Player " + std::to_string(i) + " eliminated an enemy", 11, TextAlign::Left);
}

}  // namespace

void buildDemoScene(Scene& scene, DemoOptions options) {
  buildWorld(scene, options);
  buildUi(scene, options);
}

std::vector<SceneEntry> demoBuildList(DemoOptions options) {
  // The options are captured by value because the function in the list is called after this one
  // has returned.
  return {{"Demo", [options](Scene& s) { buildDemoScene(s, options); }}};
}

}  // namespace sp
