#pragma once
// Text: the DejaVu faces baked with stb_truetype into one single-channel atlas at a
// few pixel sizes, and the layout of a string into glyph quads (alignment and word
// wrap). GL-free: the renderer uploads the atlas and draws the quads.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/rect.h"
#include "engine/ui/widgets.h"

namespace sp {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the atlas, 0..1
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels from the pen on the baseline, y down
  float advance = 0;
};

struct FontFace {
  float size = 0;  // pixel height it was baked at
  bool bold = false;
  float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
  std::array<Glyph, 128> ascii{};
  std::unordered_map<char32_t, Glyph> others;
  const Glyph& find(char32_t c) const;
  float lineHeight() const { return ascent - descent + lineGap; }
};

struct PlacedGlyph {
  Rect quad;  // pixels
  float u0, v0, u1, v1;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  int lines = 0;
  float width = 0;         // of the widest line, pixels
  float height = 0;        // of all lines
  float pixelSize = 0;     // the size it was set at
  bool brokeWord = false;  // a word wider than the box was broken across lines
  bool fits = true;        // (layoutToFit) within the box at pixelSize
};

// A text may shrink to this share of its size to fit its box; below it, it wraps
// inside words instead.
inline constexpr float kMinFitScale = 0.5f;

class FontAtlas {
 public:
  // Bakes both faces; nullptr with a reason when a font cannot be read.
  static std::unique_ptr<FontAtlas> bake(const std::string& regularPath, const std::string& boldPath,
                                         std::string& error);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<unsigned char>& pixels() const { return pixels_; }
  const std::vector<FontFace>& faces() const { return faces_; }

  // The smallest baked face at least `pixelSize` tall (the largest when none is), so
  // glyphs are only ever scaled down.
  const FontFace& face(float pixelSize, bool bold) const;

  // `text` (UTF-8) set in `box` (pixels): lines wrapped at spaces to the box's width
  // and broken inside a word only when the word alone is wider; '\n' starts a line.
  // Aligned left, centre or right and centred vertically.
  TextLayout layout(std::string_view text, float pixelSize, bool bold, const Rect& box, TextAlign align) const;

  // `layout` at `pixelSize`, or smaller (down to kMinFitScale of it) when the text
  // would need more lines than the box holds or a word does not fit a line whole.
  // One line may stand taller than the box: a label's box is about its line's height.
  TextLayout layoutToFit(std::string_view text, float pixelSize, bool bold, const Rect& box, TextAlign align) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<unsigned char> pixels_;
  std::vector<FontFace> faces_;
};

// UTF-8 to code points; a malformed byte reads as U+FFFD.
std::u32string decodeUtf8(std::string_view text);

}  // namespace sp
