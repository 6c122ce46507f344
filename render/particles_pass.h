#pragma once
// Draws every live ParticleSystem (engine/particles.h) as quads facing the camera, or
// streaks along their velocity, from one stream buffer per blend mode: smoke and dust
// covering what is behind them (far to near), then fire, sparks, flashes and tracers
// added on top. Depth-tested against what is drawn already, never writing depth.
// The world's systems are drawn after its opaque and see-through surfaces; those the
// camera carries (a muzzle flash in hand) after the weapon, against its depth.
#include <array>
#include <string>
#include <vector>

#include "engine/math.h"
#include "render/gl.h"
#include "render/shaders.h"

namespace sp {

class Engine;
class Object;
struct RenderStats;

struct ParticleView {
  Mat4 viewProj{1.0f};
  Vec3 eye{0};
  Quat rotation = kIdentityRotation;  // the camera's
  Vec3 fogColor{0};
  float fogDensity = 0;
};

class ParticlesPass {
 public:
  ParticlesPass() = default;
  ~ParticlesPass();
  ParticlesPass(const ParticlesPass&) = delete;
  ParticlesPass& operator=(const ParticlesPass&) = delete;

  // On the renderer's context; false with the reason in `error`.
  bool init(const gl::Functions& gl, GlFlavour flavour, std::string& error);
  // The systems under `cameraObject` when `carried`, the others when not.
  void draw(Engine& engine, const ParticleView& view, const Object& cameraObject, bool carried, RenderStats& stats);

  struct Vertex {
    float x, y, z, u, v;
    float r, g, b, a;
    float seed;
  };

 private:
  void flush(std::vector<Vertex>& vertices, bool additive, RenderStats& stats);

  const gl::Functions* gl_ = nullptr;
  gl::GLuint program_ = 0;
  std::array<gl::GLuint, 2> vao_{}, vbo_{};  // alpha, additive
  gl::GLint viewProj_ = -1, additive_ = -1;
  std::vector<Vertex> additiveVertices_, alphaVertices_, sorted_;
  std::vector<std::pair<float, std::size_t>> order_;  // distance, first vertex of the quad
};

}  // namespace sp
