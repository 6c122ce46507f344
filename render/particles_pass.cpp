/*
 * Turns the live particles of the loaded systems into camera-facing or velocity-aligned quads and
 * draws them in at most two calls, one per blend mode. draw() builds the vertices on the CPU,
 * sorts the alpha-blended quads and hands each list to flush(), which refills that mode's stream
 * buffer. init() must have succeeded first: without a program draw() returns at once. The GL
 * function table is kept by pointer, so it has to outlive this object, whose destructor still
 * calls through it.
 */
#include "render/particles_pass.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "engine/engine.h"
#include "engine/particles.h"
#include "render/renderer.h"
#include "render/shaders.h"

namespace sp {

namespace {

// Starts at the parent, so an object is not under itself: a system sitting on the camera object
// counts as the world's, not as carried.
bool under(const Object& o, const Object& ancestor) {
  for (const Object* up = o.parent(); up; up = up->parent())
    if (up == &ancestor) return true;
  return false;
}

}  // namespace

ParticlesPass::~ParticlesPass() {
  // gl_ stays null until init(), and a table that was never loaded has a null DeleteProgram;
  // either way there is nothing to delete.
  if (!gl_ || !gl_->DeleteProgram) return;
  for (const gl::GLuint vao : vao_)
    if (vao) gl_->DeleteVertexArrays(1, &vao);
  for (const gl::GLuint vbo : vbo_)
    if (vbo) gl_->DeleteBuffers(1, &vbo);
  if (program_) gl_->DeleteProgram(program_);
}

bool ParticlesPass::init(const gl::Functions& gl, GlFlavour flavour, std::string& error) {
  gl_ = &gl;
  program_ = buildProgram(gl, flavour, shaders::kParticleVertex, shaders::kParticleFragment, error);
  if (!program_) return false;
  viewProj_ = gl.GetUniformLocation(program_, "u_viewProj");
  additive_ = gl.GetUniformLocation(program_, "u_additive");
  gl.GenVertexArrays(2, vao_.data());
  gl.GenBuffers(2, vbo_.data());
  for (std::size_t k = 0; k < 2; ++k) {
    gl.BindVertexArray(vao_.at(k));
    gl.BindBuffer(gl::kArrayBuffer, vbo_.at(k));
    // The sizes follow Vertex's fields in order: 3 + 2 + 4 + 1 = its 10 floats.
    gl::floatAttributes(gl, {3, 2, 4, 1}, sizeof(Vertex));
  }
  gl.BindVertexArray(0);
  return true;
}

void ParticlesPass::draw(Engine& engine, const ParticleView& view, const Object& cameraObject, bool carried,
                         RenderStats& stats) {
  if (!program_) return;
  additiveVertices_.clear();
  alphaVertices_.clear();
  const Vec3 right = view.rotation * Vec3{1, 0, 0}, up = view.rotation * Vec3{0, 1, 0};
  const float fogDensity = view.fogDensity;
  engine.forEachLoadedComponentOfKind<ParticleSystem>([&](ParticleSystem& s) {
    if (s.live() == 0 || !s.enabled() || !s.object().activeInHierarchy() || s.object().destroyPending()) return;
    // The frame calls draw() once for the world and once for what the camera carries; this test
    // gives a system to exactly one of the two.
    if (under(s.object(), cameraObject) != carried) return;
    const bool additive = s.blend == ParticleBlend::Additive;
    std::vector<Vertex>& out = additive ? additiveVertices_ : alphaVertices_;
    const bool local = s.localSpace;
    const Mat4 model = local ? s.object().transform().localToWorld() : Mat4(1.0f);
    const bool streak = s.facing == ParticleFacing::Velocity;
    for (const Particle& p : s.particles()) {
      const Vec3 at = local ? Vec3(model * glm::vec4(p.position, 1)) : p.position;
      const float half = 0.5f * p.size();
      Color c = p.color();
      // Written with negations so that a NaN size or alpha is skipped as well.
      if (!(half > 0) || !(c.a > 0)) continue;
      // Fog thins light out and turns smoke to the fog's colour.
      const float d = glm::length(at - view.eye) * fogDensity;
      // At density 0.01 and a distance of 100, d is 1 and fog is 1 - 1/e, about 0.63.
      const float fog = 1.0f - std::exp(-d * d);
      if (additive) {
        c.a *= 1.0f - fog;
      } else {
        c.r += (view.fogColor.x - c.r) * fog;
        c.g += (view.fogColor.y - c.g) * fog;
        c.b += (view.fogColor.z - c.b) * fog;
      }
      Vec3 a0, a1, b0, b1;  // corners at uv (-1,-1), (1,-1), (-1,1), (1,1)
      bool placed = false;
      if (streak) {
        const Vec3 v = local ? Vec3(model * glm::vec4(p.velocity, 0)) : p.velocity;
        const float speed = glm::length(v);
        // Limited by the way already travelled, so a new spark does not stretch far back beyond
        // its start. Speed 20, stretch 0.05, maxLength 2, travelled 0.3 and half 0.1 give min(1,
        // 2, 0.4) = 0.4.
        const float length = std::min({speed * s.stretch, s.maxLength, p.travelled + half});
        const Vec3 toEye = view.eye - at;
        if (speed > 1e-4f && length > 1e-4f) {
          const Vec3 dir = v / speed;
          const Vec3 across = glm::cross(dir, toEye);
          const float l = glm::length(across);
          // The cross product vanishes when the particle moves along the line of sight; the quad
          // then faces the camera as below.
          if (l > 1e-5f) {
            const Vec3 side = across / l * half;
            const Vec3 head = at + dir * half, tail = at - dir * length;
            a0 = tail - side, a1 = tail + side, b0 = head - side, b1 = head + side;
            placed = true;
          }
        }
      }
      if (!placed) {
        a0 = at - (right + up) * half, a1 = at + (right - up) * half;
        b0 = at + (up - right) * half, b1 = at + (right + up) * half;
      }
      // Six vertices make a quad, a0 first; the sort below steps by 6 and relies on that.
      auto corner = [&](Vec3 w, float u, float vv) {
        out.push_back({w.x, w.y, w.z, u, vv, c.r, c.g, c.b, c.a, p.seed});
      };
      corner(a0, -1, -1);
      corner(a1, 1, -1);
      corner(b1, 1, 1);
      corner(a0, -1, -1);
      corner(b1, 1, 1);
      corner(b0, -1, 1);
    }
  });
  if (additiveVertices_.empty() && alphaVertices_.empty()) return;

  const gl::Functions& gl = *gl_;
  gl.Enable(gl::kDepthTest);
  gl.DepthFunc(gl::kLequal);
  gl.DepthMask(0);
  gl.Disable(gl::kCullFace);
  gl.Enable(gl::kBlend);
  gl.UseProgram(program_);
  gl.UniformMatrix4fv(viewProj_, 1, 0, glm::value_ptr(view.viewProj));
  if (!alphaVertices_.empty()) {
    // Far to near, by each quad's first corner.
    order_.clear();
    for (std::size_t q = 0; q < alphaVertices_.size(); q += 6) {
      const Vertex& v = alphaVertices_[q];
      order_.emplace_back(glm::length(Vec3{v.x, v.y, v.z} - view.eye), q);
    }
    // Only pairs of distance and index are moved here; the quads, 60 floats apiece, are copied
    // once afterwards in the final order.
    std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    sorted_.clear();
    for (const auto& [distance, q] : order_)
      sorted_.insert(sorted_.end(), alphaVertices_.begin() + static_cast<std::ptrdiff_t>(q),
                     alphaVertices_.begin() + static_cast<std::ptrdiff_t>(q + 6));
    gl.BlendFuncSeparate(gl::kOne, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
    flush(sorted_, false, stats);
  }
  if (!additiveVertices_.empty()) {
    gl.BlendFuncSeparate(gl::kOne, gl::kOne, 0, gl::kOne);  // the target's alpha is kept
    flush(additiveVertices_, true, stats);
  }
  // Leaves blending off and depth writes on for the next draws; the depth test stays on and
  // culling off.
  gl.BindVertexArray(0);
  gl.BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
  gl.Disable(gl::kBlend);
  gl.DepthMask(1);
}

void ParticlesPass::flush(std::vector<Vertex>& vertices, bool additive, RenderStats& stats) {
  const gl::Functions& gl = *gl_;
  gl.Uniform1i(additive_, additive ? 1 : 0);
  gl.BindVertexArray(vao_.at(additive ? 1 : 0));
  gl.BindBuffer(gl::kArrayBuffer, vbo_.at(additive ? 1 : 0));
  // Replaces the buffer's whole content, so nothing of the previous call's vertices remains.
  gl.BufferData(gl::kArrayBuffer, static_cast<gl::GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                gl::kStreamDraw);
  gl.DrawArrays(gl::kTriangles, 0, static_cast<gl::GLsizei>(vertices.size()));
  ++stats.drawCalls;
  stats.triangles += static_cast<int>(vertices.size() / 3);
}

}  // namespace sp
