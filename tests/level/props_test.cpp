// Props that need no level controller: the camera shaker, the keep-alive marker, the
// typed final-level message, key logging and the time-scale holder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui/widgets.h"
#include "level/cam_shake.h"
#include "level/dent_destroy.h"
#include "level/game_time_controller.h"
#include "level/key_detection.h"
#include "level/last_level_script.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

// Gives each prop a fresh engine, lets a known amount of engine time pass and checks what the prop
// leaves behind: a position, a text, log lines, surviving objects or the time scale. Time moves
// only through frame and run, so every wait is met by counting steps. A component does its first
// work in a frame after it is added, which is why the tests run a frame before they measure. Tests
// that check the edge of a wait use a finer step than the shared one.
constexpr double kStep = 0.05;

TEST(CamShake, AlternatesAboutTheRestPositionEveryThreeSeconds) {
  Engine engine;
  Object& cam = engine.activeScene().createObject("ShakeCam");
  cam.transform().setPosition({0, 2, 0});
  auto& shake = cam.add<CamShake>();
  shake.targetPositionOffset = {0, 0.1f, 0};
  // Placements switch sides and begin on the minus side while Return is false. Seven is odd, so
  // the last is on the minus side too, 2 - 0.1 = 1.9, and Return is left true, which makes the
  // next placement 2.1.
  engine.frame(kStep);  // starts: seven placements, the last one seen
  EXPECT_NEAR(cam.transform().position().y, 1.9f, 1e-5f);
  EXPECT_TRUE(shake.Return);
  // Stops one hundredth short of three seconds, and the next run crosses the mark. The pair pins
  // the change to the wait itself and not just to some time near it.
  engine.run(3.0 - 0.01, 0.005);
  EXPECT_NEAR(cam.transform().position().y, 1.9f, 1e-5f) << "no jump before 3 s";
  engine.run(0.01, 0.005);
  EXPECT_NEAR(cam.transform().position().y, 2.1f, 1e-5f);
  engine.run(3.0 - 0.01, 0.005);
  EXPECT_NEAR(cam.transform().position().y, 2.1f, 1e-5f);
  engine.run(0.01, 0.005);
  EXPECT_NEAR(cam.transform().position().y, 1.9f, 1e-5f);
  // Each placement is computed from this stored position and not from where the camera is now, so
  // the offsets cannot add up.
  EXPECT_EQ(shake.currentPosition, (Vec3{0, 2, 0})) << "the rest position never moves";
}

TEST(CamShake, StopsWhenItsObjectIsDeactivated) {
  Engine engine;
  Object& cam = engine.activeScene().createObject("ShakeCam");
  auto& shake = cam.add<CamShake>();
  shake.targetPositionOffset = {1, 0, 0};
  shake.Return = true;
  engine.frame(kStep);
  EXPECT_NEAR(cam.transform().position().x, 1.0f, 1e-5f) << "seven placements starting on + end on +";
  cam.setActive(false);
  // Seven seconds would take in two further placements, at 3 s and 6 s. Neither happens, because
  // deactivating the object ended its running sequence.
  engine.run(7.0, kStep);
  EXPECT_NEAR(cam.transform().position().x, 1.0f, 1e-5f);
  EXPECT_EQ(shake.sequenceCount(), 0u);
}

// The marked object moves out of its scene into the persistent one, while every load of the scene
// builds a new one. Nothing removes the earlier copy, so two loads leave two keepers; the unmarked
// object goes with its scene.
TEST(DentDestroy, EveryLoadOfItsSceneLeavesOneMoreSurvivor) {
  Engine engine;
  engine.scenes().setBuildList({{"Level",
                                 [](Scene& s) {
                                   s.createObject("Keeper").add<DentDestroy>();
                                   s.createObject("After").add<CamShake>();  // must still wake and start
                                 }},
                                {"Other", [](Scene& s) { s.createObject("Plain"); }}});
  ASSERT_TRUE(engine.scenes().load("Level"));
  // The requested scene is switched in during the first frame, and its start steps run in the
  // second.
  engine.frame(kStep);
  engine.frame(kStep);
  ASSERT_NE(engine.activeScene().findByPath("After"), nullptr);
  EXPECT_TRUE(engine.activeScene().findByPath("After")->get<CamShake>()->started());
  ASSERT_TRUE(engine.scenes().load("Level"));
  engine.frame(kStep);
  ASSERT_TRUE(engine.scenes().load("Other"));
  engine.frame(kStep);
  int keepers = 0;
  engine.scenes().persistent().forEachObject([&](Object& o) { keepers += o.name() == "Keeper"; });
  EXPECT_EQ(keepers, 2);
  EXPECT_EQ(engine.activeScene().findByPath("After"), nullptr);
}

