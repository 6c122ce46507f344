/*
 * Works out the surface pictures by formula: materialTexture asks texel for a float colour at each
 * pixel centre, texel passes the point to that material's painter, and the finished picture is
 * scaled to a common mean before it becomes bytes. The painters share one chain, from mix32
 * through hash and noise to fbm, in which lattice coordinates and a seed settle the value. Nothing
 * is kept between calls, so equal arguments give equal pictures. cloudNoise uses fbm directly,
 * while vignetteMask is plain geometry.
 */
#include "render/materials.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/math.h"

namespace sp {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Unsigned multiplication wraps, and the mixing relies on that. Each step can be undone, so two
// different inputs never give the same output.
std::uint32_t mix32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
// A value in [0, 1) for a lattice point.
float hash(int x, int y, std::uint32_t seed) {
  // y is mixed with the seed before x joins in, so the pattern is not mirrored about the diagonal
  // and a new seed changes the whole lattice.
  const std::uint32_t h =
      mix32(static_cast<std::uint32_t>(x) * 0x9E3779B1U ^ mix32(static_cast<std::uint32_t>(y) + seed * 0x85EBCA77U));
  // Keeps the top 24 bits because a float holds that many exactly. The largest value, 16777215 /
  // 16777216, stays below 1, where a full 32-bit value could round up to 1.
  return static_cast<float>(h >> 8) / 16777216.0f;
}
// The % operator keeps the dividend's sign, so a negative remainder is lifted: wrap(-1, 4) gives 3
// and wrap(4, 4) gives 0. The period must be above zero.
int wrap(int i, int period) {
  const int m = i % period;
  return m < 0 ? m + period : m;
}
// Smooth value noise over [0, 1) that repeats every 1 (the lattice has `period` cells).
float noise(float u, float v, int period, std::uint32_t seed) {
  const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  // Easing the fractions makes the slope zero at lattice points, so cell borders show no creases:
  // 0.25 becomes 0.0625 * 2.5 = 0.156.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  // Wrapping the corners blends the last cell into the first: with period 4 and u = 0.9, x is 3.6,
  // so the corners are columns 3 and 4, and 4 wraps to 0.
  auto at = [&](int dx, int dy) { return hash(wrap(ix + dx, period), wrap(iy + dy, period), seed); };
  const float a = at(0, 0) + (at(1, 0) - at(0, 0)) * tx;
  const float b = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
  return a + (b - a) * ty;
}
// Octaves of noise, each twice as fine and half as strong; about [0, 1], mean 0.5.
float fbm(float u, float v, int period, int octaves, std::uint32_t seed) {
  float sum = 0, weight = 0, amplitude = 1;
  for (int o = 0; o < octaves; ++o) {
    // Doubling the period keeps a whole number of cells in each octave, so the sum still repeats
    // every 1. The seed changes too, or the octaves would share lattice values.
    sum += amplitude * noise(u, v, period << o, seed + static_cast<std::uint32_t>(o) * 101U);
    weight += amplitude;
    amplitude *= 0.5f;
  }
  // Three octaves weigh 1 + 0.5 + 0.25 = 1.75. There must be at least one octave, since none would
  // give 0 / 0.
  return sum / weight;
}
// floor, unlike a cast to int, rounds down for negatives too: fract(-0.25) is 0.75.
float fract(float x) {
  return x - std::floor(x);
}
// Gives 0 up to a, 1 from b on, and a curve between them that is level at both ends. The two must
// differ because their difference is the divisor.
float smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

using Texel = Vec3;

Texel grey(float v) {
  return {v, v, v};
}

// Mortar or a gap: how far (in texels of a cell's fraction) a point is inside its cell.
float edgeDistance(float fu, float fv, float cellU, float cellV) {
  return std::min({fu * cellU, (1 - fu) * cellU, fv * cellV, (1 - fv) * cellV});
}

Texel concrete(float u, float v) {
  float c = 0.72f + 0.22f * (fbm(u, v, 4, 5, 11) - 0.5f) * 2;
  c += 0.06f * (noise(u, v, 128, 12) - 0.5f);
  // Small pits and the seams of the formwork every half tile.
  if (noise(u, v, 64, 13) > 0.83f) c *= 0.82f;
  // Distance to the nearest seam, in half tiles: at u = 0.5, fract(1.5) - 0.5 is 0, so seams fall
  // at 0 and 0.5 on both axes.
  const float seam = std::min(std::abs(fract(u * 2 + 0.5f) - 0.5f), std::abs(fract(v * 2 + 0.5f) - 0.5f));
  c *= 0.9f + 0.1f * smoothstep(0.0f, 0.012f, seam);
  // Streaks run down from the tops.
  c *= 0.94f + 0.06f * noise(u, v * 0.125f, 32, 14);
  return grey(c);
}

Texel brick(float u, float v) {
  constexpr int kCourses = 16, kPerCourse = 5;
  const float cv = v * kCourses;
  const int row = static_cast<int>(std::floor(cv));
  // Odd courses shift by half a brick. The number of courses must stay even, or two courses with
  // the same shift would meet where the tile repeats.
  const float cu = u * kPerCourse + (row % 2 ? 0.5f : 0.0f);
  const int col = static_cast<int>(std::floor(cu));
  const float fu = fract(cu), fv = fract(cv);
  const float d = edgeDistance(fu, fv, 256.0f / kPerCourse, 256.0f / kCourses);
  // Wrapping col gives a brick cut by the tile's edge one tone on both sides: in an odd row, u =
  // 0.95 gives cu = 5.25 and column 5, which wraps to 0, the column at u = 0.
  const float tone = 0.8f + 0.3f * (hash(wrap(col, kPerCourse), row, 21) - 0.5f);
  const float warm = hash(wrap(col, kPerCourse), row, 22) - 0.5f;
  Texel b = Texel{tone * (1 + 0.1f * warm), tone, tone * (1 - 0.1f * warm)};
  b *= 0.88f + 0.24f * fbm(u, v, 16, 3, 23);
  const Texel mortar = grey(1.05f + 0.1f * (noise(u, v, 64, 24) - 0.5f));
  // d is in texels of a 256-texel tile, where a brick cell is 51.2 by 16. Below 1 is pure mortar,
  // above 2.2 pure brick, so a joint has about two texels of solid mortar.
  const float inside = smoothstep(1.0f, 2.2f, d);
  return mortar + (b - mortar) * inside;
}

Texel plaster(float u, float v) {
  // Subtracting 0.5 and doubling turns the noise into -1 to 1, so the factor in front is the
  // largest swing: 0.74 to 0.94 here.
  float c = 0.84f + 0.1f * (fbm(u, v, 3, 4, 31) - 0.5f) * 2;
  c += 0.07f * (noise(u, v, 128, 32) - 0.5f);
  c -= 0.05f * smoothstep(0.62f, 0.75f, fbm(u, v, 6, 3, 33));  // damp patches
  return grey(c);
}

Texel sand(float u, float v) {
  const float warp = fbm(u, v, 4, 3, 41);
  // 14 is whole, so the ripples meet where v repeats. The warp bends them and is itself periodic.
  const float ripple = 0.5f + 0.5f * std::sin((v * 14 + warp * 3) * kTau);
  float c = 0.78f + 0.06f * ripple + 0.16f * (noise(u, v, 128, 42) - 0.5f) + 0.1f * (fbm(u, v, 8, 3, 43) - 0.5f);
  const float h = noise(u, v, 256, 44);
  return Texel{c * (1 + 0.04f * h), c, c * (1 - 0.05f * h)};
}

Texel asphalt(float u, float v) {
  float c = 0.7f + 0.35f * (noise(u, v, 128, 51) - 0.5f) + 0.2f * (fbm(u, v, 4, 4, 52) - 0.5f);
  if (noise(u, v, 256, 53) > 0.8f) c += 0.3f;  // light stones in the mix
  // Thin dark cracks along a noise's ridges.
  const float ridge = std::abs(fbm(u, v, 3, 4, 54) - 0.5f);
  c *= 0.75f + 0.25f * smoothstep(0.004f, 0.02f, ridge);
  return grey(c);
}

Texel wood(float u, float v) {
  constexpr int kPlanks = 6;
  const float pv = v * kPlanks;
  const int plank = static_cast<int>(std::floor(pv));
  const float fv = fract(pv);
  // Each plank's end joint sits somewhere of its own.
  const float joint = fract(u + hash(plank, 0, 61));
  // Numbers the two boards in a plank so each gets its own tone: plank 3 has pieces 6 and 7.
  const int piece = plank * 2 + (joint < 0.5f ? 0 : 1);
  const float tone = 0.85f + 0.25f * (hash(piece, 1, 62) - 0.5f);
  const float grainWarp = fbm(u, v, 4, 3, 63 + static_cast<std::uint32_t>(plank));
  const float grain = 0.5f + 0.5f * std::sin((fv * 5 + grainWarp * 4 + u * 0.6f) * kTau);
  float c = tone * (0.86f + 0.14f * grain) * (0.94f + 0.12f * noise(u, v, 128, 64));
  // Distance in texels, at 256 a tile, to the nearest plank edge or board end. Ends lie at joint =
  // 0 and 0.5, the same places where piece changes, so tone steps are hidden in the dark gap.
  const float gap = std::min({fv * 256.0f / kPlanks, (1 - fv) * 256.0f / kPlanks, std::min(joint, 1 - joint) * 256.0f,
                              std::abs(joint - 0.5f) * 256.0f});
  c *= 0.45f + 0.55f * smoothstep(0.5f, 1.8f, gap);
  return Texel{c * 1.04f, c, c * 0.92f};
}

Texel metal(float u, float v) {
  float c = 0.8f + 0.08f * (noise(u * 0.0625f, v, 256, 71) - 0.5f) * 2;  // brushed along u
  c += 0.08f * (fbm(u, v, 4, 4, 72) - 0.5f);
  // Panels half a tile across with rivets near their seams.
  const float pu = fract(u * 2), pv = fract(v * 2);
  // A panel is 128 texels wide in a 256-texel tile, so this is the distance to its edge in texels.
  const float seam = std::min({pu, 1 - pu, pv, 1 - pv}) * 128;
  c *= 0.7f + 0.3f * smoothstep(0.5f, 1.5f, seam);
  // A faint raised lip: the gain grows from 2 texels to a peak of 5% at 4, then fades out by 6.
  if (seam > 2) c *= 1 + 0.05f * smoothstep(2.0f, 4.0f, seam) * (1 - smoothstep(4.0f, 6.0f, seam));
  for (const float ru : {0.06f, 0.5f, 0.94f})
    for (const float rv : {0.06f, 0.94f}) {
      // Offsets in texels from a rivet's centre. Within 1.2 is the bright head, and from there to
      // 2.2 a dark ring that sets it off from the sheet.
      const float du = (pu - ru) * 128, dv = (pv - rv) * 128;
      const float r = std::sqrt(du * du + dv * dv);
      if (r < 2.2f) c *= r < 1.2f ? 1.15f : 0.75f;
    }
  const float rust = smoothstep(0.66f, 0.85f, fbm(u, v, 5, 4, 73));
  return Texel{c * (1 + 0.05f * rust), c * (1 - 0.02f * rust), c * (1 - 0.08f * rust)};
}

Texel crate(float u, float v) {
  // A frame round the face, a diagonal brace, planks between.
  constexpr float kFrame = 0.11f;
  const float edge = std::min({u, 1 - u, v, 1 - v});
  // Perpendicular distance to the diagonal u = v; 0.7071 is 1 / sqrt(2).
  const float brace = std::abs(u - v) * 0.7071f;
  float c;
  float shade;
  // The order matters: the frame is tested first, so it covers the ends of the brace, and the
  // brace covers the planks.
  if (edge < kFrame) {
    c = 0.95f + 0.08f * (noise(u, v, 64, 81) - 0.5f);
    shade = smoothstep(0.0f, 0.012f, edge) * (0.6f + 0.4f * smoothstep(0.0f, 0.012f, kFrame - edge));
  } else if (brace < kFrame * 0.6f) {
    c = 0.92f + 0.08f * (noise(u, v, 64, 82) - 0.5f);
    shade = 0.65f + 0.35f * smoothstep(0.0f, 0.01f, kFrame * 0.6f - brace);
  } else {
    // Rescales the opening inside the frame to four planks: v runs from 0.11 to 0.89, and v = 0.5
    // gives 0.39 / 0.78 * 4 = 2, the start of plank 2.
    const float pv = (v - kFrame) / (1 - 2 * kFrame) * 4;
    const float fv = fract(pv);
    const int plank = static_cast<int>(std::floor(pv));
    c = 0.78f + 0.12f * (hash(plank, 0, 83) - 0.5f);
    c *= 0.9f + 0.1f * std::sin((fv * 3 + fbm(u, v, 4, 3, 84) * 3) * kTau);
    shade = 0.5f + 0.5f * smoothstep(0.0f, 0.05f, std::min(fv, 1 - fv));
    shade *= 0.75f + 0.25f * smoothstep(kFrame, kFrame + 0.02f, edge);  // the frame's shadow
  }
  c *= shade * (0.93f + 0.1f * noise(u, v, 128, 85));
  // Nails at the frame's corners.
  for (const float nu : {kFrame / 2, 1 - kFrame / 2})
    for (const float nv : {kFrame / 2, 1 - kFrame / 2})
      if (std::hypot(u - nu, v - nv) < 0.012f) c = 0.45f;
  return Texel{c * 1.05f, c, c * 0.88f};
}

Texel barrel(float u, float v) {
  // Painted steel, hoops near the ends and at the thirds, scratches and runs of dirt.
  float c = 0.82f + 0.06f * (fbm(u, v, 4, 4, 91) - 0.5f) * 2;
  for (const float hoop : {0.06f, 0.33f, 0.66f, 0.94f}) {
    // Distance in texels from the hoop's middle: bright within 2.5, then a dark rim out to 4.
    const float d = std::abs(v - hoop) * 256;
    if (d < 4) c *= d < 2.5f ? 1.12f : 0.7f;
  }
  // u * 4 and v * 0.25 stretch the cells to 256 round and 16 up, which makes the scratches long
  // and thin along v. The factor on u must stay whole to close round the barrel.
  const float scratch = noise(u * 4, v * 0.25f, 64, 92);
  if (scratch > 0.8f) c *= 1.12f;
  c *= 1 - 0.18f * smoothstep(0.55f, 0.9f, fbm(u, v * 0.25f, 8, 3, 93)) * (1 - v);
  return grey(c);
}

Texel fabric(float u, float v) {
  constexpr float kThreads = 48;
  const float wu = 0.5f + 0.5f * std::sin(u * kThreads * kTau), wv = 0.5f + 0.5f * std::sin(v * kThreads * kTau);
  // Neighbouring cells alternate like a chessboard, showing one thread direction or the other. An
  // even thread count keeps the alternation going across the tile's edge.
  const bool over = (static_cast<int>(std::floor(u * kThreads)) + static_cast<int>(std::floor(v * kThreads))) % 2;
  float c = 0.78f + 0.14f * (over ? wu : wv) + 0.1f * (fbm(u, v, 4, 3, 101) - 0.5f);
  c *= 0.95f + 0.1f * noise(u, v, 128, 102);
  return grey(c);
}

Texel grass(float u, float v) {
  const float blades = noise(u, v * 0.25f, 256, 111);
  float c = 0.7f + 0.35f * (blades - 0.5f) + 0.25f * (fbm(u, v, 4, 4, 112) - 0.5f);
  // The noise averages 0.5, so starting at 0.55 leaves much of the surface green-neutral and turns
  // the peaks yellowish, with more red and less blue.
  const float dry = smoothstep(0.55f, 0.75f, fbm(u, v, 3, 3, 113));
  return Texel{c * (1 + 0.25f * dry), c, c * (1 - 0.2f * dry)};
}

// A new Material needs a case here and a row in materialLook, with kMaterialCount raised to match.
// Values without a case fall through to white.
Texel texel(Material m, float u, float v) {
  switch (m) {
    case Material::Plain: return grey(1);
    case Material::Concrete: return concrete(u, v);
    case Material::Brick: return brick(u, v);
    case Material::Plaster: return plaster(u, v);
    case Material::Sand: return sand(u, v);
    case Material::Asphalt: return asphalt(u, v);
    case Material::Wood: return wood(u, v);
    case Material::Metal: return metal(u, v);
    case Material::Crate: return crate(u, v);
    case Material::Barrel: return barrel(u, v);
    case Material::Fabric: return fabric(u, v);
    case Material::Grass: return grass(u, v);
  }
  return grey(1);
}

}  // namespace

