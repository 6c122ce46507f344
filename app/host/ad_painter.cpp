/*
 * Turns the overlay's boxes and buttons into one list of quads and blends it over the current
 * framebuffer with a single indexed draw. The order of the list is the painting order. The first
 * overlay with something in it makes draw call setUp; a failure there is remembered and not tried
 * again. The GL context must be current in draw, and in the destructor once setUp has succeeded.
 */
#include "app/host/ad_painter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/font.h"
#include "render/shaders.h"

namespace sp::host {

namespace {

// The layout of the renderer's interface shader (render/shaders.cpp, kUiVertex).
struct Vertex {
  // The field order is a contract with the attribute sizes 2, 2, 2, 4, 4, 4, 2 given in setUp,
  // which add up to these 20 floats.
  float x, y, u, v, w, h;
  float r, g, b, a;
  float r2, g2, b2, a2;
  float kind, radius, border, extra;
  float fillMethod, fillAmount;
};
static_assert(sizeof(Vertex) == 20 * sizeof(float));
constexpr float kRect = 0, kGlyph = 1;

struct Quads {
  std::vector<Vertex> v;
  // All four corners carry both colours and the full size, so the blend from top to bottom is left
  // to the shader.
  void add(const Rect& r, Color top, Color bottom, float kind, float radius = 0, float border = 0, float stripes = 0,
           float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    // An empty rectangle adds no vertices at all, which keeps the list at exactly four per quad.
    if (r.w <= 0 || r.h <= 0) return;
    auto put = [&](float x, float y, float u, float vv) {
      v.push_back({x,        y,        u,        vv,       r.w,  r.h,    top.r,  top.g,   top.b, top.a,
                   bottom.r, bottom.g, bottom.b, bottom.a, kind, radius, border, stripes, 0,     1});
    };
    // The corners run round from the top left, as the index pattern 0 1 2, 0 2 3 in draw expects.
    put(r.x, r.y, u0, v0);
    put(r.x + r.w, r.y, u1, v0);
    put(r.x + r.w, r.y + r.h, u1, v1);
    put(r.x, r.y + r.h, u0, v1);
  }
  void text(const FontAtlas& atlas, const std::string& s, float px, bool bold, const Rect& box, Color c) {
    const TextLayout layout = atlas.layout(s, px, bold, box, TextAlign::Center);
    for (const PlacedGlyph& g : layout.glyphs) add(g.quad, c, c, kGlyph, 0, 0, 0, g.u0, g.v0, g.u1, g.v1);
  }
};

}  // namespace

AdPainter::AdPainter(const gl::Functions& gl, bool gles) : gl_(gl), gles_(gles) {}

// setUp can fail only before it creates the buffers, the vertex array and the texture, so without
// ready_ there is nothing to delete.
AdPainter::~AdPainter() {
  if (!ready_) return;
  gl_.DeleteProgram(program_);
  gl_.DeleteBuffers(1, &vbo_);
  gl_.DeleteBuffers(1, &ibo_);
  gl_.DeleteVertexArrays(1, &vao_);
  gl_.DeleteTextures(1, &texture_);
}

// When the fonts cannot be baked, program_ stays 0, so the one check below catches both failures
// and prints the reason left in error.
bool AdPainter::setUp() {
  std::string error;
  atlas_ = FontAtlas::bake(kDefaultFontPath, kDefaultBoldFontPath, error);
  if (atlas_)
    program_ =
        buildProgram(gl_, gles_ ? GlFlavour::Es30 : GlFlavour::Core33, shaders::kUiVertex, shaders::kUiFragment, error);
  if (!program_) {
    std::fprintf(stderr, "strikepoint: the ads overlay cannot be drawn: %s\n", error.c_str());
    return false;
  }
  viewport_ = gl_.GetUniformLocation(program_, "u_viewport");
  atlasUniform_ = gl_.GetUniformLocation(program_, "u_atlas");
  gl_.GenVertexArrays(1, &vao_);
  // Bound before the buffers: the vertex array records the index buffer and the attribute layout,
  // so draw need only bind it again.
  gl_.BindVertexArray(vao_);
  gl_.GenBuffers(1, &vbo_);
  gl_.GenBuffers(1, &ibo_);
  gl_.BindBuffer(gl::kArrayBuffer, vbo_);
  gl_.BindBuffer(gl::kElementArrayBuffer, ibo_);
  gl::floatAttributes(gl_, {2, 2, 2, 4, 4, 4, 2}, sizeof(Vertex));
  gl_.BindVertexArray(0);
  gl_.GenTextures(1, &texture_);
  gl_.BindTexture(gl::kTexture2D, texture_);
  // The atlas has one byte per pixel and no row padding; with GL's default alignment of 4, a width
  // that is not a multiple of 4 would be read skewed.
  gl_.PixelStorei(gl::kUnpackAlignment, 1);
  gl_.TexImage2D(gl::kTexture2D, 0, static_cast<gl::GLint>(gl::kR8), atlas_->width(), atlas_->height(), 0, gl::kRed,
                 gl::kUnsignedByte, atlas_->pixels().data());
  // Only level 0 is uploaded, and the default minifying filter needs mipmaps, so without this the
  // texture would be incomplete.
  gl_.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinear);
  gl_.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinear);
  gl_.TexParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kClampToEdge);
  gl_.TexParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kClampToEdge);
  return true;
}

