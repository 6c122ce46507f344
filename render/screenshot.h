#pragma once
// Reading back what has been drawn and saving it as a PNG.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/gl.h"

namespace sp {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom, 3 bytes a pixel
};

// The current read framebuffer (the back buffer: call after drawing, before presenting).
RgbImage readFramebuffer(const gl::Functions& gl, int widthPx, int heightPx);

// nullopt on success, otherwise the reason.
std::optional<std::string> savePng(const RgbImage& image, const std::string& path);

}  // namespace sp
