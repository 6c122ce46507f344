#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <numbers>
#include <optional>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/visual.h"
#include "render/font.h"
#include "render/mesh.h"
#include "render/particles_pass.h"
#include "render/picture.h"
#include "render/shaders.h"
#include "render/ui_layout.h"

namespace sp {

namespace {

// The engine's screen on the framebuffer drawn now. The host keeps the two the same
// size; a framebuffer of another size (a test's small window) shows it scaled to fit.
ScreenLayout onFramebuffer(ScreenLayout screen, int width, int height) {
  screen.scale = std::min(static_cast<float>(width) / screen.size.x, static_cast<float>(height) / screen.size.y);
  return screen;
}

// The look of the world: a clear day, its sky in the camera's background colour.
constexpr Vec3 kSunColor{0.78f, 0.74f, 0.66f};
constexpr Vec3 kSkyAmbient{0.46f, 0.52f, 0.62f};
constexpr Vec3 kGroundAmbient{0.26f, 0.24f, 0.22f};
constexpr float kFogDensity = 1.0f / 170.0f;
constexpr Color kNoCameraColor{0.08f, 0.09f, 0.11f, 1};
// A Text3D line is this many metres tall per unit of characterSize.
constexpr float kText3DLineMetres = 1.5f;

// UI shape kinds, as the UI fragment shader knows them.
enum UiKind {
  kRectKind = 0,
  kGlyphKind,
  kDiscKind,
  kCoinKind,
  kLockKind,
  kCrosshairKind,
  kCheckKind,
  kGlowKind,
  kVignetteKind
};

Vec3 sunDirection() {
  return glm::normalize(Vec3{0.35f, 0.85f, 0.4f});
}

// GL takes offsets into the bound buffer as pointers.
const void* bufferOffset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

bool live(const Object& o) {
  return o.activeInHierarchy() && !o.destroyPending();
}

Color withAlpha(Color c, float a) {
  return {c.r, c.g, c.b, c.a * a};
}
Color times(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
Color lighten(Color c, float t) {
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
Color darken(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

Color lookTint(Color c, ControlLook look) {
  switch (look) {
    case ControlLook::Normal: return c;
    case ControlLook::Hover: return lighten(c, 0.18f);
    case ControlLook::Pressed: return darken(c, 0.72f);
    case ControlLook::Disabled: {
      const float grey = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
      auto mixGrey = [&](float v) { return (v + (grey - v) * 0.6f) * 0.8f; };
      return {mixGrey(c.r), mixGrey(c.g), mixGrey(c.b), c.a * 0.55f};
    }
  }
  return c;
}

struct GpuMesh {
  gl::GLuint vao = 0, vbo = 0, ibo = 0;
  gl::GLsizei count = 0;
};

struct UiVertex {
  float x, y, u, v, w, h;
  float r, g, b, a;
  float r2, g2, b2, a2;
  float kind, radius, border, extra;
  float fillMethod, fillAmount;
};
static_assert(sizeof(UiVertex) == 20 * sizeof(float));

struct Text3DVertex {
  float x, y, z, u, v;
  float r, g, b, a;
};

struct UiBatch {
  bool clipped = false;
  int x = 0, y = 0, w = 0, h = 0;  // scissor box, GL's bottom-left origin
  std::size_t firstQuad = 0, quads = 0;
};

struct UiShape {
  UiKind kind = kRectKind;
  float radius = 0, border = 0, extra = 0;
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;
  float angle = 0;  // radians clockwise about the quad's centre
};

}  // namespace

struct Renderer::Impl {
  gl::Functions gl;
  GlFlavour flavour = GlFlavour::Core33;
  std::unique_ptr<FontAtlas> atlas;
  gl::GLuint atlasTexture = 0;

  struct {
    gl::GLuint program = 0;
    gl::GLint viewProj, model, normalMatrix, color, emissive, pattern, sunDirection, sunColor, skyAmbient,
        groundAmbient, cameraPosition, fogColor, fogDensity;
  } scene{};
  struct {
    gl::GLuint program = 0;
    gl::GLint inverseViewProj, zenith, horizon, ground;
  } sky{};
  struct {
    gl::GLuint program = 0;
    gl::GLint viewport, atlas;
  } ui{};
  struct {
    gl::GLuint program = 0;
    gl::GLint viewProj, atlas;
  } text3d{};

  ParticlesPass particles;
  GpuMesh box, sphere, cylinder, quad;
  std::map<int, GpuMesh> capsules;  // by height / diameter in twentieths
  gl::GLuint emptyVao = 0;
  gl::GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  std::size_t uiIndexCapacity = 0;  // quads
  gl::GLuint textVao = 0, textVbo = 0;

  // Per frame, kept to reuse their memory.
  std::vector<UiVertex> uiVertices;
  std::vector<UiBatch> uiBatches;
  std::vector<Text3DVertex> textVertices;
  struct Draw {
    const GpuMesh* mesh;
    Mat4 model;
    const Visual* visual;
    float distance;
  };
  std::vector<Draw> opaque, transparent;
  std::vector<Draw> carried;  // under the camera (the weapon in hand): drawn over the world

  RenderStats* stats = nullptr;
  RenderQuality quality = RenderQuality::High;

  ~Impl() {
    auto dropMesh = [&](GpuMesh& m) {
      if (m.vao) gl.DeleteVertexArrays(1, &m.vao);
      if (m.vbo) gl.DeleteBuffers(1, &m.vbo);
      if (m.ibo) gl.DeleteBuffers(1, &m.ibo);
    };
    if (!gl.DeleteProgram) return;  // never loaded
    dropMesh(box);
    dropMesh(sphere);
    dropMesh(cylinder);
    dropMesh(quad);
    for (auto& [key, m] : capsules) dropMesh(m);
    for (gl::GLuint vao : {emptyVao, uiVao, textVao})
      if (vao) gl.DeleteVertexArrays(1, &vao);
    for (gl::GLuint buffer : {uiVbo, uiIbo, textVbo})
      if (buffer) gl.DeleteBuffers(1, &buffer);
    if (atlasTexture) gl.DeleteTextures(1, &atlasTexture);
    for (gl::GLuint p : {scene.program, sky.program, ui.program, text3d.program})
      if (p) gl.DeleteProgram(p);
  }

  GpuMesh upload(const MeshData& data) {
    GpuMesh m;
    gl.GenVertexArrays(1, &m.vao);
    gl.BindVertexArray(m.vao);
    gl.GenBuffers(1, &m.vbo);
    gl.BindBuffer(gl::kArrayBuffer, m.vbo);
    gl.BufferData(gl::kArrayBuffer, static_cast<gl::GLsizeiptr>(data.vertices.size() * sizeof(float)),
                  data.vertices.data(), gl::kStaticDraw);
    gl.GenBuffers(1, &m.ibo);
    gl.BindBuffer(gl::kElementArrayBuffer, m.ibo);
    gl.BufferData(gl::kElementArrayBuffer, static_cast<gl::GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                  data.indices.data(), gl::kStaticDraw);
    constexpr gl::GLsizei stride = MeshData::kFloatsPerVertex * sizeof(float);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, gl::kFloat, 0, stride, nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, gl::kFloat, 0, stride, bufferOffset(3 * sizeof(float)));
    gl.BindVertexArray(0);
    m.count = static_cast<gl::GLsizei>(data.indices.size());
    return m;
  }

  const GpuMesh& capsule(float heightOverDiameter, float& meshHeight) {
    const int key = std::clamp(static_cast<int>(std::lround(heightOverDiameter * 20)), 20, 400);
    meshHeight = static_cast<float>(key) / 20.0f;
    auto it = capsules.find(key);
    if (it == capsules.end()) it = capsules.emplace(key, upload(capsuleMesh(meshHeight))).first;
    return it->second;
  }

  bool init(std::string& error, const RendererOptions& options) {
    const auto* version = reinterpret_cast<const char*>(gl.GetString(gl::kVersion));
    if (!version) {
      error = "no current GL context";
      return false;
    }
    flavour = flavourOf(version);
    atlas = FontAtlas::bake(options.fontPath.empty() ? kDefaultFontPath : options.fontPath,
                            options.boldFontPath.empty() ? kDefaultBoldFontPath : options.boldFontPath, error);
    if (!atlas) return false;

    scene.program = buildProgram(gl, flavour, shaders::kSceneVertex, shaders::kSceneFragment, error);
    sky.program = scene.program ? buildProgram(gl, flavour, shaders::kSkyVertex, shaders::kSkyFragment, error) : 0;
    ui.program = sky.program ? buildProgram(gl, flavour, shaders::kUiVertex, shaders::kUiFragment, error) : 0;
    text3d.program =
        ui.program ? buildProgram(gl, flavour, shaders::kText3DVertex, shaders::kText3DFragment, error) : 0;
    if (!text3d.program || !particles.init(gl, flavour, error)) return false;
    auto loc = [&](gl::GLuint p, const char* name) { return gl.GetUniformLocation(p, name); };
    scene.viewProj = loc(scene.program, "u_viewProj");
    scene.model = loc(scene.program, "u_model");
    scene.normalMatrix = loc(scene.program, "u_normalMatrix");
    scene.color = loc(scene.program, "u_color");
    scene.emissive = loc(scene.program, "u_emissive");
    scene.pattern = loc(scene.program, "u_pattern");
    scene.sunDirection = loc(scene.program, "u_sunDirection");
    scene.sunColor = loc(scene.program, "u_sunColor");
    scene.skyAmbient = loc(scene.program, "u_skyAmbient");
    scene.groundAmbient = loc(scene.program, "u_groundAmbient");
    scene.cameraPosition = loc(scene.program, "u_cameraPosition");
    scene.fogColor = loc(scene.program, "u_fogColor");
    scene.fogDensity = loc(scene.program, "u_fogDensity");
    sky.inverseViewProj = loc(sky.program, "u_inverseViewProj");
    sky.zenith = loc(sky.program, "u_zenith");
    sky.horizon = loc(sky.program, "u_horizon");
    sky.ground = loc(sky.program, "u_ground");
    ui.viewport = loc(ui.program, "u_viewport");
    ui.atlas = loc(ui.program, "u_atlas");
    text3d.viewProj = loc(text3d.program, "u_viewProj");
    text3d.atlas = loc(text3d.program, "u_atlas");

    box = upload(boxMesh());
    sphere = upload(sphereMesh());
    cylinder = upload(cylinderMesh());
    quad = upload(quadMesh());
    gl.GenVertexArrays(1, &emptyVao);

    gl.GenVertexArrays(1, &uiVao);
    gl.BindVertexArray(uiVao);
    gl.GenBuffers(1, &uiVbo);
    gl.GenBuffers(1, &uiIbo);
    gl.BindBuffer(gl::kArrayBuffer, uiVbo);
    gl.BindBuffer(gl::kElementArrayBuffer, uiIbo);
    const int sizes[] = {2, 2, 2, 4, 4, 4, 2};
    std::size_t offset = 0;
    for (gl::GLuint i = 0; i < 7; ++i) {
      gl.EnableVertexAttribArray(i);
      gl.VertexAttribPointer(i, sizes[i], gl::kFloat, 0, sizeof(UiVertex), bufferOffset(offset));
      offset += static_cast<std::size_t>(sizes[i]) * sizeof(float);
    }
    gl.BindVertexArray(0);

    gl.GenVertexArrays(1, &textVao);
    gl.BindVertexArray(textVao);
    gl.GenBuffers(1, &textVbo);
    gl.BindBuffer(gl::kArrayBuffer, textVbo);
    const int textSizes[] = {3, 2, 4};
    offset = 0;
    for (gl::GLuint i = 0; i < 3; ++i) {
      gl.EnableVertexAttribArray(i);
      gl.VertexAttribPointer(i, textSizes[i], gl::kFloat, 0, sizeof(Text3DVertex), bufferOffset(offset));
      offset += static_cast<std::size_t>(textSizes[i]) * sizeof(float);
    }
    gl.BindVertexArray(0);

    gl.GenTextures(1, &atlasTexture);
    gl.BindTexture(gl::kTexture2D, atlasTexture);
    gl.PixelStorei(gl::kUnpackAlignment, 1);
    gl.TexImage2D(gl::kTexture2D, 0, static_cast<gl::GLint>(gl::kR8), atlas->width(), atlas->height(), 0, gl::kRed,
                  gl::kUnsignedByte, atlas->pixels().data());
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinear);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinear);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kClampToEdge);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kClampToEdge);

