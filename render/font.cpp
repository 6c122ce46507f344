/*
 * Turns UTF-8 strings into positioned glyph quads that point into one baked single-channel atlas.
 * bake reads both fonts, packs the same code points at each listed size, and copies the packing
 * result into one FontFace per size and weight. After that the atlas is only read: face picks a
 * baked size, layout decodes, wraps and places the text at a scale of that size, and layoutToFit
 * repeats layout at shrinking sizes. Glyph lookup goes through FontFace::find, for measuring and
 * placing alike, so both agree on the width of a character that was not baked.
 */
#include "render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace sp {

namespace {

constexpr float kRegularSizes[] = {12, 16, 22, 30, 40, 54, 72};
// Bold starts at 30, so smaller bold text is scaled down from that face: 15 px bold is drawn at
// half scale.
constexpr float kBoldSizes[] = {30, 40, 54, 72};
constexpr char32_t kReplacement = 0xFFFD;

// Gives 95 ASCII, 96 Latin-1 and 18 further code points, 209 per face. The gaps at 127 to 159 are
// control characters. U+FFFD has to stay in the list, since find falls back on it.
std::vector<int> codepoints() {
  std::vector<int> cps;
  for (int c = 32; c < 127; ++c) cps.push_back(c);
  for (int c = 160; c < 256; ++c) cps.push_back(c);
  // Punctuation, arrows and marks a game's texts use.
  for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192, 0x2193,
                0x2605, 0x25B6, 0x2713, 0x2715, 0xFFFD})
    cps.push_back(c);
  return cps;
}

// An empty file counts as a failure too, so the font parser is not handed a buffer without bytes.
bool readFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

// stbtt_fontinfo keeps a pointer into the font bytes instead of a copy, so `data` must stay alive
// and unchanged for as long as `info` is used.
struct Source {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool bold = false;
};

}  // namespace

// ASCII is a direct index, so an unbaked control character such as a tab yields an empty glyph
// with no advance. Other missing characters become U+FFFD, or '?' if the font set lacks even that.
const Glyph& FontFace::find(char32_t c) const {
  if (c < ascii.size()) return ascii[c];
  if (auto it = others.find(c); it != others.end()) return it->second;
  if (auto it = others.find(kReplacement); it != others.end()) return it->second;
  return ascii['?'];
}

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // The lead byte gives the number of continuation bytes and the top bits of the value. A stray
    // continuation byte matches no pattern and leaves `extra` at 0, which is rejected below.
    std::size_t extra = 0;
    char32_t c = 0;
    if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1Fu;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0Fu;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07u;
    }
    // The last continuation byte must lie inside the string. For the euro sign, E2 82 AC, `c` goes
    // 0x2, 0x82, 0x20AC.
    bool ok = extra > 0 && i + extra < n;
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3Fu);
    }
    // Smallest value each length may encode, indexed by `extra`. It rejects overlong forms: C0 80
    // decodes to 0, below 0x80. Surrogates and values past 0x10FFFF are refused as well.
    constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (ok) ok = c >= kMinimum[extra] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    // Only one byte is skipped, so decoding picks up again at the next possible lead byte. A
    // cut-off E2 82 therefore gives two U+FFFD.
    if (!ok) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

