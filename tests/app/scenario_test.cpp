// The scenario language against a tiny scene of its own.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/scenario.h"
#include "engine/engine.h"
#include "engine/ui/widgets.h"

namespace sp::sim {
namespace {

class TinyGame : public Host {
 public:
  TinyGame() { start(); }
  Engine& engine() override { return *engine_; }
  void restart() override {
    auto prefs = std::move(prefs_);
    start();
  }

 private:
  void start() {
    EngineOptions o;
    engine_.reset();
    engine_ = std::make_unique<Engine>(std::move(o));
    engine_->scenes().setBuildList({{"Menu", [](Scene& s) {
                                       Object& canvas = s.createObject("Canvas");
                                       canvas.add<Canvas>();
                                       Object& label = canvas.createChild("Label");
                                       label.add<Text>().text = "Hello";
                                       Object& b = canvas.createChild("Counter");
                                       auto& button = b.add<Button>();
                                       button.onClick.addListener(*label.get<Text>(), [](Text& t) { t.text += "!"; });
                                       canvas.createChild("Twin");
                                       canvas.createChild("Twin");
                                       b.engine().prefs().setInt("Visits", b.engine().prefs().getInt("Visits") + 1);
                                     }}});
  }
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Engine> engine_;
};

struct Script {
  TinyGame game;
  std::ostringstream out;
  ScenarioRunner runner{game, out};
  int text(const std::string& script) { return runner.runText(script, "t.scn"); }
};

TEST(Scenario, DrivesButtonsKeysTimeAndChecksWhatItSees) {
  Script r;
  EXPECT_EQ(r.text("load Menu\n"
                   "expect scene Menu\n"
                   "press Counter   # by unique name\n"
                   "press Canvas/Counter\n"
                   "expect text Label \"Hello!!\"\n"
                   "expect text Canvas/Label contains \"llo\"\n"
                   "set PlayerCoins 250\n"
                   "set Volume 0.5\n"
                   "expect key PlayerCoins == 250\n"
                   "expect key Volume < 0.6\n"
                   "expect key Missing == missing\n"
                   "run 2s\n"
                   "run 3f\n"
                   "hold Space\n"
                   "expect active Label true\n"),
            0)
      << r.out.str();
}

TEST(Scenario, StopsAtTheFirstFailureWithFileAndLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"load Menu\nexpect text Label \"Bye\"\nexpect scene Menu\n", "t.scn:2: text of 'Canvas/Label' is \"Hello\""},
      {"load Nowhere\n", "t.scn:1: scene 'Nowhere' is not in the build list"},
      {"load Menu\npress Twin\n", "t.scn:2: the name 'Twin' is not unique: Canvas/Twin Canvas/Twin"},
      {"fly away\n", "t.scn:1: unknown command 'fly'"},
      {"echo \"open\n", "t.scn:1: a quoted text is not closed"},
      {"hold Hyperspace\n", "t.scn:1: no key named 'Hyperspace'"},
      {"load Menu\nexpect key Visits > 1\n", "t.scn:2: key Visits is 1, expected > 1"},
  };
  for (const auto& c : cases) {
    Script r;
    EXPECT_EQ(r.text(c.script), 1) << c.script;
    EXPECT_NE(r.out.str().find(c.message), std::string::npos) << r.out.str();
  }
}

TEST(Scenario, DumpsTheWholeStateAsJson) {
  Script r;
  ASSERT_EQ(r.text("load Menu\npress Counter\n"), 0);
  const nlohmann::json state = dumpState(r.game.engine());
  EXPECT_EQ(state["scene"], "Menu");
  EXPECT_EQ(state["keys"]["Visits"], 1);
  bool sawLabel = false;
  for (const auto& o : state["objects"])
    if (o["path"] == "Canvas/Label") {
      sawLabel = true;
      EXPECT_EQ(o["text"]["text"], "Hello!");
    }
  EXPECT_TRUE(sawLabel);
}

}  // namespace
}  // namespace sp::sim