    if (const gl::GLenum e = gl.GetError(); e != gl::kNoError) {
      error = "GL error " + std::to_string(e) + " while setting up";
      return false;
    }
    return true;
  }

  // ---- the 3D view ----

  void draw3D(Engine& engine, const Camera& camera, int width, int height) {
    const Vec3 eye = camera.transform().position();
    const Quat rotation = camera.transform().rotation();
    const Mat4 view = glm::lookAt(eye, eye + rotation * Vec3{0, 0, -1}, rotation * Vec3{0, 1, 0});
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const float nearClip = std::max(camera.nearClip, 1e-4f);
    const float reach = drawDistance(quality, std::max(camera.farClip, nearClip * 2));
    const float farClip = std::max(reach, nearClip * 2);
    const Mat4 proj =
        glm::perspective(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)), aspect, nearClip, farClip);
    const Mat4 viewProj = proj * view;

    gl.Disable(gl::kDepthTest);
    gl.Disable(gl::kBlend);
    gl.UseProgram(sky.program);
    gl.UniformMatrix4fv(sky.inverseViewProj, 1, 0, glm::value_ptr(glm::inverse(viewProj)));
    // The background colour overhead, paling towards a hazy horizon that the fog matches.
    const Vec3 zenith{camera.background.r, camera.background.g, camera.background.b};
    const Vec3 horizon = glm::mix(zenith, Vec3{1.0f}, 0.4f);
    const Vec3 ground = glm::mix(zenith, Vec3{0.45f}, 0.6f);
    gl.Uniform3f(sky.zenith, zenith.x, zenith.y, zenith.z);
    gl.Uniform3f(sky.horizon, horizon.x, horizon.y, horizon.z);
    gl.Uniform3f(sky.ground, ground.x, ground.y, ground.z);
    gl.BindVertexArray(emptyVao);
    gl.DrawArrays(gl::kTriangles, 0, 3);
    ++stats->drawCalls;

    collectVisuals(engine, eye, camera.object(), reach);
    gl.Enable(gl::kDepthTest);
    gl.DepthFunc(gl::kLequal);
    gl.DepthMask(1);
    gl.Enable(gl::kCullFace);
    gl.CullFace(gl::kBack);
    gl.UseProgram(scene.program);
    gl.UniformMatrix4fv(scene.viewProj, 1, 0, glm::value_ptr(viewProj));
    const Vec3 sun = sunDirection();
    gl.Uniform3f(scene.sunDirection, sun.x, sun.y, sun.z);
    gl.Uniform3f(scene.sunColor, kSunColor.x, kSunColor.y, kSunColor.z);
    gl.Uniform3f(scene.skyAmbient, kSkyAmbient.x, kSkyAmbient.y, kSkyAmbient.z);
    gl.Uniform3f(scene.groundAmbient, kGroundAmbient.x, kGroundAmbient.y, kGroundAmbient.z);
    gl.Uniform3f(scene.cameraPosition, eye.x, eye.y, eye.z);
    gl.Uniform3f(scene.fogColor, horizon.x, horizon.y, horizon.z);
    // Nearly all fog (98%) where drawing stops: density 2 / distance, never thinner than the sky's haze.
    gl.Uniform1f(scene.fogDensity, std::max(kFogDensity, quality == RenderQuality::High ? 0.0f : 2.0f / reach));
    for (const Draw& d : opaque) drawMesh(d);
    if (!transparent.empty()) {
      std::sort(transparent.begin(), transparent.end(),
                [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
      gl.Enable(gl::kBlend);
      gl.BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
      gl.DepthMask(0);
      for (const Draw& d : transparent) drawMesh(d);
      gl.DepthMask(1);
    }
    gl.FrontFace(gl::kCcw);
    gl.Disable(gl::kCullFace);
    const ParticleView particleView{viewProj, eye, rotation, horizon,
                                    std::max(kFogDensity, quality == RenderQuality::High ? 0.0f : 2.0f / reach)};
    particles.draw(engine, particleView, camera.object(), false, *stats);
    drawText3D(engine, viewProj, eye);
    drawHeld();
    particles.draw(engine, particleView, camera.object(), true, *stats);
    gl.Disable(gl::kDepthTest);
  }

  // What the camera carries never pokes into a wall: it is drawn after the world, on a
  // cleared depth buffer of its own.
  void drawHeld() {
    if (carried.empty()) return;
    gl.UseProgram(scene.program);
    gl.Clear(gl::kDepthBufferBit);
    gl.Enable(gl::kCullFace);
    gl.Disable(gl::kBlend);
    gl.DepthMask(1);
    for (const Draw& d : carried)
      if (d.visual->color.a >= 0.999f) drawMesh(d);
    gl.Enable(gl::kBlend);
    gl.BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
    for (const Draw& d : carried)
      if (d.visual->color.a < 0.999f) drawMesh(d);
    gl.Disable(gl::kBlend);
    gl.FrontFace(gl::kCcw);
    gl.Disable(gl::kCullFace);
  }

  void collectVisuals(Engine& engine, Vec3 eye, const Object& cameraObject, float reach) {
    opaque.clear();
    transparent.clear();
    carried.clear();
    engine.forEachLoadedObject([&](Object& o) {
      if (!live(o)) return;
      bool underCamera = false;
      for (const Object* up = o.parent(); up && !underCamera; up = up->parent()) underCamera = up == &cameraObject;
      for (const Visual* visual : o.getAll<Visual>()) {
        const Visual& v = *visual;
        if (!v.enabled() || v.color.a <= 0.0f) continue;
        Vec3 size = v.size;
        const GpuMesh* mesh = nullptr;
        switch (v.shape) {
          case Shape::Box: mesh = &box; break;
          case Shape::Sphere: mesh = &sphere; break;
          case Shape::Cylinder: mesh = &cylinder; break;
          case Shape::Quad:
            mesh = &quad;
            size.z = 1;  // flat: its depth does not matter and must not collapse its normals
            break;
          case Shape::Capsule: {
            if (size.x <= 0) continue;
            float meshHeight = 1;
            mesh = &capsule(size.y / size.x, meshHeight);
            size.y /= meshHeight;  // the mesh is one across and meshHeight tall
            break;
          }
        }
        if (!mesh || size.x <= 0 || size.y <= 0 || size.z <= 0) continue;
        const Mat4 model =
            o.transform().localToWorld() * glm::translate(Mat4(1.0f), v.offset) * glm::scale(Mat4(1.0f), size);
        const Vec3 centre = Vec3(model[3]);
        const float distance = glm::length(centre - eye);
        const float radius = 0.5f * glm::length(Vec3{glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                                                     glm::length(Vec3(model[2]))});
        if (!underCamera && distance - radius > reach) continue;
        Draw d{mesh, model, &v, distance};
        (underCamera ? carried : v.color.a >= 0.999f ? opaque : transparent).push_back(d);
      }
    });
  }

  void drawMesh(const Draw& d) {
    const glm::mat3 upper(d.model);
    const float det = glm::determinant(upper);
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return;
    // A mirrored object turns its triangles around.
    gl.FrontFace(det < 0 ? gl::kCw : gl::kCcw);
    const glm::mat3 normalMatrix = glm::inverseTranspose(upper);
    gl.UniformMatrix4fv(scene.model, 1, 0, glm::value_ptr(d.model));
    gl.UniformMatrix3fv(scene.normalMatrix, 1, 0, glm::value_ptr(normalMatrix));
    Color c = d.visual->color;
    int pattern = 0;
    if (!d.visual->picture.empty()) {
      c = times(c, lighten(hashedColor(d.visual->picture), 0.65f));
      pattern = 1;
    }
    gl.Uniform4f(scene.color, c.r, c.g, c.b, c.a);
    gl.Uniform1i(scene.emissive, d.visual->emissive ? 1 : 0);
    gl.Uniform1i(scene.pattern, pattern);
    gl.BindVertexArray(d.mesh->vao);
    gl.DrawElements(gl::kTriangles, d.mesh->count, gl::kUnsignedInt, nullptr);
    ++stats->drawCalls;
    ++stats->objects;
    stats->triangles += d.mesh->count / 3;
  }

  void drawText3D(Engine& engine, const Mat4& viewProj, Vec3 eye) {
    textVertices.clear();
    const FontFace& face = atlas->face(1e9f, true);
    const float px = face.size;
    const Rect centred{-1e5f, -1e5f, 2e5f, 2e5f};
    engine.forEachLoadedObject([&](Object& o) {
      if (!live(o)) return;
      for (const Text3D* text : o.getAll<Text3D>()) {
        const Text3D& t = *text;
        if (!t.enabled() || t.text.empty() || t.characterSize <= 0) continue;
        Mat4 model = o.transform().localToWorld();
        // Readable from its front; turned round when seen from behind.
        const Vec3 front = glm::normalize(Vec3(model * glm::vec4(0, 0, 1, 0)));
        if (glm::dot(eye - Vec3(model[3]), front) < 0)
          model = model * glm::rotate(Mat4(1.0f), std::numbers::pi_v<float>, Vec3{0, 1, 0});
        const float k = t.characterSize * kText3DLineMetres / px;
        const TextLayout layout = atlas->layout(t.text, px, true, centred, TextAlign::Center);
        for (const PlacedGlyph& g : layout.glyphs) {
          const float x0 = g.quad.x * k, x1 = (g.quad.x + g.quad.w) * k;
          const float y0 = -g.quad.y * k, y1 = -(g.quad.y + g.quad.h) * k;
          auto corner = [&](float x, float y, float u, float v) {
            const glm::vec4 w = model * glm::vec4(x, y, 0, 1);
            textVertices.push_back({w.x, w.y, w.z, u, v, t.color.r, t.color.g, t.color.b, t.color.a});
          };
          corner(x0, y0, g.u0, g.v0);
          corner(x1, y1, g.u1, g.v1);
          corner(x1, y0, g.u1, g.v0);
          corner(x0, y0, g.u0, g.v0);
          corner(x0, y1, g.u0, g.v1);
          corner(x1, y1, g.u1, g.v1);
        }
      }
    });
    if (textVertices.empty()) return;
    gl.Enable(gl::kBlend);
    gl.BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
    gl.DepthMask(0);
    gl.UseProgram(text3d.program);
    gl.UniformMatrix4fv(text3d.viewProj, 1, 0, glm::value_ptr(viewProj));
    gl.Uniform1i(text3d.atlas, 0);
    gl.ActiveTexture(gl::kTexture0);
    gl.BindTexture(gl::kTexture2D, atlasTexture);
    gl.BindVertexArray(textVao);
    gl.BindBuffer(gl::kArrayBuffer, textVbo);
    gl.BufferData(gl::kArrayBuffer, static_cast<gl::GLsizeiptr>(textVertices.size() * sizeof(Text3DVertex)),
                  textVertices.data(), gl::kStreamDraw);
    gl.DrawArrays(gl::kTriangles, 0, static_cast<gl::GLsizei>(textVertices.size()));
    ++stats->drawCalls;
    stats->triangles += static_cast<int>(textVertices.size() / 3);
    gl.DepthMask(1);
  }

  // ---- the user interface ----

  void pushQuad(const Rect& r, Color top, Color bottom, const UiShape& s, float u0 = 0, float v0 = 0, float u1 = 1,
                float v1 = 1) {
    if (r.w <= 0 || r.h <= 0 || (top.a <= 0 && bottom.a <= 0)) return;
    const float kind = static_cast<float>(s.kind);
    const float method = static_cast<float>(s.fill);
    const float amount = std::clamp(s.fillAmount, 0.0f, 1.0f);
    auto vertex = [&](float x, float y, float u, float v) {
      uiVertices.push_back({x,        y,        u,        v,        r.w,  r.h,      top.r,    top.g,   top.b,  top.a,
                            bottom.r, bottom.g, bottom.b, bottom.a, kind, s.radius, s.border, s.extra, method, amount});
    };
    if (s.angle != 0) {
      // The corners turn about the centre; the shape turns with its texture space.
      const float c = std::cos(s.angle), n = std::sin(s.angle);
      const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
      auto turned = [&](float dx, float dy, float u, float v) {
        vertex(cx + dx * c - dy * n, cy + dx * n + dy * c, u, v);
      };
      turned(-r.w / 2, -r.h / 2, u0, v0);
      turned(r.w / 2, -r.h / 2, u1, v0);
      turned(r.w / 2, r.h / 2, u1, v1);
      turned(-r.w / 2, r.h / 2, u0, v1);
    } else {
      vertex(r.x, r.y, u0, v0);
      vertex(r.x + r.w, r.y, u1, v0);
      vertex(r.x + r.w, r.y + r.h, u1, v1);
      vertex(r.x, r.y + r.h, u0, v1);
    }
    uiBatches.back().quads++;
  }

  void setClip(const UiItem& item, const ScreenLayout& map, int height) {
    UiBatch next;
    next.firstQuad = uiVertices.size() / 4;
    if (item.clipped) {
      const Rect px = map.toWindow(item.clip);
      const int x0 = static_cast<int>(std::floor(px.x)), y0 = static_cast<int>(std::floor(px.y));
      const int x1 = static_cast<int>(std::ceil(px.x + px.w)), y1 = static_cast<int>(std::ceil(px.y + px.h));
      next.clipped = true;
      next.x = x0;
      next.y = height - y1;
      next.w = std::max(0, x1 - x0);
      next.h = std::max(0, y1 - y0);
    }
    UiBatch& last = uiBatches.back();
    const bool same = last.clipped == next.clipped &&
                      (!next.clipped || (last.x == next.x && last.y == next.y && last.w == next.w && last.h == next.h));
    if (same) return;
    if (last.quads == 0) {
      last = next;
    } else {
      uiBatches.push_back(next);
    }
  }

  void drawImage(const Rect& r, const Image& image, float alpha, const ControlLook* look, float scale) {
    const PictureLook pic = pictureLook(image.picture);
    const Color c = withAlpha(image.color, alpha);
    Color top = times(pic.top, c), bottom = times(pic.bottom, c);
    UiShape s;
    s.fill = image.fill;
    s.fillAmount = image.fillAmount;
    s.angle = glm::radians(image.angle);
    switch (pic.kind) {
      case PictureKind::Plain:
        if (look) {  // a button: rounded, shaded, bordered
          top = lighten(top, 0.1f);
          bottom = darken(bottom, 0.86f);
          s.radius = 10 * scale;
          s.border = std::max(1.0f, 2 * scale);
        }
        break;
      case PictureKind::Hashed:
        s.radius = 6 * scale;
        s.border = std::max(1.0f, 2 * scale);
        s.extra = 1;
        break;
      case PictureKind::Lock: s.kind = kLockKind; break;
      case PictureKind::Coin: s.kind = kCoinKind; break;
      case PictureKind::Crosshair: s.kind = kCrosshairKind; break;
      case PictureKind::Vignette: s.kind = kVignetteKind; break;
      case PictureKind::Disc:
        s.kind = kDiscKind;
        s.border = std::max(1.0f, 1.5f * scale);
        break;
    }
    if (look) {
      top = lookTint(top, *look);
      bottom = lookTint(bottom, *look);
    }
    pushQuad(r, top, bottom, s);
  }

  void drawButtonBackground(const Rect& r, ControlLook look, float alpha, float scale) {
    const Color base = withAlpha(Color{0.22f, 0.45f, 0.85f, 1}, alpha);
    UiShape s;
    s.radius = 10 * scale;
    s.border = std::max(1.0f, 2 * scale);
    pushQuad(r, lookTint(lighten(base, 0.1f), look), lookTint(darken(base, 0.86f), look), s);
  }

  void drawToggle(const Toggle& toggle, const Rect& canvasRect, const ScreenLayout& map, ControlLook look,
                  float alpha) {
    const Rect boxRect = map.toWindow(toggleBox(canvasRect));
    Color fill = look == ControlLook::Hover     ? Color{0.86f, 0.92f, 1.0f, 1}
                 : look == ControlLook::Pressed ? Color{0.76f, 0.82f, 0.9f, 1}
                                                : Color{0.96f, 0.96f, 0.97f, 1};
    if (look == ControlLook::Disabled) fill = lookTint(fill, look);
    UiShape s;
    s.radius = boxRect.w * 0.18f;
    s.border = std::max(1.0f, 2 * map.scale);
    pushQuad(boxRect, withAlpha(fill, alpha), withAlpha(darken(fill, 0.92f), alpha), s);
    if (toggle.isOn()) {
      Color check{0.1f, 0.62f, 0.28f, 1};
      if (look == ControlLook::Disabled) check = lookTint(check, look);
      UiShape mark;
      mark.kind = kCheckKind;
      pushQuad(boxRect, withAlpha(check, alpha), withAlpha(check, alpha), mark);
    }
  }

  void drawSlider(const Slider& slider, const Rect& canvasRect, const ScreenLayout& map, ControlLook look,
                  float alpha) {
    const SliderGeometry g = sliderGeometry(canvasRect, sliderFraction(slider));
    const Rect track = map.toWindow(g.track), fillRect = map.toWindow(g.fill);
    UiShape bar;
    bar.radius = track.h / 2;
    auto tint = [&](Color c) { return withAlpha(look == ControlLook::Disabled ? lookTint(c, look) : c, alpha); };
    pushQuad(track, tint({0.16f, 0.18f, 0.22f, 0.9f}), tint({0.22f, 0.24f, 0.28f, 0.9f}), bar);
    pushQuad(fillRect, tint({0.32f, 0.7f, 1.0f, 1}), tint({0.16f, 0.5f, 0.9f, 1}), bar);
    float radius = g.handleRadius * map.scale;
    if (look == ControlLook::Hover || look == ControlLook::Pressed) radius *= 1.12f;
    const Vec2 centre = map.toWindow(g.handle);
    UiShape knob;
    knob.kind = kDiscKind;
    knob.border = std::max(1.0f, 1.5f * map.scale);
    const Color face = look == ControlLook::Pressed ? Color{0.82f, 0.86f, 0.92f, 1} : kWhite;
    pushQuad({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, tint(face), tint(darken(face, 0.85f)),
             knob);
  }

  void drawText(const Text& text, const Rect& r, float alpha, float scale) {
    const float pixelSize = text.fontSize * scale;
    if (pixelSize < 1 || text.text.empty()) return;
    const TextLayout layout = atlas->layoutToFit(text.text, pixelSize, text.fontSize >= 40, r, text.align);
    const Color c = withAlpha(text.color, alpha);
    UiShape glyph;
    glyph.kind = kGlyphKind;
    for (const PlacedGlyph& g : layout.glyphs) pushQuad(g.quad, c, c, glyph, g.u0, g.v0, g.u1, g.v1);
  }

  void drawGlow(const Rect& r, double realTime, float alpha, float scale) {
    constexpr double kPeriod = 1.2;
    const double phase = std::fmod(realTime, kPeriod) / kPeriod;
    const auto pulse = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase));
    const float reach = (6 + 10 * pulse) * scale;
    UiShape s;
    s.kind = kGlowKind;
    s.radius = 12 * scale;
    s.extra = reach;
    const Color c{1.0f, 0.86f, 0.36f, (0.35f + 0.5f * pulse) * alpha};
    pushQuad({r.x - reach, r.y - reach, r.w + 2 * reach, r.h + 2 * reach}, c, c, s);
  }

  void drawUi(Engine& engine, int width, int height) {
    const ScreenLayout map = onFramebuffer(engine.screen(), width, height);
    const std::vector<UiItem> items = collectUi(engine);
    uiVertices.clear();
    uiBatches.assign(1, UiBatch{});
    if (items.empty()) return;
    const Component* hovered = hitTest(items, engine.input().pointerPosition);
    const bool held = engine.input().pointerHeld;
    const double now = engine.time().realTime();
    for (const UiItem& item : items) {
      if (item.alpha <= 0.0f) continue;
      if (item.clipped && (item.clip.w <= 0 || item.clip.h <= 0)) continue;
      setClip(item, map, height);
      const Object& o = *item.object;
      const Rect r = map.toWindow(item.rect);
      const auto* button = o.get<Button>();
      const auto* toggle = o.get<Toggle>();
      const auto* slider = o.get<Slider>();
      if (const auto* h = o.get<HighlightAnimation>(); h && h->enabled()) drawGlow(r, now, item.alpha, map.scale);
      ControlLook buttonLook = button ? controlLook(*button, hovered, held) : ControlLook::Normal;
      // The gamepad's focus shows as the pointer's hover, with a glow round it.
      const Component* focused = engine.focus().shown() ? engine.focus().get() : nullptr;
      const bool isFocused = focused && (focused == button || focused == toggle);
      if (isFocused) {
        drawGlow(r, now, item.alpha, map.scale);
        if (buttonLook == ControlLook::Normal) buttonLook = ControlLook::Hover;
      }
      if (const auto* image = o.get<Image>(); image && image->enabled())
        drawImage(r, *image, item.alpha, button ? &buttonLook : nullptr, map.scale);
      else if (button)
        drawButtonBackground(r, buttonLook, item.alpha, map.scale);
      if (toggle)
        drawToggle(*toggle, item.rect, map, isFocused ? ControlLook::Hover : controlLook(*toggle, hovered, held),
                   item.alpha);
      if (slider) drawSlider(*slider, item.rect, map, controlLook(*slider, hovered, held), item.alpha);
      if (const auto* text = o.get<Text>(); text && text->enabled()) {
        // A panel scaled as a whole takes its texts along; too small to read, they go.
        const Vec2 shrink = screenScaleOf(o);
        const float k = std::min(shrink.x, shrink.y);
        if (k > 0.05f) drawText(*text, r, item.alpha, map.scale * k);
      }
    }
    const std::size_t quads = uiVertices.size() / 4;
    if (quads == 0) return;
    stats->uiQuads = static_cast<int>(quads);

    gl.BindVertexArray(uiVao);
    if (quads > uiIndexCapacity) {
      uiIndexCapacity = std::max<std::size_t>(quads, uiIndexCapacity * 2);
      std::vector<std::uint32_t> indices;
      indices.reserve(uiIndexCapacity * 6);
      for (std::uint32_t q = 0; q < uiIndexCapacity; ++q)
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + k);
      gl.BindBuffer(gl::kElementArrayBuffer, uiIbo);
      gl.BufferData(gl::kElementArrayBuffer, static_cast<gl::GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                    indices.data(), gl::kStaticDraw);
    }
    gl.BindBuffer(gl::kArrayBuffer, uiVbo);
    gl.BufferData(gl::kArrayBuffer, static_cast<gl::GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)),
                  uiVertices.data(), gl::kStreamDraw);
    gl.Disable(gl::kDepthTest);
    gl.Disable(gl::kCullFace);
    gl.Enable(gl::kBlend);
    gl.BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
    gl.UseProgram(ui.program);
    gl.Uniform2f(ui.viewport, static_cast<float>(width), static_cast<float>(height));
    gl.Uniform1i(ui.atlas, 0);
    gl.ActiveTexture(gl::kTexture0);
    gl.BindTexture(gl::kTexture2D, atlasTexture);
    for (const UiBatch& b : uiBatches) {
      if (b.quads == 0) continue;
      if (b.clipped) {
        gl.Enable(gl::kScissorTest);
        gl.Scissor(b.x, b.y, b.w, b.h);
      } else {
        gl.Disable(gl::kScissorTest);
      }
      gl.DrawElements(gl::kTriangles, static_cast<gl::GLsizei>(b.quads * 6), gl::kUnsignedInt,
                      bufferOffset(b.firstQuad * 6 * sizeof(std::uint32_t)));
      ++stats->drawCalls;
      stats->triangles += static_cast<int>(b.quads * 2);
    }
    gl.Disable(gl::kScissorTest);
    gl.Disable(gl::kBlend);
    gl.BindVertexArray(0);
  }
};

