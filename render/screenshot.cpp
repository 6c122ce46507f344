/*
 * Reads the framebuffer back from GL as RGBA, turns it into top-down RGB rows, and writes those as
 * a PNG through stb_image_write. A size of zero or less yields an image without pixels, which the
 * save refuses with a reason.
 */
#include "render/screenshot.h"

#include <stb_image_write.h>

#include <algorithm>

namespace sp {

RgbImage readFramebuffer(const gl::Functions& gl, int widthPx, int heightPx) {
  RgbImage image;
  image.width = std::max(widthPx, 0);
  image.height = std::max(heightPx, 0);
  const auto w = static_cast<std::size_t>(image.width), h = static_cast<std::size_t>(image.height);
  std::vector<std::uint8_t> rgba(w * h * 4);
  if (rgba.empty()) return image;
  // Alignment 1 keeps rows unpadded, as the w * 4 stride below assumes; an alignment of 8 would
  // pad rows of odd width.
  gl.PixelStorei(gl::kPackAlignment, 1);
  gl.ReadPixels(0, 0, image.width, image.height, gl::kRgba, gl::kUnsignedByte, rgba.data());
  // GL's rows run bottom to top; PNG's top to bottom.
  image.pixels.resize(w * h * 3);
  for (std::size_t y = 0; y < h; ++y) {
    // With h = 3, output row 0 reads GL row 2.
    const std::uint8_t* src = rgba.data() + (h - 1 - y) * w * 4;
    std::uint8_t* dst = image.pixels.data() + y * w * 3;
    for (std::size_t x = 0; x < w; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return image;
}

std::optional<std::string> savePng(const RgbImage& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 || image.pixels.empty()) return "nothing to save: the image is empty";
  // The last argument is the row stride in bytes: 3 a pixel, no padding.
  if (!stbi_write_png(path.c_str(), image.width, image.height, 3, image.pixels.data(), image.width * 3))
    return "cannot write " + path;
  return std::nullopt;
}

}  // namespace sp
