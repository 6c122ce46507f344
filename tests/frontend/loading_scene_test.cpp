// LoadingScene: the banner and the pause, the level scene of each mode loaded in the
// background, the bar, and a mode that names no scene.
#include "frontend/loading_scene.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/saved_state.h"
#include "scene_kit.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

using test::kStep;
using test::widget;

// Neither empty nor full, so a bar the loader has not touched can be told from one it has reset or
// filled.
constexpr float kInitialFill = 0.25f;

// Records the bar as the frame leaves it: the last frame of the loader is seen only
// from inside, as the level scene switches in at its end.
class BarProbe : public Component {
 public:
  // Holds the vector by reference, so the vector has to outlive the scene that owns this
  // component.
  BarProbe(Ref<Image> bar, std::vector<float>& fills) : bar_(std::move(bar)), fills_(fills) {}

 protected:
  void update() override {
    // Adds one entry per frame while the bar exists, so the size of the vector is also a count of
    // frames.
    if (bar_) fills_.push_back(bar_->fillAmount);
  }

 private:
  Ref<Image> bar_;
  std::vector<float>& fills_;
};

struct LoaderScene {
  Ref<LoadingScene> loader;
  Ref<Image> bar;
  // Left null, no probe is created. A test that wants the record sets the pointer before it enters
  // the scene.
  std::vector<float>* fills = nullptr;
  void build(Scene& s) {
    Object& o = s.createObject("LoadingScene");
    loader = o.add<LoadingScene>();
    bar = widget<Image>(o, "progressBar");
    bar->fill = FillMethod::Horizontal;
    bar->fillAmount = kInitialFill;
    loader->progressBar = bar;
    loader->sceneToLoadOne = "ShootingLevels";
    loader->sceneToLoadTwo = "ZombiesLevels";
    loader->sceneToLoadThree = "BombLevels";
    if (fills) s.createObject("BarProbe").add<BarProbe>(bar, *fills);  // updated after the loader
  }
};

// The loader is captured by reference and filled in when "Loading" is entered. The order matters
// to the test that replaces the entry at index 2, the Shooting levels.
std::vector<SceneEntry> buildList(LoaderScene& loader) {
  // Each level scene gets one object with the scene's own name and is built in a single stage, so
  // its load finishes in one step.
  auto tiny = [](const char* name) { return SceneEntry{name, [name](Scene& s) { s.createObject(name); }}; };
  return {{"MainMenu", nullptr},
          {"Loading", [&loader](Scene& s) { loader.build(s); }},
          tiny("ShootingLevels"),
          tiny("ZombiesLevels"),
          tiny("BombLevels")};
}

class LoadingSceneTest : public ::testing::Test {
 protected:
  LoadingSceneTest() { engine.scenes().setBuildList(buildList(scene)); }
  void enter() { test::enter(engine, "Loading"); }
  float fill() { return scene.bar->fillAmount; }

  Engine engine;
  LoaderScene scene;
};

struct ModeCase {
  const char* name;
  int mode;
  const char* scene;
};

class ModeSceneTest : public LoadingSceneTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSceneTest, BarWaitsThenTheModesSceneLoadsInTheBackground) {
  const ModeCase& c = GetParam();
  std::vector<float> fills;  // outlives the scene
  scene.fills = &fills;
  engine.prefs().setInt(keys::SelectedMode, c.mode);
  engine.prefs().setInt(keys::SelectedLevel, 77);   // not the loader's business
  engine.prefs().setInt(keys::ZombieModeState, 0);  // nor is what is unlocked
  enter();                                          // the sequence starts in the second of these frames
  // Taken after enter(), when the sequence has already started, so the pause is measured from its
  // first frame.
  const Ticks started = engine.time().gameTicks();
  // Runs only the frames that end before 2.5 s. Counting in whole ticks avoids the rounding error
  // that adding up floating-point steps would bring.
  while (engine.time().gameTicks() + Time::toTicks(kStep) < started + Time::toTicks(2.5)) {
    engine.frame(kStep);
    EXPECT_FALSE(scene.loader->loadingOperation);
  }
  engine.frame(kStep);  // 2.5 s: the load starts
  ASSERT_TRUE(scene.loader->loadingOperation);
  EXPECT_EQ(scene.loader->loadingOperation->sceneName(), c.scene);
  // The loader goes away with its scene, so this copy keeps the load alive for the isDone() check
  // after the switch.
  const std::shared_ptr<AsyncLoad> load = scene.loader->loadingOperation;
  ASSERT_EQ(fills.size(), 26u);  // the start frame and 25 more
  for (float f : fills) EXPECT_FLOAT_EQ(f, kInitialFill);