std::unique_ptr<FontAtlas> FontAtlas::bake(const std::string& regularPath, const std::string& boldPath,
                                           std::string& error) {
  Source sources[2];
  const std::string* paths[2] = {&regularPath, &boldPath};
  for (int i = 0; i < 2; ++i) {
    Source& s = sources[i];
    s.bold = i == 1;
    if (!readFile(*paths[i], s.data)) {
      error = "cannot read the font " + *paths[i];
      return nullptr;
    }
    const int offset = stbtt_GetFontOffsetForIndex(s.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&s.info, s.data.data(), offset)) {
      error = "not a TrueType font: " + *paths[i];
      return nullptr;
    }
  }

  std::vector<int> cps = codepoints();
  auto atlas = std::make_unique<FontAtlas>();
  struct Baked {
    const Source* source;
    float size;
    std::vector<stbtt_packedchar> chars;
  };
  // Each entry points into `sources`, which outlives it. The order here becomes the order of
  // faces_.
  std::vector<Baked> baked;
  for (float size : kRegularSizes) baked.push_back({&sources[0], size, {}});
  for (float size : kBoldSizes) baked.push_back({&sources[1], size, {}});

  // Start small and grow: the atlas is re-packed until everything fits.
  for (int w = 2048, h = 1024; w <= 4096; (w == h ? w : h) *= 2) {
    // Each attempt starts from a cleared bitmap, at 2048x1024, 2048x2048, 4096x2048 and 4096x4096
    // in turn.
    atlas->pixels_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, atlas->pixels_.data(), w, h, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pc, 1, 1);
    bool fits = true;
    for (auto& b : baked) {
      b.chars.assign(cps.size(), stbtt_packedchar{});
      stbtt_pack_range range{};
      range.font_size = b.size;
      range.array_of_unicode_codepoints = cps.data();
      range.num_chars = static_cast<int>(cps.size());
      range.chardata_for_range = b.chars.data();
      if (!stbtt_PackFontRanges(&pc, b.source->data.data(), 0, &range, 1)) {
        fits = false;
        break;
      }
    }
    stbtt_PackEnd(&pc);
    // width_ is set only once every face has been packed, so a zero after the loop means failure.
    if (!fits) continue;
    atlas->width_ = w;
    atlas->height_ = h;
    break;
  }
  if (atlas->width_ == 0) {
    error = "the font atlas does not fit in 4096 x 4096";
    return nullptr;
  }

  // Packed boxes are in atlas pixels; these factors bring them to 0..1 texture coordinates.
  const float iw = 1.0f / static_cast<float>(atlas->width_), ih = 1.0f / static_cast<float>(atlas->height_);
  for (const auto& b : baked) {
    FontFace face;
    face.size = b.size;
    face.bold = b.source->bold;
    int ascent = 0, descent = 0, gap = 0;
    // The metrics come in font units, with descent below zero; `scale` turns them into pixels at
    // the baked size.
    stbtt_GetFontVMetrics(&b.source->info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&b.source->info, b.size);
    face.ascent = static_cast<float>(ascent) * scale;
    face.descent = static_cast<float>(descent) * scale;
    face.lineGap = static_cast<float>(gap) * scale;
    for (std::size_t i = 0; i < cps.size(); ++i) {
      const stbtt_packedchar& pc = b.chars[i];
      Glyph g;
      g.u0 = static_cast<float>(pc.x0) * iw;
      g.v0 = static_cast<float>(pc.y0) * ih;
      g.u1 = static_cast<float>(pc.x1) * iw;
      g.v1 = static_cast<float>(pc.y1) * ih;
      g.x0 = pc.xoff;
      g.y0 = pc.yoff;
      g.x1 = pc.xoff2;
      g.y1 = pc.yoff2;
      g.advance = pc.xadvance;
      const auto c = static_cast<char32_t>(cps[i]);
      if (c < face.ascii.size())
        face.ascii[c] = g;
      else
        face.others.emplace(c, g);
    }
    atlas->faces_.push_back(std::move(face));
  }
  return atlas;
}

// A regular request for 18 px gets the 22 px face, one for 100 px the 72 px face. With no face of
// the wanted weight the first one serves, so faces_ must not be empty.
const FontFace& FontAtlas::face(float pixelSize, bool bold) const {
  const FontFace* fit = nullptr;
  const FontFace* largest = nullptr;
  for (const auto& f : faces_) {
    if (f.bold != bold) continue;
    if (f.size >= pixelSize && (!fit || f.size < fit->size)) fit = &f;
    if (!largest || f.size > largest->size) largest = &f;
  }
  if (fit) return *fit;
  return largest ? *largest : faces_.front();
}

