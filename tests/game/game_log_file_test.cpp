// The game's log file: every line of the run goes there, with where the content came
// from; a folder that cannot hold it is a warning, and the game plays on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "game/game.h"
#include "tests/prefs/temp_dir.h"
#include "tests/support/platform.h"

namespace sp {
namespace {

namespace fs = std::filesystem;

// Runs a whole game against a temporary folder and then looks for what the log kept: slurp reads
// the text back from disk, while the failing case asks the engine's log itself. Both tests skip
// where the platform keeps no log files. The options must be filled in before the Game is built
// from them.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GameLogFile, KeepsTheWholeLogAcrossARestart) {
  if (!testing_support::kHasLogFiles) GTEST_SKIP() << "the web game keeps no log file";
  testing_prefs::TempDir dir;
  GameOptions options;
  options.logFile = GameOptions::LogFileOptions{dir.path() / "state", "game", {}};
  Game game(options);
  game.launch();
  game.engine().runFrames(2);
  game.engine().log().info("before the restart");
  game.restart();
  game.engine().log().info("after the restart");
  // The game is still alive here, so its lines must already have reached the disk. A missing file
  // reads as empty text and fails the finds below.
  const std::string text = slurp(dir.path() / "state" / "game.log");
  EXPECT_NE(text.find("[info] content from "), std::string::npos) << text;
  EXPECT_NE(text.find("[info] before the restart"), std::string::npos) << text;
  EXPECT_NE(text.find("[info] after the restart"), std::string::npos) << text;
}

TEST(GameLogFile, AFolderThatFailsIsAWarningAndTheGamePlaysOn) {
  if (!testing_support::kHasLogFiles) GTEST_SKIP() << "the web game keeps no log file";
  testing_prefs::TempDir dir;
  // A regular file stands where the path needs a folder, so "state" cannot be created beneath it.
  std::ofstream(dir.path() / "file") << "x";
  GameOptions options;
  options.logFile = GameOptions::LogFileOptions{dir.path() / "file" / "state", "game", {}};
  Game game(options);
  game.launch();
  game.engine().runFrames(3);
  EXPECT_TRUE(game.engine().log().contains("the game goes on without its log file", LogLevel::Warning));
  EXPECT_EQ(game.engine().scenes().active().name(), scenes::MainMenu);
}

}  // namespace
}  // namespace sp
