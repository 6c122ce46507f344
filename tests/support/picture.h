#pragma once
// Screenshots as the GL tests read them back: an RGB picture from a PNG, and the
// colour measures they judge it by.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/math.h"

namespace sp::testing_support {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;

  Vec3 at(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return Vec3{rgb[i], rgb[i + 1], rgb[i + 2]} / 255.0f;
  }
  // The mean colour of a pixel rectangle.
  Vec3 mean(int x0, int y0, int x1, int y1) const {
    Vec3 sum{0, 0, 0};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += at(x, y);
    return sum / static_cast<float>((x1 - x0) * (y1 - y0));
  }
  std::size_t colours() const { return coloursInRows(0, height); }
  // Distinct colours in rows [y0, y1) across the whole width.
  std::size_t coloursInRows(int y0, int y1) const {
    std::set<unsigned> seen;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    const std::size_t from = static_cast<std::size_t>(std::clamp(y0, 0, height)) * row;
    const std::size_t to = static_cast<std::size_t>(std::clamp(y1, 0, height)) * row;
    for (std::size_t i = from; i + 2 < to; i += 3) seen.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return seen.size();
  }
  // How rich a picture of a place is: the distinct colours of a 300 pixel band across its middle.
  std::size_t middleBandColours() const { return coloursInRows(height / 2 - 150, height / 2 + 150); }
};

// Keeps a test's screenshots as artefacts: copies the PNGs in `dir` to
// $SP_SCREENSHOT_DIR/NAME, or screenshots/NAME under the working directory (the build's
// tests folder under ctest), replacing the last run's.
inline std::filesystem::path keepScreenshots(const std::filesystem::path& dir, const std::string& name) {
  namespace fs = std::filesystem;
  const char* root = std::getenv("SP_SCREENSHOT_DIR");
  fs::path to = (root && *root ? fs::path(root) : fs::current_path() / "screenshots") / name;
  std::error_code ignored;
  fs::create_directories(to, ignored);
  for (const auto& entry : fs::directory_iterator(dir, ignored))
    if (entry.path().extension() == ".png")
      fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing, ignored);
  return to;
}

// Empty (0 × 0) when the file cannot be read.
inline Picture load(const std::filesystem::path& path) {
  Picture p;
  int channels = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(path.c_str(), &p.width, &p.height, &channels, 3),
                                                       stbi_image_free);
  if (data) p.rgb.assign(data.get(), data.get() + static_cast<std::size_t>(p.width) * p.height * 3);
  return p;
}

// Hue in degrees and saturation of an RGB colour.
inline Vec2 hueSaturation(Vec3 c) {
  const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b}), d = hi - lo;
  if (d <= 1e-6f) return {0, 0};
  float h = hi == c.r ? std::fmod((c.g - c.b) / d, 6.0f) : hi == c.g ? (c.b - c.r) / d + 2 : (c.r - c.g) / d + 4;
  h *= 60;
  if (h < 0) h += 360;
  return {h, d / hi};
}

inline float hueDistance(float a, float b) {
  const float d = std::fabs(a - b);
  return std::min(d, 360 - d);
}

}  // namespace sp::testing_support
