#pragma once
// Draws the ads overlay over the finished scene with the renderer's own interface
// shader and DejaVu, on the renderer's GL functions. Sets itself up the first time
// there is an ad to draw, so start-up does not pay for it.
#include <memory>

#include "app/host/ad_overlay.h"
#include "render/gl.h"

namespace sp {
class FontAtlas;
}

namespace sp::host {

class AdPainter {
 public:
  AdPainter(const gl::Functions& gl, bool gles);
  ~AdPainter();
  AdPainter(const AdPainter&) = delete;
  AdPainter& operator=(const AdPainter&) = delete;

  // `hover`: the pointer in window pixels, for the buttons' look.
  void draw(const AdOverlay& overlay, int widthPx, int heightPx, Vec2 hover, bool held);
  bool failed() const { return failed_; }

 private:
  bool setUp();

  const gl::Functions& gl_;
  bool gles_;
  bool ready_ = false, failed_ = false;
  std::unique_ptr<FontAtlas> atlas_;
  gl::GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
  gl::GLint viewport_ = -1, atlasUniform_ = -1;
  std::size_t indexQuads_ = 0;
};

}  // namespace sp::host