TextLayout FontAtlas::layout(std::string_view text, float pixelSize, bool bold, const Rect& box,
                             TextAlign align) const {
  TextLayout out;
  if (text.empty() || pixelSize <= 0 || faces_.empty()) return out;
  const FontFace& f = face(pixelSize, bold);
  const float s = pixelSize / f.size;
  const std::u32string cps = decodeUtf8(text);
  auto advance = [&](char32_t c) { return f.find(c).advance * s; };

  // Greedy word wrap into [begin, end) ranges of `cps`.
  struct Line {
    std::size_t begin, end;
    float width;
  };
  std::vector<Line> lines;
  const float maxWidth = box.w;
  std::size_t i = 0;
  // `<=` lets a text that ends in '\n' produce a last, empty line: "a\n" has two lines.
  while (i <= cps.size()) {
    const std::size_t paraEnd = std::min(cps.find(U'\n', i), cps.size());
    std::size_t lineBegin = i, lineEnd = i;
    float lineWidth = 0;
    std::size_t pos = i;
    while (pos < paraEnd) {
      std::size_t wordEnd = pos;
      while (wordEnd < paraEnd && cps[wordEnd] != U' ') ++wordEnd;
      float wordWidth = 0;
      for (std::size_t k = pos; k < wordEnd; ++k) wordWidth += advance(cps[k]);
      // Spaces between words are charged only when another word follows, so a line's width has no
      // trailing spaces in it.
      const float space = lineEnd > lineBegin ? advance(U' ') * static_cast<float>(pos - lineEnd) : 0;
      // In a 100 px box, a 70 px line plus a 5 px space and a 30 px word makes 105, so the line
      // closes at 70. `continue` then looks at the same word again on an empty line, where it may
      // still have to be broken.
      if (lineEnd > lineBegin && lineWidth + space + wordWidth > maxWidth) {
        lines.push_back({lineBegin, lineEnd, lineWidth});
        lineBegin = lineEnd = pos;
        lineWidth = 0;
        continue;
      }
      if (lineEnd == lineBegin && wordWidth > maxWidth) {
        // A word wider than the box alone: break it where it overflows.
        float w = 0;
        // The first character is taken whatever its width, so `pos` advances even in a box
        // narrower than one glyph. A one-character word then falls through and is placed whole,
        // without setting brokeWord.
        std::size_t k = pos;
        while (k < wordEnd && (k == pos || w + advance(cps[k]) <= maxWidth)) w += advance(cps[k++]);
        if (k < wordEnd) {
          out.brokeWord = true;
          lines.push_back({pos, k, w});
          lineBegin = lineEnd = pos = k;
          lineWidth = 0;
          continue;
        }
      }
      lineWidth += space + wordWidth;
      lineEnd = wordEnd;
      pos = wordEnd;
      while (pos < paraEnd && cps[pos] == U' ') ++pos;
      if (lineEnd == lineBegin) lineBegin = lineEnd = pos;  // leading spaces
    }
    lines.push_back({lineBegin, lineEnd, lineWidth});
    i = paraEnd + 1;
  }

  const float lineHeight = f.lineHeight() * s;
  out.pixelSize = pixelSize;
  out.lines = static_cast<int>(lines.size());
  out.height = lineHeight * static_cast<float>(lines.size());
  // Text taller than the box sticks out equally above and below. Rounding puts the first baseline
  // on a whole pixel; with y 0, box height 40, text height 20 and ascent 15 it is 25.
  float baseline = std::round(box.y + (box.h - out.height) / 2 + f.ascent * s);
  for (const Line& line : lines) {
    out.width = std::max(out.width, line.width);
    float x = align == TextAlign::Left    ? box.x
              : align == TextAlign::Right ? box.x + box.w - line.width
                                          : box.x + (box.w - line.width) / 2;
    x = std::round(x);
    for (std::size_t k = line.begin; k < line.end; ++k) {
      // Glyphs without an area get no quad, but still move the pen.
      const Glyph& g = f.find(cps[k]);
      if (g.x1 > g.x0 && cps[k] != U' ')
        out.glyphs.push_back(
            {{x + g.x0 * s, baseline + g.y0 * s, (g.x1 - g.x0) * s, (g.y1 - g.y0) * s}, g.u0, g.v0, g.u1, g.v1});
      x += g.advance * s;
    }
    baseline += lineHeight;
  }
  return out;
}

TextLayout FontAtlas::layoutToFit(std::string_view text, float pixelSize, bool bold, const Rect& box,
                                  TextAlign align) const {
  constexpr float kStep = 0.92f;
  // Steps of 0.92 allow at most nine sizes before the next would drop below half: 40 px ends near
  // 20.5 px, and that layout is returned even if it does not fit.
  const float smallest = pixelSize * kMinFitScale;
  float maxHeight = box.h;
  if (!faces_.empty() && pixelSize > 0) {
    const FontFace& f = face(pixelSize, bold);
    // One line at the requested size is accepted however low the box is, so a single line shrinks
    // only when a word is too wide for it.
    maxHeight = std::max(maxHeight, f.lineHeight() * pixelSize / f.size);
  }
  for (float size = pixelSize;; size *= kStep) {
    TextLayout l = layout(text, size, bold, box, align);
    // The half pixel keeps small float differences from forcing a smaller size.
    l.fits = !l.brokeWord && l.height <= maxHeight + 0.5f;
    if (l.fits || size * kStep < smallest) return l;
  }
}

}  // namespace sp