std::unique_ptr<Renderer> Renderer::create(gl::Loader loader, std::string& error, RendererOptions options) {
  auto impl = std::make_unique<Impl>();
  std::string missing;
  if (!loader || !impl->gl.load(loader, missing)) {
    error = loader ? "the GL context has no " + missing : "no GL loader";
    impl->gl = {};
    return nullptr;
  }
  if (!impl->init(error, options)) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

float drawDistance(RenderQuality quality, float farClip) {
  switch (quality) {
    case RenderQuality::Low: return std::min(farClip, 110.0f);
    case RenderQuality::Medium: return std::min(farClip, 200.0f);
    case RenderQuality::High: break;
  }
  return farClip;
}

void Renderer::setQuality(RenderQuality quality) {
  impl_->quality = quality;
}
RenderQuality Renderer::quality() const {
  return impl_->quality;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

const gl::Functions& Renderer::functions() const {
  return impl_->gl;
}
bool Renderer::gles() const {
  return impl_->flavour == GlFlavour::Es30;
}

std::string Renderer::description() const {
  const auto* version = reinterpret_cast<const char*>(impl_->gl.GetString(gl::kVersion));
  const auto* name = reinterpret_cast<const char*>(impl_->gl.GetString(gl::kRenderer));
  return std::string(version ? version : "?") + " on " + (name ? name : "?");
}

void Renderer::drawFrame(Engine& engine, int widthPx, int heightPx) {
  stats_ = {};
  Impl& r = *impl_;
  r.stats = &stats_;
  const gl::Functions& gl = r.gl;
  widthPx = std::max(widthPx, 1);
  heightPx = std::max(heightPx, 1);
  gl.Viewport(0, 0, widthPx, heightPx);
  gl.Disable(gl::kScissorTest);
  gl.DepthMask(1);
  gl.ClearColor(kNoCameraColor.r, kNoCameraColor.g, kNoCameraColor.b, 1);
  gl.Clear(gl::kColorBufferBit | gl::kDepthBufferBit);
  if (const Camera* camera = Camera::viewing(engine)) r.draw3D(engine, *camera, widthPx, heightPx);
  r.drawUi(engine, widthPx, heightPx);
  r.stats = nullptr;
}

}  // namespace sp
