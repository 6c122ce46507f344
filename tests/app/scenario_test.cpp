// The scenario language against a tiny scene of its own.
#include "app/scenario.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/engine.h"
#include "engine/ui/widgets.h"

namespace sp::sim {
namespace {

// Runs short scenario scripts against a one-scene game and checks their exit value, their messages
// and the dumped state. TinyGame owns the engine and builds the Menu scene in code; Script joins
// it to a runner that writes into a string. A test passes script text in, gets 0 for success or 1
// for a failed line, then searches the output or looks at the engine directly. The scene's label,
// counter button and twin objects exist to be named by the scripts.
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
    // The old engine is destroyed before the new one is built. Assignment alone would construct
    // the new engine first, and two would be alive for a moment.
    engine_.reset();
    engine_ = std::make_unique<Engine>(std::move(o));
    engine_->scenes().setBuildList({{"Menu", [](Scene& s) {
                                       Object& canvas = s.createObject("Canvas");
                                       canvas.add<Canvas>();
                                       Object& label = canvas.createChild("Label");
                                       label.add<Text>().text = "Hello";
                                       Object& b = canvas.createChild("Counter");
                                       auto& button = b.add<Button>();
                                       // Each press adds one exclamation mark, so the label's text
                                       // tells how many presses got through.
                                       button.onClick.addListener(*label.get<Text>(), [](Text& t) { t.text += "!"; });
                                       // Two objects with one name and one path, for the script
                                       // that must be refused because a name is ambiguous.
                                       canvas.createChild("Twin");
                                       canvas.createChild("Twin");
                                       // Counts how often Menu was built: 1 after the first load.
                                       // The scripts use it as a key they did not set themselves.
                                       b.engine().prefs().setInt("Visits", b.engine().prefs().getInt("Visits") + 1);
                                     }}});
  }
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Engine> engine_;
};

struct Script {
  TinyGame game;
  std::ostringstream out;
  // Declared after game and out because it is constructed from both; members are initialised in
  // the order of declaration.
  ScenarioRunner runner{game, out};
  int text(const std::string& script) { return runner.runText(script, "t.scn"); }
};

TEST(Scenario, DrivesButtonsKeysTimeAndChecksWhatItSees) {
  Script r;
  // The button is pressed once by its name and once by its path, which gives the two exclamation
  // marks. A key that was never set is compared with the word missing.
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
      // Numbers beyond what their command can hold are refused, not converted.
      {"set Big 11111111111\n", "t.scn:1: '11111111111' is not a whole number from -2147483648 to 2147483647"},
      {"set Half int 1.5\n", "t.scn:1: '1.5' is not a whole number"},
      {"set Huge float 1e300\n", "t.scn:1: '1e300' is not a number that a float can hold"},
      {"set Key flaot 1\n", "t.scn:1: usage: set KEY [int|float] VALUE"},
      {"run 99999999999f\n", "t.scn:1: '99999999999f' is not a whole number of frames from 0 to 2147483647"},
      {"load 99999999999\n", "t.scn:1: scene '99999999999' is not in the build list"},
      {"date 99999999999-01-01\n", "t.scn:1: '99999999999-01-01' is not a date YYYY-MM-DD"},
      {"timescale 1e30\n", "t.scn:1: the time scale 1e30 was refused"},
      {"screen 2400\n", "t.scn:1: usage: screen W H"},
      {"screen 0 1080\n", "t.scn:1: screen: the size must be whole numbers"},
      {"screen 2400 1080 10 -1 0 0\n", "t.scn:1: screen: '-1' is not an inset"},
  };
  for (const auto& c : cases) {
    // A new game for each row, so no key or scene from an earlier script can influence the next
    // message.
    Script r;
    EXPECT_EQ(r.text(c.script), 1) << c.script;
    EXPECT_NE(r.out.str().find(c.message), std::string::npos) << r.out.str();
  }
}

TEST(Scenario, DumpsTextThatIsNotUtf8WithReplacementCharacters) {
  Script r;
  // The byte ff can never occur in UTF-8. Below, c3 opens a two-byte character and e2 80 the first
  // two bytes of a three-byte one, both cut short. A strict JSON writer throws on such text, so
  // each broken sequence has to become one replacement character, ef bf bd.
  ASSERT_EQ(r.text("load 0\nset \"Key\xff\" 1\n"), 0) << r.out.str();
  r.game.engine().log().error("weapons.toml:3:7: (got 'caf\xc3...')");  // a character cut in two
  r.game.engine().findByPath("Canvas/Label")->get<Text>()->text = "Hello\xe2\x80";
  ASSERT_EQ(r.text("dump\nprint Label\n"), 0) << r.out.str();
  const std::string out = r.out.str();
  EXPECT_NE(out.find("Key\xef\xbf\xbd"), std::string::npos) << out;
  EXPECT_NE(out.find("(got 'caf\xef\xbf\xbd...')"), std::string::npos);
  EXPECT_NE(out.find("\"text\": \"Hello\xef\xbf\xbd\""), std::string::npos);
}

TEST(Scenario, WhileTheGameIsSuspendedPressesAndLoadsDoNotReachItAndSaySo) {
  Script r;
  ASSERT_EQ(r.text("load Menu\n"), 0);
  App::Suspension hold = r.game.engine().app().suspend();
  for (const char* line : {"press Counter", "load Menu"}) {
    // Clears the previous round's output, so that the message found below comes from this command.
    r.out.str("");
    EXPECT_EQ(r.text(std::string("expect suspended true\n") + line + "\n"), 1) << line;
    EXPECT_NE(r.out.str().find("t.scn:2: the game is suspended under a full-screen ad: "), std::string::npos)
        << r.out.str();
  }
  hold.release();
  // One exclamation mark, not two: the press refused during the suspension was dropped and not
  // kept for later.
  EXPECT_EQ(r.text("expect suspended false\npress Counter\nexpect text Label \"Hello!\"\n"), 0) << r.out.str();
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
  // Without this the test would pass even if the label were absent from the dump, since the check
  // inside the loop would never run.
  EXPECT_TRUE(sawLabel);
}

}  // namespace
}  // namespace sp::sim