  engine.frame(kStep);  // the data is ready (0.9): full, and the level scene switches in
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(engine.activeScene().name(), c.scene);
  // The Ref reads as empty because the loader was destroyed with its scene. From here on, the bar
  // can be judged only by what the probe recorded.
  EXPECT_FALSE(scene.loader);
  ASSERT_EQ(fills.size(), 27u);
  EXPECT_FLOAT_EQ(fills.back(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeSceneTest,
                         ::testing::Values(ModeCase{"Shooting", 1, "ShootingLevels"},
                                           ModeCase{"Zombies", 2, "ZombiesLevels"}, ModeCase{"Bomb", 3, "BombLevels"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LoadingSceneTest, TheBarFillsFrameByFrameAsTheLevelSceneIsBuilt) {
  // A level scene built as the game's are: its objects, then its navigation, then its props.
  std::vector<SceneEntry> list = buildList(scene);
  // Replaces the Shooting entry with a build of three stages, one finished per frame, so the bar
  // passes 1/3 and 2/3 before it is full.
  list[2].build = [](Scene& s) {
    s.createObject("Objects");
    s.addBuildStage([](Scene& st) { st.createObject("Navigation"); });
    s.addBuildStage([](Scene& st) { st.createObject("Props"); });
  };
  engine.scenes().setBuildList(std::move(list));
  std::vector<float> fills;
  scene.fills = &fills;
  engine.prefs().setInt(keys::SelectedMode, 1);
  enter();
  while (!scene.loader->loadingOperation && engine.time().time() < 5) engine.frame(kStep);
  // Entries before this index belong to the pause; those from here on were recorded while the
  // scene was loading.
  const std::size_t loadStarted = fills.size();
  // The limit of 10 frames turns a load that never finishes into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 10 && engine.activeScene().name() == "Loading"; ++i) engine.frame(kStep);
  ASSERT_EQ(engine.activeScene().name(), "ShootingLevels");
  const std::vector<float> rising(fills.begin() + static_cast<std::ptrdiff_t>(loadStarted), fills.end());
  ASSERT_EQ(rising.size(), 3u);
  EXPECT_FLOAT_EQ(rising[0], 1.0f / 3);
  EXPECT_FLOAT_EQ(rising[1], 2.0f / 3);
  EXPECT_FLOAT_EQ(rising[2], 1.0f) << "full as the data is ready; the level switches in at the end of that frame";
  for (const char* part : {"Objects", "Navigation", "Props"}) EXPECT_NE(engine.findByPath(part), nullptr) << part;
}

// An empty optional leaves the key out of the store altogether, which is a different case from a
// stored 0.
struct NoModeCase {
  const char* name;
  std::optional<int> stored;
};

class NoModeTest : public LoadingSceneTest, public ::testing::WithParamInterface<NoModeCase> {};

TEST_P(NoModeTest, LoaderWaitsForGoodAndSaysWhy) {
  if (GetParam().stored) engine.prefs().setInt(keys::SelectedMode, *GetParam().stored);
  enter();
  // Far longer than the 2.5 s pause, so a load that was merely late would show up.
  engine.run(30.0, kStep);
  EXPECT_EQ(engine.activeScene().name(), "Loading");
  EXPECT_FALSE(scene.loader->loadingOperation);
  EXPECT_FALSE(engine.scenes().loadPending());
  EXPECT_FLOAT_EQ(fill(), kInitialFill);
  // An absent key reads as 0, so the Missing and Zero cases expect the same message.
  const std::string value = std::to_string(GetParam().stored.value_or(0));
  // A count of exactly one after 30 s shows that the reason is logged once and not on each waiting
  // frame.
  EXPECT_EQ(engine.log().count("LoadingScene: SelectedMode is " + value +
                               ", not 1, 2 or 3, so there is no level scene to load; the loader stays waiting"),
            1u);
}

INSTANTIATE_TEST_SUITE_P(Values, NoModeTest,
                         ::testing::Values(NoModeCase{"Missing", std::nullopt}, NoModeCase{"Zero", 0},
                                           NoModeCase{"Four", 4}, NoModeCase{"Negative", -1}),
                         [](const auto& param) { return std::string(param.param.name); });

// The real time is the pause of 2.5 game seconds divided by the scale: 2.5 / 0.5 = 5.0 and 2.5 / 2
// = 1.25.
struct ScaleCase {
  float scale;
  double realSecondsBeforeLoad;  // at least this much real time passes first
};

class LoaderTimeScaleTest : public LoadingSceneTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(LoaderTimeScaleTest, PauseIsGameTimeAndTheScaleIsLeftAlone) {
  engine.prefs().setInt(keys::SelectedMode, 1);
  engine.time().setTimeScale(GetParam().scale);
  enter();
  // Stops two steps short of the expected moment, since enter() has already run frames of its own.
  engine.run(GetParam().realSecondsBeforeLoad - 2 * kStep, kStep);
  EXPECT_FALSE(scene.loader->loadingOperation);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), GetParam().scale);
  // Covers the rest of the pause as well as the frames the load and the scene switch need.
  engine.run(0.5, kStep);
  EXPECT_EQ(engine.activeScene().name(), "ShootingLevels");
}

INSTANTIATE_TEST_SUITE_P(Scales, LoaderTimeScaleTest,
                         ::testing::Values(ScaleCase{1.0f, 2.5}, ScaleCase{0.5f, 5.0}, ScaleCase{2.0f, 1.25}),
                         [](const auto& row) { return testing_support::rowName("Scale", row.param.scale); });

// At scale 0 game time stands still, so the pause never ends however much real time goes by.
TEST_F(LoadingSceneTest, PausedGameNeverLeavesTheLoader) {
  engine.prefs().setInt(keys::SelectedMode, 2);
  engine.time().setTimeScale(0.0f);
  enter();
  engine.run(60.0, kStep);
  EXPECT_EQ(engine.activeScene().name(), "Loading");
  EXPECT_FLOAT_EQ(fill(), kInitialFill);
}

// With the ads platform and the manager of a real run: the loading banner while the
// loader is up, the small banner back once the level scene has replaced it.
class LoaderBannerTest : public ::testing::Test {
 protected:
  LoaderBannerTest() {
    engine.scenes().setBuildList(buildList(scene));
    // The ads have to be started before the manager is asked for the small banner. With that
    // banner up, the test begins in the state a player would come from.
    test::startAds(engine, ads);
    AdManager::instance(engine)->ShowSmallBanner();
  }

  // True only if the medium rectangle is visible at the top right and the small banner is hidden.
  // The EXPECT reports a banner that does not exist, and the && chain then avoids dereferencing
  // it.
  bool loadingBannerShown() {
    const auto success = test::banner(ads, sdk::kMediumRectangleSize);
    const auto small = test::banner(ads, sdk::kBannerSize);
    EXPECT_TRUE(success && small);
    return success && small && success->visible && success->position == sdk::AdPosition::TopRight && !small->visible;
  }

  Engine engine;
  sdk::AdsPlatform ads{engine};
  LoaderScene scene;
};

TEST_F(LoaderBannerTest, BannerWhileLoadingAndGoneWithTheLoaderEveryTime) {
  ASSERT_TRUE(AdManager::instance(engine));
  ASSERT_FALSE(loadingBannerShown());
  engine.prefs().setInt(keys::SelectedMode, 3);
  // The second round enters the loader from the Bomb level scene, which shows that the banners
  // swap on every visit and not just the first.
  for (int entry = 0; entry < 2; ++entry) {
    test::enter(engine, "Loading");
    EXPECT_TRUE(loadingBannerShown()) << "entry " << entry;
    // After 2.4 s the pause is still running. The next 0.3 s cover its last frame, the load and
    // the switch to the level scene.
    engine.run(2.4, kStep);
    EXPECT_TRUE(loadingBannerShown());
    engine.run(0.3, kStep);
    ASSERT_EQ(engine.activeScene().name(), "BombLevels");
    EXPECT_FALSE(loadingBannerShown());
    EXPECT_TRUE(test::banner(ads, sdk::kBannerSize)->visible);
  }
}

}  // namespace
}  // namespace sp