struct TypingCase {
  std::string before, statement;
  // A case may repeat the final text to show that nothing more is appended.
  std::vector<std::string> shown;  // at 0, 0.1, 0.2 ... s after the start
};

class LastLevelTyping : public testing::TestWithParam<TypingCase> {};

TEST_P(LastLevelTyping, AppendsOneCharacterEveryTenthOfASecond) {
  const TypingCase& c = GetParam();
  Engine engine;
  Object& box = engine.activeScene().createObject("textBox");
  auto& text = box.add<Text>();
  text.text = c.before;
  Object& banner = engine.activeScene().createObject("lastLevelCanvas");
  // The script waits on a hidden object, so the typing clock begins when the banner is shown and
  // not when the scene is built.
  banner.setActive(false);
  auto& script = banner.add<LastLevelScript>();
  script.Statement = c.statement;
  script.textBox = &text;
  engine.frame(0.01);
  EXPECT_EQ(text.text, c.before) << "nothing before its object is shown";
  banner.setActive(true);
  // The first character appears in this very frame, without a wait, so entry 0 already holds it.
  engine.frame(0.01);  // starts
  for (std::size_t i = 0; i < c.shown.size(); ++i) {
    EXPECT_EQ(text.text, c.shown[i]) << "at " << i * 0.1 << " s";
    // Ten frames of 0.01 s make up one wait between characters.
    engine.runFrames(10, 0.01);
  }
  EXPECT_EQ(script.sequenceCount(), 0u) << "the typing ends after the last character";
}

// New characters follow what the box already holds: "Well " shows "Well d" at once and "Well done"
// 0.3 s later. An empty statement leaves the text alone and still ends the sequence.
INSTANTIATE_TEST_SUITE_P(Messages, LastLevelTyping,
                         testing::Values(TypingCase{"", "GG", {"G", "GG", "GG"}},
                                         TypingCase{"Well ", "done", {"Well d", "Well do", "Well don", "Well done"}},
                                         TypingCase{"kept", "", {"kept", "kept"}}),
                         [](const auto& row) {
                           return row.param.statement.empty()
                                      ? std::string("NothingToType")
                                      : testing_support::namePart(row.param.before + row.param.statement);
                         });

TEST(KeyDetection, LogsEveryHeldKeyEveryFrameInKeyCodeOrder) {
  Engine engine;
  engine.activeScene().createObject("Keys").add<KeyDetection>();
  engine.frame(kStep);  // starts
  // W is pressed before Space, yet Space is logged first: the order comes from the key codes, not
  // from the order of pressing. Two held keys over three frames give six lines.
  engine.input().setKey(KeyCode::W, true);
  engine.input().setKey(KeyCode::Space, true);
  engine.log().clear();
  engine.runFrames(3, kStep);
  std::vector<std::string> lines;
  for (const LogEntry& e : engine.log().entries()) lines.push_back(e.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"Key Is: Space", "Key Is: W", "Key Is: Space", "Key Is: W",
                                             "Key Is: Space", "Key Is: W"}));
  engine.input().releaseAll();
  engine.log().clear();
  engine.runFrames(3, kStep);
  EXPECT_TRUE(engine.log().entries().empty());
}

// The holder writes its scale again on every frame, including frames in which game time stands
// still, so a zero set by other code lasts only until the next frame.
TEST(GameTimeController, ImposesItsScaleOnEveryFrameEvenAtZero) {
  Engine engine;
  auto& holder = engine.activeScene().createObject("Time").add<GameTimeController>();
  holder.currentTimeScale = 0.5f;
  engine.frame(kStep);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.5f);
  engine.time().setTimeScale(0);  // a pause menu
  engine.frame(kStep);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.5f) << "a stopped game gets its scale back next frame";
  // An inactive holder no longer updates, so the zero set after this stays.
  holder.object().setActive(false);
  engine.time().setTimeScale(0);
  engine.frame(kStep);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.0f);
}

}  // namespace
}  // namespace sp