void AdPainter::draw(const AdOverlay& overlay, int width, int height, Vec2 hover, bool held) {
  if (overlay.empty() || failed_) return;
  if (!ready_) {
    ready_ = setUp();
    failed_ = !ready_;
    if (failed_) return;
  }
  const float s = overlay.scale;
  Quads q;
  for (const AdOverlay::Box& b : overlay.boxes) {
    if (b.fullScreen) {
      q.add(b.rect, {0.07f, 0.08f, 0.11f, 1}, {0.16f, 0.17f, 0.22f, 1}, kRect);
      // The inset is 40 units on each side: at scale 1 a 1280 by 720 ad gets a 1200 by 640 panel.
      const Rect inner{b.rect.x + 40 * s, b.rect.y + 40 * s, b.rect.w - 80 * s, b.rect.h - 80 * s};
      q.add(inner, {1, 1, 1, 0.04f}, {1, 1, 1, 0.02f}, kRect, 18 * s, 2 * s, 1);
      q.text(*atlas_, overlay.label, 20 * s, false, {inner.x, inner.y + 12 * s, inner.w, 30 * s},
             {0.6f, 0.64f, 0.7f, 1});
      q.text(*atlas_, b.title, 64 * s, true, {inner.x, inner.y + inner.h * 0.32f, inner.w, 90 * s}, {1, 1, 1, 1});
      q.text(*atlas_, b.detail, 26 * s, false, {inner.x, inner.y + inner.h * 0.32f + 100 * s, inner.w, 40 * s},
             {0.75f, 0.78f, 0.84f, 1});
    } else {
      // A banner: striped so that it cannot pass for part of the game.
      q.add(b.rect, {0.97f, 0.93f, 0.72f, 1}, {0.9f, 0.84f, 0.6f, 1}, kRect, 4 * s, 2 * s, 1);
      const Rect r = b.rect;
      // The height limits the text on a low banner: at scale 1, 50 pixels give a title of 20,
      // while 90 pixels reach the cap of 22.
      const float title = std::min(22 * s, r.h * 0.4f);
      q.text(*atlas_, b.title, title, true, {r.x, r.y + r.h * 0.12f, r.w, r.h * 0.45f}, {0.25f, 0.2f, 0.05f, 1});
      q.text(*atlas_, b.detail, std::min(12 * s, r.h * 0.22f), false,
             {r.x + 4 * s, r.y + r.h * 0.58f, r.w - 8 * s, r.h * 0.3f}, {0.35f, 0.3f, 0.15f, 1});
    }
  }
  // Buttons follow all the boxes, so no box can cover one.
  for (const AdOverlay::Button& b : overlay.buttons) {
    const bool over = b.rect.contains(hover);
    Color c = b.action == AdAction::SkipVideo ? Color{0.36f, 0.4f, 0.48f, 1} : Color{0.94f, 0.67f, 0.12f, 1};
    // The press shows only under the pointer. The brighter look is capped at 1: a red of 0.94
    // becomes 1 instead of 1.034, and 0.752 when held.
    if (over)
      c = held ? Color{c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, 1}
               : Color{std::min(1.0f, c.r * 1.1f), std::min(1.0f, c.g * 1.1f), std::min(1.0f, c.b * 1.1f), 1};
    q.add(b.rect, c, {c.r * 0.85f, c.g * 0.85f, c.b * 0.85f, 1}, kRect, 12 * s, 2 * s);
    const bool cross = b.action == AdAction::CloseInterstitial;
    q.text(*atlas_, b.label, (cross ? 44.0f : 30.0f) * s, true, b.rect, {1, 1, 1, 1});
  }
  const std::size_t quads = q.v.size() / 4;
  if (!quads) return;
  gl_.BindVertexArray(vao_);
  // The indices depend only on the number of quads, so the buffer is kept between frames and only
  // grows, at least doubling. With room for 6 and 10 needed, it is rebuilt for 12, which is 72
  // indices; quad 1 gets 4 5 6, 4 6 7.
  if (quads > indexQuads_) {
    indexQuads_ = std::max<std::size_t>(quads, 2 * indexQuads_);
    std::vector<std::uint32_t> idx;
    idx.reserve(indexQuads_ * 6);
    for (std::uint32_t k = 0; k < indexQuads_; ++k)
      for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(4 * k + i);
    gl_.BindBuffer(gl::kElementArrayBuffer, ibo_);
    gl_.BufferData(gl::kElementArrayBuffer, static_cast<gl::GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                   gl::kStaticDraw);
  }
  gl_.BindBuffer(gl::kArrayBuffer, vbo_);
  gl_.BufferData(gl::kArrayBuffer, static_cast<gl::GLsizeiptr>(q.v.size() * sizeof(Vertex)), q.v.data(),
                 gl::kStreamDraw);
  // The state is set here in full because the scene drawn before may have left depth, culling or
  // scissor tests on, which could cut quads away.
  gl_.Viewport(0, 0, width, height);
  gl_.Disable(gl::kDepthTest);
  gl_.Disable(gl::kCullFace);
  gl_.Disable(gl::kScissorTest);
  gl_.Enable(gl::kBlend);
  // Alpha has its own factors so that an opaque framebuffer stays opaque: a source of 0.04 over 1
  // gives 0.04 + 0.96 = 1.
  gl_.BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
  gl_.UseProgram(program_);
  gl_.Uniform2f(viewport_, static_cast<float>(width), static_cast<float>(height));
  gl_.Uniform1i(atlasUniform_, 0);
  gl_.ActiveTexture(gl::kTexture0);
  gl_.BindTexture(gl::kTexture2D, texture_);
  gl_.DrawElements(gl::kTriangles, static_cast<gl::GLsizei>(quads * 6), gl::kUnsignedInt, nullptr);
  // Only blending and the vertex array are put back; the viewport, program, texture and disabled
  // tests stay as set, so whatever draws next must set its own.
  gl_.Disable(gl::kBlend);
  gl_.BindVertexArray(0);
}

}  // namespace sp::host
