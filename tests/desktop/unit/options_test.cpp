// The command line: what each flag sets, and the mistakes it refuses with a reason.
#include "app/desktop/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sp::desktop {
namespace {

// Splits at blanks and knows no quoting, so no value in these tests can contain a blank. Two
// blanks in a row give no empty word: the second finds end equal to i and nothing is added.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t j = line.find(' ', i);
    // Without a further blank, the rest of the line is the last word, and i then moves past the
    // end and stops the loop.
    const std::size_t end = j == std::string::npos ? line.size() : j;
    if (end > i) out.push_back(line.substr(i, end - i));
    i = end + 1;
  }
  return out;
}

TEST(Options, FlagsSetWhatTheySay) {
  // The options, the error text and the help flag are all filled in through references; the return
  // value only tells whether the line was accepted.
  Options o;
  std::string error;
  bool help = false;
  ASSERT_TRUE(parseOptions(words("--store /tmp/s.db --size 800x600 --fullscreen --hidden --step 0.02 --offline "
                                 "--seed 9 --date 2026-02-28 --quit-after 3 --verbose --gles --safe-area 90,0,40,20 "
                                 "--screenshot a.png --at 6.5 --screenshot b.png --scenario x.scn"),
                           o, error, help))
      << error;
  EXPECT_FALSE(help);
  EXPECT_EQ(o.store, "/tmp/s.db");
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.safeArea, (ScreenInsets{90, 0, 40, 20}));
  EXPECT_EQ(o.height, 600);
  EXPECT_TRUE(o.fullscreen && o.hidden && o.offline && o.verbose && o.gles);
  EXPECT_EQ(o.step, 0.02);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_EQ(o.date, (Date{2026, 2, 28}));
  EXPECT_EQ(o.quitAfter, 3.0);
  EXPECT_EQ(o.scenario, "x.scn");
  // --at belongs to the screenshot named before it: 6.5 goes to a.png, while b.png is followed by
  // none and keeps 0. The assertion protects the indexing below.
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[0].path, "a.png");
  EXPECT_EQ(o.screenshots[0].atGameSeconds, 6.5);
  EXPECT_EQ(o.screenshots[1].path, "b.png");
  EXPECT_EQ(o.screenshots[1].atGameSeconds, 0.0);  // the first frame drawn
}

TEST(Options, DefaultsArePlay) {
  Options o;
  std::string error;
  bool help = false;
  ASSERT_TRUE(parseOptions({}, o, error, help));
  // An unset optional tells "not given" apart from any value that could be typed, and step works
  // the same way.
  EXPECT_FALSE(o.store);  // the platform's place
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 720);
  EXPECT_FALSE(o.step);  // real time
  // One check for five settings: it fails if any of them is set, without saying which.
  EXPECT_FALSE(o.benchSeconds || o.autoplay || !o.scenario.empty() || o.hidden);
}

TEST(Options, HelpAndVersionStopReading) {
  // The rest of each line would be refused if it were read, so success shows that reading ended at
  // the first flag. Help is returned through its own argument, version as a member of the options.
  const struct {
    const char* line;
    bool help, version;
  } cases[] = {{"--help --size nonsense", true, false}, {"--version --size nonsense", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Options o;
    std::string error;
    bool help = false;
    EXPECT_TRUE(parseOptions(words(c.line), o, error, help)) << error;
    EXPECT_EQ(help, c.help);
    EXPECT_EQ(o.version, c.version);
  }
}

TEST(Options, MistakesAreRefusedWithTheReason) {
  // The reason is only a fragment that the message must contain, so the wording around it may
  // change. Some cases are well formed but out of range, such as 10x10, 30 February or a step of
  // 1, where the limit is 0.25. In the last two, each flag is fine alone and only the pair is
  // refused.
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"--size 800", "--size"},
      {"--size 10x10", "64x64"},
      {"--size 800x", "--size"},
      {"--step 0", "above 0"},
      {"--step 1", "at most 0.25"},
      {"--step abc", "--step"},
      {"--at 5", "give --screenshot"},
      {"--screenshot", "needs a value"},
      {"--bench 0", "--bench"},
      {"--date 2026-02-30", "not a date"},
      {"--date 2026-01-01x", "not a date"},
      {"--seed 0", "above 0"},
      {"--safe-area 1,2,3", "four whole numbers"},
      {"--safe-area 1,2,3,4,5", "four whole numbers"},
      {"--safe-area 1,-2,3,4", "four whole numbers"},
      {"--seed -4", "--seed"},
      {"--store", "needs a value"},
      {"--frobnicate", "unknown option '--frobnicate'"},
      {"game.scn", "unexpected argument"},
      {"--autoplay --bench 5", "cannot be combined"},
      {"--scenario a.scn --autoplay", "cannot be combined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Fresh options for each case, so that nothing set by one line can affect the verdict on the
    // next.
    Options o;
    std::string error;
    bool help = false;
    EXPECT_FALSE(parseOptions(words(c.line), o, error, help));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sp::desktop
