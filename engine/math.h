#pragma once
// Vectors, rotations and colours. World convention: metres, Y up, an object looks
// along its local -Z (forward), +X is its right.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sp {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline const Quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Rotation from yaw (about Y) and pitch (about X), in degrees.
Quat yawPitch(float yawDegrees, float pitchDegrees = 0.0f);

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  static constexpr Color rgba8(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8, std::uint8_t a8 = 255) {
    return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};

// Float equality within the tolerance the game uses for "approximately equal".
bool approximately(float a, float b);

}  // namespace sp