MaterialLook materialLook(Material m) {
  // In the order of Material.
  constexpr std::array<MaterialLook, kMaterialCount> kLooks{{
      {MaterialMapping::Metres, 1.0f},  // plain: untextured
      {MaterialMapping::Metres, 2.0f},  // concrete
      {MaterialMapping::Metres, 1.2f},  // brick: 16 courses, 5 bricks a course
      {MaterialMapping::Metres, 2.0f},  // plaster
      {MaterialMapping::Metres, 3.0f},  // sand
      {MaterialMapping::Metres, 3.0f},  // asphalt
      {MaterialMapping::Metres, 1.2f},  // wood: 6 planks
      {MaterialMapping::Metres, 1.0f},  // metal: panels half a metre across
      {MaterialMapping::Face, 1.0f},    // crate
      {MaterialMapping::Around, 2.0f},  // barrel: twice round
      {MaterialMapping::Metres, 0.6f},  // fabric
      {MaterialMapping::Metres, 2.0f},  // grass
  }};
  // One test covers both ends, because a negative value converts to a huge index. Anything outside
  // the table gets the default look, Metres at 1.
  const auto i = static_cast<std::size_t>(m);
  return i < kLooks.size() ? kLooks[i] : MaterialLook{};
}

// Works in two passes, since the scale depends on the mean of the whole picture. A size below 1
// becomes 1, so the vector is never empty and the mean never divides by zero.
std::vector<std::uint8_t> materialTexture(Material m, int size) {
  size = std::max(size, 1);
  const auto n = static_cast<std::size_t>(size);
  std::vector<Texel> texels(n * n);
  double sum = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      const Texel t = texel(m, u, v);
      texels[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)] = t;
      sum += (t.r + t.g + t.b) / 3;
    }
  const float mean = static_cast<float>(sum / static_cast<double>(texels.size()));
  // A mean of 0.64 gives k = 0.8 / 0.64 = 1.25. Plain is left alone so it stays white, and a mean
  // of zero or less would make the division meaningless.
  const float k = m == Material::Plain || mean <= 0 ? 1.0f : kMaterialMean / mean;
  std::vector<std::uint8_t> rgba(n * n * 4);
  // Clamping comes before the cast because scaled highlights may pass 1 and would wrap in a byte.
  // 0.8 becomes 204.
  auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
  for (std::size_t i = 0; i < texels.size(); ++i) {
    const Texel t = texels[i] * k;
    rgba[i * 4 + 0] = byte(t.r);
    rgba[i * 4 + 1] = byte(t.g);
    rgba[i * 4 + 2] = byte(t.b);
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

std::vector<std::uint8_t> cloudNoise(int size) {
  size = std::max(size, 1);
  const auto n = static_cast<std::size_t>(size);
  std::vector<std::uint8_t> out(n * n);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples start at 0 and stop one step short of 1, so the first column is not repeated when
      // tiles sit side by side.
      const float u = static_cast<float>(x) / static_cast<float>(size);
      const float v = static_cast<float>(y) / static_cast<float>(size);
      // Five octaves from period 4 reach 4 << 4 = 64 cells across, so a picture much smaller than
      // that loses the finest detail.
      const float c = fbm(u, v, 4, 5, 121);
      out[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
    }
  return out;
}

std::vector<std::uint8_t> vignetteMask(int size) {
  size = std::max(size, 1);
  const auto n = static_cast<std::size_t>(size);
  std::vector<std::uint8_t> out(n * n);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // From -1 to 1 across, at the texel's centre.
      const float u = static_cast<float>(2 * x + 1) / static_cast<float>(size) - 1;
      const float v = static_cast<float>(2 * y + 1) / static_cast<float>(size) - 1;
      // Clear up to radius 0.55 and full from 1.35. The middle of an edge, near radius 1, gives t
      // = 0.5625 and a byte of about 151; a corner, near 1.41, is clamped to 255.
      const float t = std::clamp((std::sqrt(u * u + v * v) - 0.55f) / 0.8f, 0.0f, 1.0f);
      out[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(std::lround(t * t * (3 - 2 * t) * 255));
    }
  return out;
}

}  // namespace sp
