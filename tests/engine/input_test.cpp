// Keys as the game sees them, frame by frame, from what the backends report between
// frames: a press and release within one frame still counts once.
#include "engine/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp {
namespace {

// Between two frames a backend reports the key going down (d) and up (u), in order;
// each frame the game reads held (H), down (D) and up (U), or "-" for none of them.
struct Case {
  const char* what;
  std::vector<std::string> events;  // one string a frame
  std::vector<std::string> seen;    // what the game reads in that frame
};

std::string seenOf(const Input& in, KeyCode k) {
  std::string s;
  if (in.getKey(k)) s += 'H';
  if (in.getKeyDown(k)) s += 'D';
  if (in.getKeyUp(k)) s += 'U';
  return s.empty() ? "-" : s;
}

TEST(InputLatch, EdgesComeFromTheEventsNotFromOneSampleAFrame) {
  const Case cases[] = {
      {"held over frames", {"d", "", "", "u", ""}, {"HD", "H", "H", "U", "-"}},
      {"pressed and let go within a frame", {"du", "", ""}, {"HD", "U", "-"}},
      {"two quick taps in a row", {"du", "du", ""}, {"HD", "HDU", "U"}},
      {"let go and pressed again within a frame", {"d", "ud", "u"}, {"HD", "HDU", "U"}},
      {"a tap while held is no press", {"d", "d", "u"}, {"HD", "H", "U"}},
      {"a release of what was never held", {"u", ""}, {"-", "-"}},
      {"down, up, down within a frame", {"dud", "u"}, {"HD", "U"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    Input& in = e.input();
    ASSERT_EQ(c.events.size(), c.seen.size());
    for (std::size_t f = 0; f < c.events.size(); ++f) {
      for (char ev : c.events[f]) in.setKey(KeyCode::Mouse0, ev == 'd');
      EXPECT_EQ(seenOf(in, KeyCode::Mouse0), c.seen[f]) << "frame " << f;
      e.frame(1.0 / 60);
    }
  }
}

TEST(InputLatch, ASwallowedPressIsNeverSeenAndLettingGoOfEverythingIsAnEdge) {
  Engine e;
  Input& in = e.input();
  in.setKey(KeyCode::Escape, true);
  in.swallow(KeyCode::Escape);
  EXPECT_EQ(seenOf(in, KeyCode::Escape), "-");
  e.frame(1.0 / 60);
  in.setKey(KeyCode::Escape, false);
  EXPECT_EQ(seenOf(in, KeyCode::Escape), "-");
  e.frame(1.0 / 60);

  in.setKey(KeyCode::W, true);
  in.setKey(KeyCode::Mouse0, true);
  e.frame(1.0 / 60);
  in.releaseAll();  // the window lost focus
  EXPECT_EQ(seenOf(in, KeyCode::W), "U");
  EXPECT_EQ(seenOf(in, KeyCode::Mouse0), "U");
  e.frame(1.0 / 60);
  EXPECT_EQ(seenOf(in, KeyCode::W), "-");
}

}  // namespace
}  // namespace sp
