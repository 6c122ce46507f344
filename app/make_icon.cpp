// strikepoint-icon: draws the game's icon for the desktop menu, a crosshair over a dark
// disc with an orange ring (the web page's icons, web/tools/make_icons.mjs, are the same
// design on a full square), as a SIZE x SIZE PNG with clear corners.
#include <stb_image_write.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Rgba {
  float r, g, b, a;
};

// The design on the unit square, the centre at (0.5, 0.5).
Rgba colour(double u, double v) {
  const double dx = u - 0.5, dy = v - 0.5, r = std::hypot(dx, dy);
  constexpr Rgba background{18, 22, 28, 255}, ring{240, 128, 32, 255}, mark{232, 236, 241, 255}, clear{0, 0, 0, 0};
  if (r > 0.47) return clear;
  if (r > 0.27 && r < 0.33) return ring;
  const bool arm = std::abs(dx) < 0.018 || std::abs(dy) < 0.018;
  if (arm && r > 0.08 && r < 0.38) return mark;
  if (r < 0.03) return ring;
  return background;
}

std::vector<unsigned char> draw(int size) {
  constexpr int kSamples = 4;  // per axis, for smooth edges
  std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Colours weighted by their cover, so an edge blends into clear, not into black.
      double r = 0, g = 0, b = 0, a = 0;
      for (int i = 0; i < kSamples; ++i)
        for (int j = 0; j < kSamples; ++j) {
          const Rgba s = colour((x + (i + 0.5) / kSamples) / size, (y + (j + 0.5) / kSamples) / size);
          r += s.r * s.a;
          g += s.g * s.a;
          b += s.b * s.a;
          a += s.a;
        }
      unsigned char* p =
          &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4];
      const std::array<double, 4> out{a > 0 ? r / a : 0, a > 0 ? g / a : 0, a > 0 ? b / a : 0,
                                      a / (kSamples * kSamples)};
      for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(std::lround(out[static_cast<std::size_t>(k)]));
    }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: strikepoint-icon SIZE OUT.png (SIZE from 16 to 1024)\n");
    return 2;
  }
  const std::vector<unsigned char> pixels = draw(size);
  if (stbi_write_png(argv[2], size, size, 4, pixels.data(), size * 4) == 0) {
    std::fprintf(stderr, "strikepoint-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
