// Text: UTF-8 decoding, the baked faces and the layout of lines in a box.
#include "render/font.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sp {
namespace {

// A malformed sequence costs one U+FFFD for each of its bytes, and decoding resumes at the next
// good one, so the b after \xFF survives. Decoded naively, C0 AF would give 0x2F, a slash, and ED
// A0 80 would give the surrogate D800. Some literals are split in two because a hex escape would
// otherwise swallow the following 5 or b as another digit.
TEST(Utf8, DecodesAndReplacesWhatIsMalformed) {
  struct Case {
    std::string in;
    std::u32string out;
  } cases[] = {
      {"Play", U"Play"},
      {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},  // two-byte
      {"\xE2\x82\xAC"
       "5",
       U"\u20AC"
       "5"},                                // three-byte
      {"\xF0\x9F\x98\x80", U"\U0001F600"},  // four-byte
      {"a\xFF"
       "b",
       U"a\uFFFD"
       "b"},                                    // not a lead byte
      {"\xC3", U"\uFFFD"},                      // cut short
      {"\xE2\x82", U"\uFFFD\uFFFD"},            // cut short, each byte replaced
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"", U""},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

// The atlas is baked once and shared by the tests of this suite, which see it only through a const
// reference, so none can disturb the next.
class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // release() gives up the smart pointer's ownership; TearDownTestSuite deletes the atlas.
    atlas_ = FontAtlas::bake(kDefaultFontPath, kDefaultBoldFontPath, error).release();
    ASSERT_NE(atlas_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete atlas_;
    atlas_ = nullptr;
  }
  static const FontAtlas& atlas() { return *atlas_; }
  static inline FontAtlas* atlas_ = nullptr;
};

TEST_F(FontTest, BakesEveryFaceIntoOneAtlas) {
  EXPECT_GE(atlas().faces().size(), 4u);
  // One element per pixel; the cast makes the product a size_t rather than an int.
  EXPECT_EQ(atlas().pixels().size(), static_cast<std::size_t>(atlas().width()) * atlas().height());
  for (const FontFace& f : atlas().faces()) {
    const Glyph& a = f.find(U'A');
    EXPECT_GT(a.advance, 0) << f.size;
    EXPECT_GT(a.u1, a.u0);
    EXPECT_LE(a.u1, 1.0f);
    EXPECT_GT(f.ascent, 0);
    // Both are measured from the baseline with up as positive, hence a negative descent.
    EXPECT_LT(f.descent, 0);
  }
  // A code point the atlas lacks shows as the replacement glyph, not as nothing.
  const FontFace& f = atlas().face(20, false);
  EXPECT_EQ(f.find(U'\u4E2D').advance, f.find(U'\uFFFD').advance);
}

TEST_F(FontTest, PicksTheSmallestFaceThatNeedsNoEnlarging) {
  for (const float size : {5.0f, 12.0f, 13.0f, 29.0f, 30.0f, 71.0f}) {
    const FontFace& f = atlas().face(size, false);
    EXPECT_GE(f.size, size);
    // With the check above, this pins the choice: the face is large enough, and no regular face
    // that is also large enough is smaller.
    for (const FontFace& other : atlas().faces()) {
      if (!other.bold && other.size >= size) {
        EXPECT_LE(f.size, other.size);
      }
    }
  }
  EXPECT_EQ(atlas().face(500, false).size, 72.0f);  // past the largest: the largest
  EXPECT_TRUE(atlas().face(40, true).bold);
}

// The box around the glyph quads, not around the lines. The seeds are inverted so that the first
// glyph replaces them; a layout without glyphs would give a width of -2e9, so callers pass text
// that draws something.
Rect bounds(const TextLayout& t) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const PlacedGlyph& g : t.glyphs) {
    x0 = std::min(x0, g.quad.x);
    y0 = std::min(y0, g.quad.y);
    x1 = std::max(x1, g.quad.x + g.quad.w);
    y1 = std::max(y1, g.quad.y + g.quad.h);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

TEST_F(FontTest, WrapsAtSpacesInsideTheBox) {
  const Rect box{100, 100, 200, 300};
  const TextLayout t =
      atlas().layout("the quick brown fox jumps over the lazy dog again", 20, false, box, TextAlign::Left);
  EXPECT_GT(t.lines, 1);
  EXPECT_LE(t.width, box.w);
  const Rect b = bounds(t);
  EXPECT_GE(b.x, box.x - 1);
  EXPECT_LE(b.x + b.w, box.x + box.w + 1);
  // Centred vertically.
  EXPECT_NEAR((b.y + b.y + b.h) / 2, box.y + box.h / 2, 20);
  // 3+5+5+3+5+4+3+4+3+5 letters make 40.
  EXPECT_EQ(t.glyphs.size(), 40u);  // every letter drawn once, spaces not at all
}

TEST_F(FontTest, LineCounts) {
  struct Case {
    const char* text;
    float width;
    int lines;
  } cases[] = {
      {"one line", 1000, 1},
      {"two\nlines", 1000, 2},
      {"trailing\n", 1000, 2},
      {"a b c", 0, 3},  // no room: a word a line, never none
  };
  for (const Case& c : cases) {
    const TextLayout t = atlas().layout(c.text, 20, false, {0, 0, c.width, 100}, TextAlign::Left);
    EXPECT_EQ(t.lines, c.lines) << c.text;
    // At width 0 even a single letter is wider than the box, so only the line count can be
    // checked.
    if (c.width > 0) {
      EXPECT_LE(t.width, c.width) << c.text;
    }
  }
}

TEST_F(FontTest, AWordWiderThanTheBoxBreaksInsideIt) {
  const char* word = "Supercalifragilistic";
  const float natural = atlas().layout(word, 20, false, {0, 0, 1e4f, 100}, TextAlign::Left).width;
  // At 0.6 of its natural width the word needs 1 / 0.6 = 1.67 lines, so two; below half it would
  // need three.
  const TextLayout t = atlas().layout(word, 20, false, {0, 0, natural * 0.6f, 100}, TextAlign::Left);
  EXPECT_EQ(t.lines, 2);
  EXPECT_LE(t.width, natural * 0.6f);
  // The word has 20 letters: the break drops none and adds no hyphen.
  EXPECT_EQ(t.glyphs.size(), 20u);
}

TEST_F(FontTest, AlignsEachLineWithinTheBox) {
  const Rect box{0, 0, 400, 50};
  const float left = bounds(atlas().layout("Quit", 28, false, box, TextAlign::Left)).x;
  const Rect centre = bounds(atlas().layout("Quit", 28, false, box, TextAlign::Center));
  const Rect right = bounds(atlas().layout("Quit", 28, false, box, TextAlign::Right));
  EXPECT_NEAR(left, 0, 3);
  EXPECT_NEAR(centre.x + centre.w / 2, 200, 3);
  EXPECT_NEAR(right.x + right.w, 400, 3);
}

TEST_F(FontTest, ScalesWithTheRequestedSize) {
  const Rect box{0, 0, 2000, 200};
  const float small = atlas().layout("Shop", 20, false, box, TextAlign::Left).width;
  const float large = atlas().layout("Shop", 40, false, box, TextAlign::Left).width;
  // The two sizes may be drawn from different baked faces, whose advances need not be in exact
  // proportion.
  EXPECT_NEAR(large / small, 2.0f, 0.1f);
}

}  // namespace
}  // namespace sp
