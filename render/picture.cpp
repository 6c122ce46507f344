/*
 * Maps a picture's name to a kind and two gradient colours without loading anything. pictureLook()
 * tries the known prefixes in order and falls back to hashedColor(), which cuts nameHash()'s 32
 * bits into hue, saturation and value. The functions hold no state.
 */
#include "render/picture.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace sp {

namespace {

// Only the name is lower-cased, so a prefix written with a capital letter would never match.
bool startsWith(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
  return true;
}

// The hue is in turns: 0.5 gives hp = 3 and x = c, so green and blue are equal, which is cyan.
Color hsv(float h, float s, float v) {
  const float c = v * s;
  const float hp = std::fmod(h * 6.0f, 6.0f);
  const float x = c * (1 - std::fabs(std::fmod(hp, 2.0f) - 1));
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(hp)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  const float m = v - c;
  return {r + m, g + m, b + m, 1};
}

Color scaled(Color c, float k) {
  return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a};
}

}  // namespace

std::uint32_t nameHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char ch : name) {
    h ^= static_cast<unsigned char>(ch);
    h *= 16777619u;
  }
  return h;
}

Color hashedColor(std::string_view name) {
  const std::uint32_t h = nameHash(name);
  // Divided by 65536, not 65535, so the hue stays below 1, where it would be the same red as 0.
  const float hue = static_cast<float>(h & 0xFFFF) / 65536.0f;
  const float sat = 0.45f + 0.3f * static_cast<float>((h >> 16) & 0xFF) / 255.0f;
  const float val = 0.65f + 0.3f * static_cast<float>((h >> 24) & 0xFF) / 255.0f;
  return hsv(hue, sat, val);
}

PictureLook pictureLook(std::string_view name) {
  if (name.empty()) return {};
  if (startsWith(name, "icon_lock"))
    return {PictureKind::Lock, Color{0.92f, 0.93f, 0.95f, 1}, Color{0.7f, 0.72f, 0.76f, 1}};
  if (startsWith(name, "coin")) return {PictureKind::Coin, Color{1.0f, 0.86f, 0.3f, 1}, Color{0.86f, 0.6f, 0.12f, 1}};
  if (startsWith(name, "crosshair")) return {PictureKind::Crosshair, kWhite, kWhite};
  if (startsWith(name, "vignette")) return {PictureKind::Vignette, kWhite, kWhite};
  // The start of the name is enough: "dotted_line" becomes a disc too.
  if (startsWith(name, "circle") || startsWith(name, "dot"))
    return {PictureKind::Disc, kWhite, Color{0.85f, 0.85f, 0.85f, 1}};
  const Color c = hashedColor(name);
  return {PictureKind::Hashed, scaled(c, 1.12f), scaled(c, 0.82f)};
}

}  // namespace sp
