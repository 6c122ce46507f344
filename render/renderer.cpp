/*
 * Draws a frame of the engine: the 3D world into an offscreen picture below the window's size,
 * that picture stretched over the window, then the interface at full resolution. drawFrame()
 * drives Impl, which holds the GL objects and the per-frame lists. draw3D() collects the Visuals,
 * refreshes the shadow map where needed and draws solids, sky, see-through surfaces, particles, 3D
 * text and what the camera carries. drawUi() turns interface items into one vertex buffer cut into
 * batches, with models and vignettes drawn between them. GL state passes from step to step, so the
 * order of calls matters.
 */
#include "render/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iterator>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <tuple>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/visual.h"
#include "render/font.h"
#include "render/materials.h"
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
  // The smaller ratio wins, so the whole screen fits: 1920 x 1080 on a framebuffer of 960 x 600
  // gives min(0.5, 0.556) = 0.5.
  screen.scale = std::min(static_cast<float>(width) / screen.size.x, static_cast<float>(height) / screen.size.y);
  return screen;
}

// The look of the world: a clear day, its sky in the camera's background colour.
constexpr Vec3 kSunColor{0.9f, 0.84f, 0.72f};
constexpr Vec3 kSkyAmbient{0.44f, 0.5f, 0.6f};
constexpr Vec3 kGroundAmbient{0.27f, 0.25f, 0.22f};
constexpr Vec3 kSunGlow{0.22f, 0.18f, 0.1f};  // the haze brightening towards the sun
// In the particles' formula, 1 - exp(-(distance * density)^2), this gives 63% fog at 170 metres.
constexpr float kFogDensity = 1.0f / 170.0f;
constexpr float kCloudCover = 0.45f;
constexpr float kSunDistance = 150;  // metres from the shadow map's centre to its eye
constexpr float kShadowRadius = 40;  // metres each way the shadow map covers
constexpr int kMaterialTexels = 256;
constexpr int kCloudTexels = 256;
constexpr int kVignetteTexels = 128;
// The instanced attributes (model matrix columns, colour) start after the vertex's own.
constexpr gl::GLuint kInstanceAttribute = 5;
// 16 floats of model matrix and 4 of colour, read as five vec4 attributes by upload() and
// drawRuns().
constexpr std::size_t kInstanceFloats = 20;
// Texture units: the font atlas on 0, the rest each on its own.
constexpr int kMaterialUnit = 1, kShadowUnit = 2, kCloudUnit = 3, kPictureUnit = 4;
constexpr Color kNoCameraColor{0.08f, 0.09f, 0.11f, 1};
// A Text3D line is this many metres tall per unit of characterSize.
constexpr float kText3DLineMetres = 1.5f;

// UI shape kinds, as the UI fragment shader knows them.
enum UiKind {
  // The value travels in each vertex as a float, so reordering this list without the shader would
  // draw the wrong shapes.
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

// Points from the ground towards the sun: the shadow views stand at their centre plus this times a
// distance.
Vec3 sunDirection() {
  return glm::normalize(Vec3{0.5f, 0.75f, 0.42f});
}

bool live(const Object& o) {
  return o.activeInHierarchy() && !o.destroyPending();
}

// Scales the alpha rather than replacing it: a colour at 0.5 in an item at 0.5 ends at 0.25.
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
      // Each channel goes 60% of the way to the grey, then is dimmed by 0.8. Pure red has a grey
      // of 0.3, so its red becomes (1 - 0.7 * 0.6) * 0.8 = 0.464 and its green 0.3 * 0.6 * 0.8 =
      // 0.144.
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

// One corner of an interface quad. Only x, y, u and v differ between the four corners; size,
// colours and shape are repeated in each, so that quads of different shapes need no uniforms of
// their own and can share a draw call.
struct UiVertex {
  float x, y, u, v, w, h;
  float r, g, b, a;
  float r2, g2, b2, a2;
  float kind, radius, border, extra;
  float fillMethod, fillAmount;
};
// Padding would shift the attributes: init() describes the vertex as 2 + 2 + 2 + 4 + 4 + 4 + 2 =
// 20 floats.
static_assert(sizeof(UiVertex) == 20 * sizeof(float));

struct Text3DVertex {
  float x, y, z, u, v;
  float r, g, b, a;
};

// A run of quads under one scissor box, or a model or vignette drawn between such runs. firstQuad
// and quads count quads, so a batch begins at vertex firstQuad * 4 and at index firstQuad * 6.
struct UiBatch {
  bool clipped = false;
  int x = 0, y = 0, w = 0, h = 0;  // scissor box, GL's bottom-left origin
  std::size_t firstQuad = 0, quads = 0;
  // Either set: no quads, but this drawn at this point instead, over `apart` (window pixels).
  const ModelView* model = nullptr;
  std::optional<Color> vignette;
  Rect apart;
};

// The whole pixels that a rectangle of window pixels (y down) touches, as GL takes a
// viewport or a scissor box: from the bottom-left corner.
struct GlBox {
  int x = 0, y = 0, w = 0, h = 0;
};
// Rounds outwards and turns y over. A rectangle at y 10.4 and 20 tall in a window 100 high touches
// rows 10 to 31 from the top, so its box starts at 100 - 31 = 69 and is 21 tall. A negative size
// becomes 0, as GL refuses a negative one.
GlBox glBoxOf(const Rect& px, int height) {
  const int x0 = static_cast<int>(std::floor(px.x)), y0 = static_cast<int>(std::floor(px.y));
  const int x1 = static_cast<int>(std::ceil(px.x + px.w)), y1 = static_cast<int>(std::ceil(px.y + px.h));
  return {x0, height - y1, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

struct UiShape {
  UiKind kind = kRectKind;
  // `extra` depends on the kind: a glow's reach in pixels, or 1 for a hashed picture.
  float radius = 0, border = 0, extra = 0;
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;
  float angle = 0;  // radians clockwise about the quad's centre
};

}  // namespace

// The GL objects and the lists that last between frames. drawFrame() sets `stats` and `screen` for
// the frame in progress, and `target` when there is a camera; the drawing methods write through
// `stats` unchecked, so they may run only inside drawFrame().
struct Renderer::Impl {
  gl::Functions gl;
  GlFlavour flavour = GlFlavour::Core33;
  std::unique_ptr<FontAtlas> atlas;
  gl::GLuint atlasTexture = 0;

  // The scene's shader in the variants a draw may need, made when first wanted.
  struct SceneProgram {
    gl::GLuint program = 0;
    gl::GLint viewProj, shadowViewProj, shadowNormalOffset, box, mapping, tile, layer, shadowTexel, materials,
        shadowMap, sunDirection, sunColor, skyAmbient, groundAmbient, cameraPosition, fogColor, sunGlow, fogDensity;
    unsigned pass = 0;  // the pass whose uniforms it holds
  };
  // A std::map does not move its elements when others are added, so currentScene and the pointers
  // from sceneProgramOf() stay valid as variants appear.
  std::map<int, SceneProgram> scenePrograms;
  // The program useScene() last put in use; set to null wherever another program may have taken
  // its place, so that UseProgram is called again.
  SceneProgram* currentScene = nullptr;
  // What every draw of a pass (the world, the weapon in hand, a ModelView) shares.
  struct Pass {
    Mat4 viewProj{1.0f}, shadowViewProj{1.0f};
    float shadowNormalOffset = 0;
    int shadowTaps = 0;
    Vec3 eye{0}, fogColor{0};
    float fogDensity = 0;
  } pass;
  // beginPass() raises it before the first draw, so a new program's pass of 0 does not match and
  // its uniforms are sent.
  unsigned passNumber = 0;
  std::string programError;  // the first variant that would not build
  struct {
    gl::GLuint program = 0;
    gl::GLint viewProj;
  } shadow{};
  struct {
    gl::GLuint program = 0;
    gl::GLint rayBasis, zenith, horizon, ground, sunDirection, sunColor, sunGlow, cloudDrift, cloudCover, clouds;
  } sky{};
  struct {
    gl::GLuint program = 0;
    gl::GLint picture, extent;
  } picture{};
  // The programs of the interface's quads. Each quad takes the lightest that draws it: a
  // software rasteriser runs every branch of a shader on every pixel, and blends a plain
  // colour or picture on a fast path of its own.
  enum class UiLook : std::uint8_t { Flat, Simple, Full };
  struct UiProgram {
    gl::GLuint program = 0;
    gl::GLint viewport, atlas;
  };
  std::array<UiProgram, 3> uiPrograms{};
  UiProgram& uiProgram(UiLook look) { return uiPrograms[static_cast<std::size_t>(look)]; }
  struct {
    gl::GLuint program = 0;
    gl::GLint viewProj, atlas;
  } text3d{};

  // Declared after `gl`, and so destroyed before it: its destructor still needs the function
  // table.
  ParticlesPass particles;
  GpuMesh box, sphere, cylinder, quad;
  // Draw states hold pointers to these meshes while more are added, which a std::map allows
  // because its elements stay in place.
  std::map<int, GpuMesh> capsules;  // by height / diameter in twentieths
  gl::GLuint emptyVao = 0;
  gl::GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  // How many quads the index buffer can serve now; it is refilled only when a frame needs more.
  std::size_t uiIndexCapacity = 0;  // quads
  gl::GLuint textVao = 0, textVbo = 0;
  gl::GLuint instanceVbo = 0;
  gl::GLuint materialTextures = 0, cloudTexture = 0;
  // The vignette over the whole screen, as a picture: in a shader, its curve on every pixel
  // would cost a software rasteriser 3 ms a frame. Coloured afresh when its colour changes.
  gl::GLuint vignetteTexture = 0;
  std::vector<std::uint8_t> vignetteCover, vignetteTexels;
  // -1 is no real alpha, so the first vignette drawn counts as a change of colour and fills the
  // texture.
  Color vignetteColor{0, 0, 0, -1};
  // The sun's depth from above; one texel while there are no shadows, so the sampler
  // always has a depth texture to read.
  gl::GLuint shadowTexture = 0, shadowFbo = 0;
  int shadowSize = 0;
  // A colour texture and a depth buffer to draw into. The window has no depth buffer of
  // its own: whatever needs one is drawn into one of these and laid into the window.
  struct Offscreen {
    gl::GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    bool ok = false;
  };
  Offscreen viewPicture;   // the 3D view, drawn below the window's size and stretched over it
  Offscreen modelPicture;  // a ModelView's model, laid into the interface
  gl::GLuint screen = 0;   // the window's framebuffer

  // Per frame, kept to reuse their memory.
  std::vector<UiVertex> uiVertices;
  std::vector<UiLook> uiQuadLooks;  // per quad
  std::vector<UiBatch> uiBatches;
  std::vector<Text3DVertex> textVertices;
  std::vector<float> instances;
  // Shapes of one state draw in one call.
  struct State {
    const GpuMesh* mesh = nullptr;
    int layer = 0;  // the material's texture
    bool emissive = false, pattern = false, mirrored = false, isBox = false;
    // Both operators go through this, so a field that needs its own uniforms or mesh must be
    // listed here; left out, draws that differ in it would be merged into one call.
    auto tie() const { return std::tie(mesh, layer, emissive, pattern, mirrored, isBox); }
    bool operator==(const State& o) const { return tie() == o.tie(); }
    bool operator<(const State& o) const { return tie() < o.tie(); }
  };
  // One Visual ready to draw: the matrix from its unit mesh to the world, and a bounding sphere
  // for culling. drawOf() does not set `distance`; the caller fills it in once it knows the eye.
  struct Draw {
    State state;
    Mat4 model;
    Color color;
    Vec3 centre;
    float radius;
    float distance;
  };
  std::vector<Draw> opaque, transparent, casters;
  // Medium's shadow: the stationary Visuals' shadow over the whole map, drawn again only
  // when they change (a new scene, a crate gone).
  std::vector<Draw> stationary;
  // Tells which stationary Visuals the shadow map holds. It goes back to 0 when the texture is
  // resized or when High draws its own shadow into it, and signatureOf() never returns 0, so the
  // next Medium frame draws the map again.
  std::size_t heldSignature = 0;  // 0: nothing held
  std::vector<Draw> carried;      // under the camera (the weapon in hand): drawn over the world
  std::vector<Draw> modelDraws;

  RenderStats* stats = nullptr;
  RenderQuality quality = RenderQuality::High;
  gl::GLuint target = 0;  // the framebuffer the 3D view is drawn into
  bool toldNoView = false;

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
    // init() can stop at several points, so a name may still be 0 here, in this list as in those
    // below.
    for (gl::GLuint vao : {emptyVao, uiVao, textVao})
      if (vao) gl.DeleteVertexArrays(1, &vao);
    for (gl::GLuint buffer : {uiVbo, uiIbo, textVbo, instanceVbo})
      if (buffer) gl.DeleteBuffers(1, &buffer);
    for (gl::GLuint t : {atlasTexture, materialTextures, cloudTexture, vignetteTexture, shadowTexture,
                         viewPicture.color, modelPicture.color})
      if (t) gl.DeleteTextures(1, &t);
    for (gl::GLuint f : {shadowFbo, viewPicture.fbo, modelPicture.fbo})
      if (f) gl.DeleteFramebuffers(1, &f);
    for (gl::GLuint d : {viewPicture.depth, modelPicture.depth})
      if (d) gl.DeleteRenderbuffers(1, &d);
    for (gl::GLuint p : {shadow.program, sky.program, picture.program, text3d.program})
      if (p) gl.DeleteProgram(p);
    for (const UiProgram& p : uiPrograms)
      if (p.program) gl.DeleteProgram(p.program);
    for (auto& [key, p] : scenePrograms)
      if (p.program) gl.DeleteProgram(p.program);
  }

  // Makes a vertex array with a vertex and an index buffer of its own. The index buffer's binding
  // is part of the vertex array's state, so it must be bound while the array is, and drawing later
  // needs only the array.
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
    gl::floatAttributes(gl, {3, 3, 2, 3, 3}, stride);  // position, normal, uv, u's axes, v's axes
    // Per instance: the model matrix's columns and the colour, pointed at for each batch.
    for (gl::GLuint a = kInstanceAttribute; a < kInstanceAttribute + 5; ++a) {
      gl.EnableVertexAttribArray(a);
      // Steps the attribute once per instance instead of once per vertex.
      gl.VertexAttribDivisor(a, 1);
    }
    gl.BindVertexArray(0);
    m.count = static_cast<gl::GLsizei>(data.indices.size());
    return m;
  }

  // Stretching a capsule would deform its round ends, so there is a mesh for each proportion,
  // rounded to twentieths. A ratio of 2.03 gives key 41 and a mesh 2.05 tall; the caller divides
  // by that height, leaving only a slight stretch. The clamp holds the ratio between 1 and 20, so
  // no more than 381 meshes can pile up.
  const GpuMesh& capsule(float heightOverDiameter, float& meshHeight) {
    const int key = std::clamp(static_cast<int>(std::lround(heightOverDiameter * 20)), 20, 400);
    meshHeight = static_cast<float>(key) / 20.0f;
    auto it = capsules.find(key);
    if (it == capsules.end()) it = capsules.emplace(key, upload(capsuleMesh(meshHeight))).first;
    return it->second;
  }

  void makeMaterialTextures() {
    gl.GenTextures(1, &materialTextures);
    gl.BindTexture(gl::kTexture2DArray, materialTextures);
    std::vector<std::uint8_t> all;
    // The layers go up in one call and so lie end to end, 256 * 256 * 4 bytes = 256 KiB each, in
    // the order of Material's values: a layer's index is the material itself.
    all.reserve(std::size_t{kMaterialTexels} * kMaterialTexels * 4 * kMaterialCount);
    for (int m = 0; m < kMaterialCount; ++m) {
      const std::vector<std::uint8_t> t = materialTexture(static_cast<Material>(m), kMaterialTexels);
      all.insert(all.end(), t.begin(), t.end());
    }
    gl.PixelStorei(gl::kUnpackAlignment, 1);
    gl.TexImage3D(gl::kTexture2DArray, 0, static_cast<gl::GLint>(gl::kRgba8), kMaterialTexels, kMaterialTexels,
                  kMaterialCount, 0, gl::kRgba, gl::kUnsignedByte, all.data());
    gl.GenerateMipmap(gl::kTexture2DArray);
    // Mipmaps keep far walls calm; the nearest level of them is cheap on a software rasteriser.
    gl.TexParameteri(gl::kTexture2DArray, gl::kTextureMinFilter, gl::kLinearMipmapNearest);
    gl.TexParameteri(gl::kTexture2DArray, gl::kTextureMagFilter, gl::kLinear);
    gl.TexParameteri(gl::kTexture2DArray, gl::kTextureWrapS, gl::kRepeat);
    gl.TexParameteri(gl::kTexture2DArray, gl::kTextureWrapT, gl::kRepeat);

    gl.GenTextures(1, &cloudTexture);
    gl.BindTexture(gl::kTexture2D, cloudTexture);
    const std::vector<std::uint8_t> clouds = cloudNoise(kCloudTexels);
    gl.TexImage2D(gl::kTexture2D, 0, static_cast<gl::GLint>(gl::kR8), kCloudTexels, kCloudTexels, 0, gl::kRed,
                  gl::kUnsignedByte, clouds.data());
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinear);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinear);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kRepeat);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kRepeat);
  }

  // The shadow map at `size` texels a side (1 while there are none).
  void shadowMapOf(int size) {
    // draw3D() asks on each frame; past this line the storage is made anew, which a change of
    // quality can bring about.
    if (size == shadowSize) return;
    if (!shadowTexture) gl.GenTextures(1, &shadowTexture);
    if (!shadowFbo) gl.GenFramebuffers(1, &shadowFbo);
    gl.BindTexture(gl::kTexture2D, shadowTexture);
    gl.TexImage2D(gl::kTexture2D, 0, static_cast<gl::GLint>(gl::kDepthComponent24), size, size, 0, gl::kDepthComponent,
                  gl::kUnsignedInt, nullptr);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinear);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinear);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kClampToEdge);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kClampToEdge);
    // The sampler now returns the outcome of comparing a reference depth with the stored one, 1
    // when the reference is no farther. Reading it as an ordinary texture would not give that
    // test.
    gl.TexParameteri(gl::kTexture2D, gl::kTextureCompareMode, gl::kCompareRefToTexture);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureCompareFunc, gl::kLequal);
    // Called from init() as well as from draw3D(), with different framebuffers bound, so the
    // binding found here is put back at the end.
    gl::GLint previous = 0;
    gl.GetIntegerv(gl::kFramebufferBinding, &previous);
    gl.BindFramebuffer(gl::kFramebuffer, shadowFbo);
    gl.FramebufferTexture2D(gl::kFramebuffer, gl::kDepthAttachment, gl::kTexture2D, shadowTexture, 0);
    // There is no colour attachment: with a draw or read buffer still named, the framebuffer could
    // count as incomplete.
    const gl::GLenum none = gl::kNone;
    gl.DrawBuffers(1, &none);
    gl.ReadBuffer(gl::kNone);
    gl.BindFramebuffer(gl::kFramebuffer, static_cast<gl::GLuint>(previous));
    shadowSize = size;
    // The new storage holds no shadow, so a held one has to be drawn again.
    heldSignature = 0;
  }

  // BGRA where the GL has it (desktop): a software rasteriser copies and blends an axis-aligned
  // rectangle of it onto the window on its fast path, twice as fast as its general one.
  bool bgra() const { return flavour == GlFlavour::Core33; }
  // Works on the texture bound by the caller. Only level 0 is made, so the minifying filter must
  // be one without mipmaps, or the texture would be incomplete and sample as black.
  void pictureStorage(int width, int height) {
    gl.TexImage2D(gl::kTexture2D, 0, static_cast<gl::GLint>(bgra() ? gl::kRgba : gl::kRgba8), width, height, 0,
                  bgra() ? gl::kBgra : gl::kRgba, gl::kUnsignedByte, nullptr);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinear);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinear);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kClampToEdge);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kClampToEdge);
  }

  // `t` at this size; false when the context cannot make one.
  bool prepare(Offscreen& t, int width, int height) {
    // The same size needs no work even after a failure: `ok` keeps the answer, so a context that
    // cannot do it is not asked again on each frame.
    if (t.fbo && width == t.width && height == t.height) return t.ok;
    if (!t.fbo) {
      gl.GenFramebuffers(1, &t.fbo);
      gl.GenTextures(1, &t.color);
      gl.GenRenderbuffers(1, &t.depth);
    }
    gl.BindTexture(gl::kTexture2D, t.color);
    pictureStorage(width, height);
    gl.BindRenderbuffer(gl::kRenderbuffer, t.depth);
    gl.RenderbufferStorage(gl::kRenderbuffer, gl::kDepthComponent24, width, height);
    gl.BindFramebuffer(gl::kFramebuffer, t.fbo);
    gl.FramebufferTexture2D(gl::kFramebuffer, gl::kColorAttachment0, gl::kTexture2D, t.color, 0);
    gl.FramebufferRenderbuffer(gl::kFramebuffer, gl::kDepthAttachment, gl::kRenderbuffer, t.depth);
    t.ok = gl.CheckFramebufferStatus(gl::kFramebuffer) == gl::kFramebufferComplete;
    t.width = width;
    t.height = height;
    return t.ok;
  }

  // `t`'s corner `width` × `height` over the viewport.
  void drawPicture(const Offscreen& t, int width, int height) {
    // The picture can be larger than what was drawn into it: 200 texels used out of 400 give u =
    // 0.5, and only that corner is shown.
    drawPicture(t.color, static_cast<float>(width) / static_cast<float>(std::max(t.width, 1)),
                static_cast<float>(height) / static_cast<float>(std::max(t.height, 1)));
  }
  // The texture over the viewport, from its corner to (`u`, `v`).
  void drawPicture(gl::GLuint texture, float u, float v) {
    gl.UseProgram(picture.program);
    gl.Uniform2f(picture.extent, u, v);
    gl.ActiveTexture(gl::kTexture0 + kPictureUnit);
    gl.BindTexture(gl::kTexture2D, texture);
    gl.ActiveTexture(gl::kTexture0);
    // There are no attributes to read: the shader has to place the six vertices by their index,
    // yet a core context still wants a vertex array bound.
    gl.BindVertexArray(emptyVao);
    gl.DrawArrays(gl::kTriangles, 0, 6);
    ++stats->drawCalls;
  }

  // Builds what lasts for the renderer's life and stops at the first failure with its reason in
  // `error`; ~Impl() frees whatever exists by then. The flavour must be known before the first
  // buildProgram(), and the atlas must be baked before its texture is made.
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

    const std::pair<gl::GLuint*, std::pair<const char*, const char*>> programs[] = {
        {&shadow.program, {shaders::kShadowVertex, shaders::kShadowFragment}},
        {&sky.program, {shaders::kSkyVertex, shaders::kSkyFragment}},
        {&picture.program, {shaders::kPictureVertex, shaders::kPictureFragment}},
        {&text3d.program, {shaders::kText3DVertex, shaders::kText3DFragment}},
    };
    for (const auto& [program, bodies] : programs) {
      *program = buildProgram(gl, flavour, bodies.first, bodies.second, error);
      if (!*program) return false;
    }
    if (!particles.init(gl, flavour, error)) return false;
    auto loc = [&](gl::GLuint p, const char* name) { return gl.GetUniformLocation(p, name); };
    shadow.viewProj = loc(shadow.program, "u_viewProj");
    sky.rayBasis = loc(sky.program, "u_rayBasis");
    sky.zenith = loc(sky.program, "u_zenith");
    sky.horizon = loc(sky.program, "u_horizon");
    sky.ground = loc(sky.program, "u_ground");
    sky.sunDirection = loc(sky.program, "u_sunDirection");
    sky.sunColor = loc(sky.program, "u_sunColor");
    sky.sunGlow = loc(sky.program, "u_sunGlow");
    sky.cloudDrift = loc(sky.program, "u_cloudDrift");
    sky.cloudCover = loc(sky.program, "u_cloudCover");
    sky.clouds = loc(sky.program, "u_clouds");
    picture.picture = loc(picture.program, "u_picture");
    picture.extent = loc(picture.program, "u_extent");
    const std::pair<UiLook, std::string> uiFragments[] = {
        {UiLook::Flat, shaders::kUiFlatFragment},
        {UiLook::Simple, std::string("#define SIMPLE\n") + shaders::kUiFragment},
        {UiLook::Full, shaders::kUiFragment},
    };
    for (const auto& [look, fragment] : uiFragments) {
      UiProgram& p = uiProgram(look);
      p.program = buildProgram(gl, flavour, shaders::kUiVertex, fragment.c_str(), error);
      if (!p.program) return false;
      p.viewport = loc(p.program, "u_viewport");
      p.atlas = loc(p.program, "u_atlas");
    }
    text3d.viewProj = loc(text3d.program, "u_viewProj");
    text3d.atlas = loc(text3d.program, "u_atlas");
    // Each sampler keeps a unit of its own.
    gl.UseProgram(sky.program);
    // A sampler's unit is stored in its program and stays there, so it is set once and the draws
    // only bind textures to the units.
    gl.Uniform1i(sky.clouds, kCloudUnit);
    gl.UseProgram(picture.program);
    gl.Uniform1i(picture.picture, kPictureUnit);
    gl.UseProgram(0);

    gl.GenBuffers(1, &instanceVbo);
    box = upload(boxMesh());
    sphere = upload(sphereMesh());
    cylinder = upload(cylinderMesh());
    quad = upload(quadMesh());
    gl.GenVertexArrays(1, &emptyVao);

    gl.GenVertexArrays(1, &uiVao);
    gl.BindVertexArray(uiVao);
    gl.GenBuffers(1, &uiVbo);
    gl.GenBuffers(1, &uiIbo);
    // drawUi() refills these same two buffers, so the attribute pointers recorded here in uiVao
    // remain good.
    gl.BindBuffer(gl::kArrayBuffer, uiVbo);
    gl.BindBuffer(gl::kElementArrayBuffer, uiIbo);
    gl::floatAttributes(gl, {2, 2, 2, 4, 4, 4, 2}, sizeof(UiVertex));
    gl.BindVertexArray(0);

    gl.GenVertexArrays(1, &textVao);
    gl.BindVertexArray(textVao);
    gl.GenBuffers(1, &textVbo);
    gl.BindBuffer(gl::kArrayBuffer, textVbo);
    gl::floatAttributes(gl, {3, 2, 4}, sizeof(Text3DVertex));
    gl.BindVertexArray(0);

    gl.GenTextures(1, &atlasTexture);
    gl.BindTexture(gl::kTexture2D, atlasTexture);
    // The atlas has one byte a pixel; with GL's default row alignment of 4, a width that is no
    // multiple of 4 would be read skewed.
    gl.PixelStorei(gl::kUnpackAlignment, 1);
    gl.TexImage2D(gl::kTexture2D, 0, static_cast<gl::GLint>(gl::kR8), atlas->width(), atlas->height(), 0, gl::kRed,
                  gl::kUnsignedByte, atlas->pixels().data());
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinear);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinear);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kClampToEdge);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kClampToEdge);

    makeMaterialTextures();
    shadowMapOf(1);
    // One variant now, so that a shader the driver refuses shows at the start.
    if (!sceneProgramOf(0)) {
      error = programError;
      return false;
    }

    // The calls above are not checked one by one; an error that any of them raised is still
    // recorded and shows here.
    if (const gl::GLenum e = gl.GetError(); e != gl::kNoError) {
      error = "GL error " + std::to_string(e) + " while setting up";
      return false;
    }
    return true;
  }
  // ---- the 3D view ----

  struct Frustum {
    // Normal and offset of each plane, the normal pointing inwards and of unit length, so that dot
    // + w is a distance that can be compared with a radius.
    std::array<glm::vec4, 6> planes;
    // False only when the sphere lies wholly outside one plane. Near a corner of the view a hidden
    // sphere can pass, which costs a draw but never loses a visible one.
    bool sees(Vec3 c, float r) const {
      return std::all_of(planes.begin(), planes.end(),
                         [&](const glm::vec4& p) { return glm::dot(Vec3(p), c) + p.w >= -r; });
    }
  };
  // A point is in view when -w <= x <= w, so row 3 + row 0 is the left plane and row 3 - row 0 the
  // right one, and likewise for y and z. glm stores columns first, hence m[0][i] to m[3][i] for
  // row i.
  static Frustum frustumOf(const Mat4& m) {
    auto row = [&](int i) { return glm::vec4{m[0][i], m[1][i], m[2][i], m[3][i]}; };
    Frustum f{{row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)}};
    for (glm::vec4& p : f.planes) p /= std::max(glm::length(Vec3(p)), 1e-6f);
    return f;
  }

  // The sun's view: a square `radius` metres about a point ahead of the camera.
  struct SunView {
    Mat4 viewProj{1.0f};
    float texelMetres = 0;
    float radius = 0;
    // Whether a sphere can throw a shadow into the square.
    bool reaches(Vec3 c, float r) const {
      // The projection is orthographic, so no division by w is needed, and r metres are r / radius
      // of the square's half side: with a radius of 40, a sphere of 4 metres is accepted out to
      // 1.1. Depth is not tested.
      const glm::vec4 p = viewProj * glm::vec4(c, 1);
      const float slack = 1 + r / radius;
      return std::fabs(p.x) <= slack && std::fabs(p.y) <= slack;
    }
  };
  SunView heldSun;  // the sun's view of the held shadow
  static SunView sunViewFor(Vec3 eye, Vec3 forward, float radius, int texels) {
    Vec3 flat{forward.x, 0, forward.z};
    // Looking straight up or down leaves no direction along the ground; normalising it would give
    // NaN, so the square is then centred on the eye. Otherwise its centre lies half the radius
    // ahead, 20 metres for a radius of 40.
    flat = glm::length(flat) > 1e-3f ? glm::normalize(flat) : Vec3{0};
    const Vec3 centre = eye + flat * (radius * 0.5f);
    const Mat4 view = glm::lookAt(centre + sunDirection() * kSunDistance, centre, Vec3{0, 1, 0});
    // The sun's eye stands 150 metres from the centre and sees from 1 to 300, so there is room for
    // casters well above the square and for ground well below it.
    Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 1.0f, 2 * kSunDistance);
    // Whole texels: the map moves in steps, so the edges of shadows do not crawl as the camera moves.
    const glm::vec4 origin = proj * view * glm::vec4(0, 0, 0, 1);
    const float half = static_cast<float>(texels) / 2;
    // Puts the world's origin on a texel boundary. With 1024 texels `half` is 512: an origin at
    // 0.3 lies at texel 153.6, is rounded to 154 and moves the projection by 0.4 / 512.
    proj[3][0] += (std::round(origin.x * half) - origin.x * half) / half;
    proj[3][1] += (std::round(origin.y * half) - origin.y * half) / half;
    return {proj * view, 2 * radius / static_cast<float>(texels), radius};
  }

  // The sun's view of everything in `draws`: the square round their corners as the sun sees them.
  static SunView sunViewOver(const std::vector<Draw>& draws, int texels) {
    // Works in two rounds: a box round the bounding spheres gives the sun's place and depth range,
    // then the corners of each draw as the sun sees them give a tighter square. `draws` must not
    // be empty, or lo and hi keep their starting limits; draw3D() checks this.
    Vec3 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
    for (const Draw& d : draws) {
      lo = glm::min(lo, d.centre - d.radius);
      hi = glm::max(hi, d.centre + d.radius);
    }
    const Vec3 centre = (lo + hi) * 0.5f;
    // Half the diagonal plus a metre: whatever the sun's direction, the eye then stands outside
    // the box, and a far plane at twice this lies beyond its other side.
    const float depth = glm::length(hi - lo) * 0.5f + 1;
    const Mat4 view = glm::lookAt(centre + sunDirection() * depth, centre, Vec3{0, 1, 0});
    glm::vec2 from{std::numeric_limits<float>::max()}, to{std::numeric_limits<float>::lowest()};
    for (const Draw& d : draws)
      for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 local{(corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f, 1};
        const glm::vec4 p = view * (d.model * local);
        from = glm::min(from, glm::vec2(p));
        to = glm::max(to, glm::vec2(p));
      }
    // The larger side serves for both, which keeps texels square, and the floor of 1 metre keeps a
    // tiny caster from giving a projection of no width.
    const float radius = std::max({to.x - from.x, to.y - from.y, 1.0f}) * 0.5f;
    const glm::vec2 mid = (from + to) * 0.5f;
    const Mat4 proj = glm::ortho(mid.x - radius, mid.x + radius, mid.y - radius, mid.y + radius, 0.5f, 2 * depth);
    return {proj * view, 2 * radius / static_cast<float>(texels), radius};
  }

  // What the stationary Visuals are now: their count, places and sizes.
  static std::size_t signatureOf(const std::vector<Draw>& draws) {
    // Mixes in the count and then each value in turn, so the result depends on the order of the
    // draws as well. It is compared only with signatures made in the same run.
    std::size_t h = draws.size() * 0x9E3779B97F4A7C15ull + 1;
    auto mix = [&h](float f) { h = (h ^ std::hash<float>{}(f)) * 0x100000001B3ull; };
    for (const Draw& d : draws) {
      mix(d.centre.x);
      mix(d.centre.y);
      mix(d.centre.z);
      mix(d.radius);
    }
    // 0 is reserved for "nothing held", so a hash that happens to be 0 is moved to 1.
    return h == 0 ? 1 : h;
  }

  // A Visual as a draw; false when it has nothing to show (no size, a flat transform).
  bool drawOf(const Object& o, const Visual& v, Draw& d) {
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
        // Has to come before the division by size.x; the check after the switch would be too late
        // for it.
        if (size.x <= 0) return false;
        float meshHeight = 1;
        mesh = &capsule(size.y / size.x, meshHeight);
        size.y /= meshHeight;  // the mesh is one across and meshHeight tall
        break;
      }
    }
    if (!mesh || size.x <= 0 || size.y <= 0 || size.z <= 0) return false;
    // Read from right to left: the unit mesh is scaled to its size, moved by the Visual's offset
    // in the object's space, then placed by the object. The offset is therefore not scaled by
    // `size`.
    d.model = o.transform().localToWorld() * glm::translate(Mat4(1.0f), v.offset) * glm::scale(Mat4(1.0f), size);
    // Signed volume of the unit cube after the transform. Near 0 the shape is flattened and has no
    // usable normals; the limit of 1e-12 is a cube with sides of 0.0001. The sign is used below.
    const float det = glm::determinant(glm::mat3(d.model));
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    const int layer = static_cast<int>(v.material);
    d.state.mesh = mesh;
    // A material outside the texture array falls back to layer 0, which is drawn untextured:
    // useScene() picks the textured variant only above 0.
    d.state.layer = layer > 0 && layer < kMaterialCount ? layer : 0;
    d.state.emissive = v.emissive;
    d.state.mirrored = det < 0;  // a mirrored object turns its triangles around
    d.state.isBox = v.shape == Shape::Box;
    d.color = v.color;
    d.state.pattern = !v.picture.empty();
    // No image is loaded for a picture in the world: the colour hashed from its name, taken 65% of
    // the way to white, tints the shape instead.
    if (d.state.pattern) d.color = times(d.color, lighten(hashedColor(v.picture), 0.65f));
    d.centre = Vec3(d.model[3]);
    // The lengths of the matrix's columns are a box's sides, so this is half its diagonal: sides
    // of 3, 4 and 12 give 13 / 2 = 6.5.
    d.radius = 0.5f * glm::length(Vec3{glm::length(Vec3(d.model[0])), glm::length(Vec3(d.model[1])),
                                       glm::length(Vec3(d.model[2]))});
    return true;
  }

  // A thin box lying on the ground (a floor, a road) has nothing under it to shadow; left
  // out of the shadow map, it spares the sun's view a fill of the whole map.
  static bool groundSlab(const Draw& d) {
    if (!d.state.isBox) return false;
    // The height in world y of a box however it is turned: the sum of its three axes' shares. A
    // floor of 10 x 0.2 x 10 centred at y 0.1 is 0.2 high with its top at 0.2 and is left out;
    // tilted by 30 degrees it is over 5 high and casts.
    const float height = std::fabs(d.model[0].y) + std::fabs(d.model[1].y) + std::fabs(d.model[2].y);
    return height < 0.5f && d.centre.y + height / 2 < 0.35f;
  }

  // `sun`: gather the casters of the sun's view ahead of the camera; `held`: gather the
  // stationary Visuals, wherever they are.
  void collectVisuals(Engine& engine, Vec3 eye, const Object& cameraObject, float reach, const Frustum& view,
                      const SunView* sun, bool held) {
    // One walk fills all the lists, and a Visual can land in several of them. The order of the
    // tests matters: carried things are never culled; stationary ones are taken at any distance,
    // so the held shadow does not depend on the camera; casters are taken before the view test,
    // because something behind the camera can throw its shadow into view.
    opaque.clear();
    transparent.clear();
    carried.clear();
    casters.clear();
    stationary.clear();
    engine.forEachLoadedObject([&](Object& o) {
      if (!live(o)) return;
      bool underCamera = false;
      // The search begins at the parent, so a Visual on the camera object itself belongs to the
      // world.
      for (const Object* up = o.parent(); up && !underCamera; up = up->parent()) underCamera = up == &cameraObject;
      for (const Visual* visual : o.getAll<Visual>()) {
        const Visual& v = *visual;
        if (!v.enabled() || v.color.a <= 0.0f) continue;
        Draw d;
        if (!drawOf(o, v, d)) continue;
        d.distance = glm::length(d.centre - eye);
        if (underCamera) {
          carried.push_back(d);
          continue;
        }
        // A little below 1, so that a colour computed as almost opaque still writes depth and
        // joins the solids; drawSolidThenClear() uses the same limit.
        const bool solid = v.color.a >= 0.999f;
        if (held && v.stationary && solid && !v.emissive) stationary.push_back(d);
        // The sphere's nearest point decides: a centre 115 metres away with a radius of 10 is
        // still drawn at a reach of 110.
        if (d.distance - d.radius > reach) {
          ++stats->culled;
          continue;
        }
        if (sun && solid && !v.emissive && !groundSlab(d) && sun->reaches(d.centre, d.radius)) casters.push_back(d);
        if (!view.sees(d.centre, d.radius)) {
          ++stats->culled;
          continue;
        }
        (solid ? opaque : transparent).push_back(d);
      }
    });
  }

  // Puts the whole list into the shared buffer at once; drawRuns() then points the attributes at
  // the part each run needs. A second call overwrites the first, so a list must be drawn before
  // the next is uploaded.
  void uploadInstances(const std::vector<Draw>& draws) {
    instances.clear();
    instances.reserve(draws.size() * kInstanceFloats);
    for (const Draw& d : draws) {
      // glm keeps a matrix column by column, so its 16 floats serve as four vec4 attributes as
      // they are.
      const float* m = glm::value_ptr(d.model);
      instances.insert(instances.end(), m, m + 16);
      instances.insert(instances.end(), {d.color.r, d.color.g, d.color.b, d.color.a});
    }
    gl.BindBuffer(gl::kArrayBuffer, instanceVbo);
    gl.BufferData(gl::kArrayBuffer, static_cast<gl::GLsizeiptr>(instances.size() * sizeof(float)), instances.data(),
                  gl::kStreamDraw);
  }

  // Bits of a variant's key: three flags, then the number of shadow taps from bit 3 up. Textured
  // with one tap is 1 + (1 << 3) = 9.
  static constexpr int kVariantTextured = 1, kVariantPattern = 2, kVariantEmissive = 4, kVariantTapsShift = 3;

  SceneProgram* sceneProgramOf(int key) {
    auto it = scenePrograms.find(key);
    // A build is tried once per key. A failed one is stored too, with program 0, so later calls
    // return null at once instead of compiling again on each frame; the first error is kept in
    // programError.
    if (it == scenePrograms.end()) {
      std::string defines;
      if (key & kVariantTextured) defines += "#define TEXTURED\n";
      if (key & kVariantPattern) defines += "#define PATTERN\n";
      if (key & kVariantEmissive) defines += "#define EMISSIVE\n";
      defines += "#define SHADOW_TAPS " + std::to_string(key >> kVariantTapsShift) + "\n";
      const std::string fragment = defines + shaders::kSceneFragment;
      SceneProgram p;
      std::string error;
      p.program = buildProgram(gl, flavour, shaders::kSceneVertex, fragment.c_str(), error);
      if (!p.program && programError.empty()) programError = error;
      auto loc = [&](const char* name) { return gl.GetUniformLocation(p.program, name); };
      if (p.program) {
        p.viewProj = loc("u_viewProj");
        p.shadowViewProj = loc("u_shadowViewProj");
        p.shadowNormalOffset = loc("u_shadowNormalOffset");
        p.box = loc("u_box");
        p.mapping = loc("u_mapping");
        p.tile = loc("u_tile");
        p.layer = loc("u_layer");
        p.shadowTexel = loc("u_shadowTexel");
        p.materials = loc("u_materials");
        p.shadowMap = loc("u_shadowMap");
        p.sunDirection = loc("u_sunDirection");
        p.sunColor = loc("u_sunColor");
        p.skyAmbient = loc("u_skyAmbient");
        p.groundAmbient = loc("u_groundAmbient");
        p.cameraPosition = loc("u_cameraPosition");
        p.fogColor = loc("u_fogColor");
        p.sunGlow = loc("u_sunGlow");
        p.fogDensity = loc("u_fogDensity");
        gl.UseProgram(p.program);
        // Each sampler keeps a unit of its own.
        gl.Uniform1i(p.materials, kMaterialUnit);
        gl.Uniform1i(p.shadowMap, kShadowUnit);
        // Setting the samplers has put this program in use behind useScene()'s back, so its record
        // of the current one no longer holds.
        currentScene = nullptr;
      }
      it = scenePrograms.emplace(key, p).first;
    }
    return it->second.program ? &it->second : nullptr;
  }

  // The variant for a state in the current pass, in use and holding the pass's uniforms.
  SceneProgram* useScene(const State& s) {
    // An emissive surface takes no shadow, so its taps are dropped; otherwise there would be
    // variants that differ in nothing but an unused number.
    const int taps = s.emissive ? 0 : pass.shadowTaps;
    const int key = (s.layer > 0 ? kVariantTextured : 0) | (s.pattern ? kVariantPattern : 0) |
                    (s.emissive ? kVariantEmissive : 0) | (taps << kVariantTapsShift);
    SceneProgram* p = sceneProgramOf(key);
    if (!p) return nullptr;
    if (p != currentScene) {
      gl.UseProgram(p->program);
      currentScene = p;
    }
    // Uniforms belong to a program, so those of the pass are sent to a variant the first time it
    // is used in that pass and skipped for its later runs.
    if (p->pass != passNumber) {
      p->pass = passNumber;
      gl.UniformMatrix4fv(p->viewProj, 1, 0, glm::value_ptr(pass.viewProj));
      gl.UniformMatrix4fv(p->shadowViewProj, 1, 0, glm::value_ptr(pass.shadowViewProj));
      gl.Uniform1f(p->shadowNormalOffset, pass.shadowNormalOffset);
      const float texel = 1.0f / static_cast<float>(std::max(shadowSize, 1));
      gl.Uniform2f(p->shadowTexel, texel, texel);
      const Vec3 sun = sunDirection();
      gl.Uniform3f(p->sunDirection, sun.x, sun.y, sun.z);
      gl.Uniform3f(p->sunColor, kSunColor.x, kSunColor.y, kSunColor.z);
      gl.Uniform3f(p->skyAmbient, kSkyAmbient.x, kSkyAmbient.y, kSkyAmbient.z);
      gl.Uniform3f(p->groundAmbient, kGroundAmbient.x, kGroundAmbient.y, kGroundAmbient.z);
      gl.Uniform3f(p->cameraPosition, pass.eye.x, pass.eye.y, pass.eye.z);
      gl.Uniform3f(p->fogColor, pass.fogColor.x, pass.fogColor.y, pass.fogColor.z);
      gl.Uniform3f(p->sunGlow, kSunGlow.x, kSunGlow.y, kSunGlow.z);
      gl.Uniform1f(p->fogDensity, pass.fogDensity);
    }
    // These follow the state, which can change from run to run under the same program, so they are
    // sent each time.
    const MaterialLook look = materialLook(static_cast<Material>(s.layer));
    gl.Uniform1f(p->layer, static_cast<float>(s.layer));
    gl.Uniform1i(p->mapping, static_cast<int>(look.mapping));
    gl.Uniform1f(p->tile, look.tileMetres);
    gl.Uniform1i(p->box, s.isBox ? 1 : 0);
    // A mirroring matrix reverses the triangles' winding; with the front face left alone, culling
    // would drop the outside and show the inside. The callers go back to kCcw after their lists.
    gl.FrontFace(s.mirrored ? gl::kCw : gl::kCcw);
    return p;
  }

  // The draws in their order, one call for each run of one state (of one mesh for depth alone).
  void drawRuns(const std::vector<Draw>& draws, bool depthOnly) {
    // Only neighbours are merged, so a list should be sorted by state where its order is free. One
    // sorted by distance keeps its order and simply breaks into more runs: states A A B A take
    // three calls.
    if (draws.empty()) return;
    uploadInstances(draws);
    currentScene = nullptr;  // another program may have been used since
    constexpr std::size_t stride = kInstanceFloats * sizeof(float);
    for (std::size_t i = 0; i < draws.size();) {
      const State& s = draws[i].state;
      std::size_t j = i + 1;
      while (j < draws.size() && (depthOnly ? draws[j].state.mesh == s.mesh : draws[j].state == s)) ++j;
      // A variant that did not build loses its own run; the rest of the list is still drawn.
      if (!depthOnly && !useScene(s)) {
        i = j;
        continue;
      }
      gl.BindVertexArray(s.mesh->vao);
      gl.BindBuffer(gl::kArrayBuffer, instanceVbo);
      // Instanced draws here always start at instance 0, so the attributes are moved to the run's
      // first instance instead. An instance takes 80 bytes: for i = 3 the matrix starts at byte
      // 240 and the colour at 240 + 64 = 304.
      for (gl::GLuint a = 0; a < 5; ++a)
        gl.VertexAttribPointer(kInstanceAttribute + a, 4, gl::kFloat, 0, static_cast<gl::GLsizei>(stride),
                               gl::bufferOffset(i * stride + a * 4 * sizeof(float)));
      const auto count = static_cast<gl::GLsizei>(j - i);
      gl.DrawElementsInstanced(gl::kTriangles, s.mesh->count, gl::kUnsignedInt, nullptr, count);
      ++stats->drawCalls;
      stats->triangles += s.mesh->count / 3 * count;
      // Casters count as calls and triangles, but not as objects, or one that is also in view
      // would be counted twice.
      if (!depthOnly) stats->objects += count;
      i = j;
    }
    gl.BindVertexArray(0);
  }

  static void byState(std::vector<Draw>& draws) {
    // Near first within a state, so the depth test spares the shading of what is hidden.
    std::sort(draws.begin(), draws.end(), [](const Draw& a, const Draw& b) {
      if (!(a.state == b.state)) return a.state < b.state;
      return a.distance < b.distance;
    });
  }

  void drawShadowMap(const SunView& sun, int width, int height) {
    // Depth needs no material, so a run breaks only where the mesh changes and sorting by mesh
    // gives the fewest calls.
    std::sort(casters.begin(), casters.end(), [](const Draw& a, const Draw& b) { return a.state.mesh < b.state.mesh; });
    gl.BindFramebuffer(gl::kFramebuffer, shadowFbo);
    gl.Viewport(0, 0, shadowSize, shadowSize);
    // Clear obeys the depth mask: switched off, the old shadow would stay in the map.
    gl.DepthMask(1);
    gl.Clear(gl::kDepthBufferBit);
    gl.Enable(gl::kDepthTest);
    gl.DepthFunc(gl::kLequal);
    gl.Disable(gl::kCullFace);  // quads and open shapes cast from both sides
    gl.ColorMask(0, 0, 0, 0);
    gl.Enable(gl::kPolygonOffsetFill);
    // Pushes the stored depth away from the sun, more on steep slopes, so that a lit surface does
    // not shade itself. The normal offset set in beginPass() serves the same end on the reading
    // side.
    gl.PolygonOffset(1.5f, 2.0f);
    gl.UseProgram(shadow.program);
    gl.UniformMatrix4fv(shadow.viewProj, 1, 0, glm::value_ptr(sun.viewProj));
    drawRuns(casters, true);
    // Offset and colour mask would spoil the draws that follow, so they are undone here; culling
    // stays off until draw3D() sets it.
    gl.Disable(gl::kPolygonOffsetFill);
    gl.ColorMask(1, 1, 1, 1);
    gl.BindFramebuffer(gl::kFramebuffer, target);
    gl.Viewport(0, 0, width, height);
  }

  struct Sky {
    Vec3 zenith, horizon, ground;
  };
  static Sky skyOf(const Camera& camera) {
    // The background colour overhead, paling towards a hazy horizon that the fog matches.
    const Vec3 zenith{camera.background.r, camera.background.g, camera.background.b};
    // A background of (0.4, 0.6, 0.9) gives a horizon of (0.64, 0.76, 0.94).
    return {zenith, glm::mix(zenith, Vec3{1.0f}, 0.4f), glm::mix(zenith, Vec3{0.45f}, 0.6f)};
  }

  // The pass's view, light and fog, and the scene's textures bound.
  void beginPass(const Mat4& viewProj, Vec3 eye, Vec3 fogColor, float fogDensity, int shadowTaps, const SunView& sun) {
    // Only records the values: useScene() sends them to a program when that is first used in this
    // pass, which the raised passNumber tells it. It must therefore come before the view's first
    // drawRuns() with materials.
    pass.viewProj = viewProj;
    pass.shadowViewProj = sun.viewProj;
    // One and a half shadow texels in metres: for the map round the camera 1.5 * 80 / 1024, about
    // 0.12.
    pass.shadowNormalOffset = sun.texelMetres * 1.5f;
    pass.shadowTaps = shadowTaps;
    pass.eye = eye;
    pass.fogColor = fogColor;
    pass.fogDensity = fogDensity;
    ++passNumber;
    gl.ActiveTexture(gl::kTexture0 + kMaterialUnit);
    gl.BindTexture(gl::kTexture2DArray, materialTextures);
    gl.ActiveTexture(gl::kTexture0 + kShadowUnit);
    gl.BindTexture(gl::kTexture2D, shadowTexture);
    // Code that binds a texture without choosing a unit, as shadowMapOf() and prepare() do,
    // expects unit 0; left on another, it would replace a texture the scene reads.
    gl.ActiveTexture(gl::kTexture0);
  }

  // `rayBasis`: the camera's right, up and forward, scaled so that a point (x, y, 1) of
  // the screen (-1 to 1 across) is the ray through it.
  void drawSky(const glm::mat3& rayBasis, const Sky& colours, double realTime) {
    gl.Disable(gl::kCullFace);
    // The sky is tested against depth but writes none. At the far plane it passes only thanks to
    // draw3D()'s kLequal, where the depth is still the cleared 1.
    gl.DepthMask(0);
    gl.UseProgram(sky.program);
    gl.UniformMatrix3fv(sky.rayBasis, 1, 0, glm::value_ptr(rayBasis));
    gl.Uniform3f(sky.zenith, colours.zenith.x, colours.zenith.y, colours.zenith.z);
    gl.Uniform3f(sky.horizon, colours.horizon.x, colours.horizon.y, colours.horizon.z);
    gl.Uniform3f(sky.ground, colours.ground.x, colours.ground.y, colours.ground.z);
    const Vec3 s = sunDirection();
    gl.Uniform3f(sky.sunDirection, s.x, s.y, s.z);
    gl.Uniform3f(sky.sunColor, kSunColor.x, kSunColor.y, kSunColor.z);
    gl.Uniform3f(sky.sunGlow, kSunGlow.x, kSunGlow.y, kSunGlow.z);
    // The clouds drift slowly; wrapped so the texture coordinates stay small.
    const auto drift = static_cast<float>(std::fmod(realTime * 0.004, 1.0));
    gl.Uniform2f(sky.cloudDrift, drift + 0.5f, drift * 0.35f + 0.25f);
    gl.Uniform1f(sky.cloudCover, kCloudCover);
    gl.ActiveTexture(gl::kTexture0 + kCloudUnit);
    gl.BindTexture(gl::kTexture2D, cloudTexture);
    gl.ActiveTexture(gl::kTexture0);
    gl.BindVertexArray(emptyVao);
    gl.DrawArrays(gl::kTriangles, 0, 3);
    ++stats->drawCalls;
    gl.DepthMask(1);
  }

  void draw3D(Engine& engine, const Camera& camera, int width, int height) {
    const Vec3 eye = camera.transform().position();
    const Quat rotation = camera.transform().rotation();
    const Mat4 view = glm::lookAt(eye, eye + rotation * Vec3{0, 0, -1}, rotation * Vec3{0, 1, 0});
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    // A near plane at or below 0 would break the perspective matrix, so it is kept above, and the
    // far plane at least twice as far.
    const float nearClip = std::max(camera.nearClip, 1e-4f);
    // The quality's limit serves for culling and for the far plane alike: a far clip of 500 gives
    // 110 on Low.
    const float reach = drawDistance(quality, std::max(camera.farClip, nearClip * 2));
    const float farClip = std::max(reach, nearClip * 2);
    const Mat4 proj =
        glm::perspective(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)), aspect, nearClip, farClip);
    const Mat4 viewProj = proj * view;
    const Sky colours = skyOf(camera);

    int texels = shadowMapSize(quality);
    // Medium keeps one map over all that stands still; High draws its map round the camera afresh
    // on each frame.
    const bool held = texels > 0 && quality == RenderQuality::Medium;
    shadowMapOf(std::max(texels, 1));
    // On Medium this is the view the held map was drawn with, and it must be that one for the
    // shadows to fall in place. It is replaced below together with the map.
    SunView sun = held ? heldSun : sunViewFor(eye, rotation * Vec3{0, 0, -1}, kShadowRadius, shadowSize);
    // A held map takes its casters from `stationary`, so the sun is passed only for a map that
    // follows the camera.
    collectVisuals(engine, eye, camera.object(), reach, frustumOf(viewProj), texels > 0 && !held ? &sun : nullptr,
                   held);
    if (held) {
      if (stationary.empty()) {
        // Leads to 0 taps below, so the scene does not sample the map, whatever it holds.
        texels = 0;  // nothing stands still to cast a shadow
      } else if (const std::size_t signature = signatureOf(stationary); signature != heldSignature) {
        heldSun = sun = sunViewOver(stationary, shadowSize);
        // collectVisuals() got no sun and left `casters` empty, so these are the only draws in the
        // held map.
        std::copy_if(stationary.begin(), stationary.end(), std::back_inserter(casters),
                     [](const Draw& d) { return !groundSlab(d); });
        drawShadowMap(sun, width, height);
        heldSignature = signature;
      }
    } else if (texels > 0) {
      drawShadowMap(sun, width, height);
      heldSignature = 0;
    }

    // The shadow map may or may not have been drawn just now, so the state is set in full instead
    // of relying on what it left.
    gl.Enable(gl::kDepthTest);
    gl.DepthFunc(gl::kLequal);
    gl.DepthMask(1);
    gl.Disable(gl::kBlend);
    gl.Enable(gl::kCullFace);
    gl.CullFace(gl::kBack);
    // Nearly all fog (98%) where drawing stops: density 2 / distance, never thinner than the sky's haze.
    const float fogDensity = std::max(kFogDensity, quality == RenderQuality::High ? 0.0f : 2.0f / reach);
    beginPass(viewProj, eye, colours.horizon, fogDensity, texels > 0 ? shadowTaps(quality) : 0, sun);
    byState(opaque);
    drawRuns(opaque, false);
    // The sky last among the solid things, at the far plane: only where nothing is.
    const float halfHeight = std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) / 2);
    // Right and up are scaled by the tangents of the half angles: at 90 degrees and an aspect of
    // 1, the point (1, 0) of the screen gives right + forward, 45 degrees to the side.
    const glm::mat3 rayBasis(rotation * Vec3{halfHeight * aspect, 0, 0}, rotation * Vec3{0, halfHeight, 0},
                             rotation * Vec3{0, 0, -1});
    drawSky(rayBasis, colours, engine.time().realTime());

    if (!transparent.empty()) {
      // Blending is right only far to near, so distance comes before state here, at the price of
      // more calls. The stable sort keeps equal distances in the order they were collected.
      std::stable_sort(transparent.begin(), transparent.end(),
                       [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
      // drawSky() turned culling off.
      gl.Enable(gl::kCullFace);
      gl.Enable(gl::kBlend);
      gl.BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
      // See-through surfaces are hidden by the solids but leave no depth themselves, so one of
      // them cannot cut a hole in what is drawn after it.
      gl.DepthMask(0);
      drawRuns(transparent, false);
      gl.DepthMask(1);
      gl.Disable(gl::kBlend);
    }
    // The last run may have been a mirrored one, which leaves the front face reversed.
    gl.FrontFace(gl::kCcw);
    gl.Disable(gl::kCullFace);
    const ParticleView particleView{viewProj, eye, rotation, colours.horizon, fogDensity};
    // The world's particles and texts have to come before drawHeld(), which clears the depth they
    // are tested against. The carried particles come after it, to be hidden by the weapon and not
    // by a wall.
    particles.draw(engine, particleView, camera.object(), false, *stats);
    drawText3D(engine, viewProj, eye);
    drawHeld();
    particles.draw(engine, particleView, camera.object(), true, *stats);
    gl.Disable(gl::kDepthTest);
  }

  // What the camera carries never pokes into a wall: it is drawn after the world, on a
  // cleared depth buffer of its own.
  void drawHeld() {
    // With nothing carried the world's depth is kept, and the carried particles are then tested
    // against that.
    if (carried.empty()) return;
    gl.Clear(gl::kDepthBufferBit);
    gl.Enable(gl::kCullFace);
    gl.Disable(gl::kBlend);
    gl.DepthMask(1);
    // Uses the pass that draw3D() began, so the weapon gets the world's light, fog and shadows.
    drawSolidThenClear(carried);
    gl.FrontFace(gl::kCcw);
    gl.Disable(gl::kCullFace);
  }

  // The solid draws of a list by state, then the see-through ones far to near.
  void drawSolidThenClear(std::vector<Draw>& draws) {
    // The two parts need different orders, by state and by distance, so the see-through ones move
    // to a list of their own. The caller's list is left with the solid draws only.
    const auto clear =
        std::stable_partition(draws.begin(), draws.end(), [](const Draw& d) { return d.color.a >= 0.999f; });
    std::vector<Draw> seeThrough(clear, draws.end());
    draws.erase(clear, draws.end());
    byState(draws);
    drawRuns(draws, false);
    if (seeThrough.empty()) return;
    std::stable_sort(seeThrough.begin(), seeThrough.end(),
                     [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
    gl.Enable(gl::kBlend);
    gl.BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
    drawRuns(seeThrough, false);
    gl.Disable(gl::kBlend);
  }

  // A ModelView's model, every Visual under it whether active or not, seen from its own
  // camera inside `px` (window pixels, y down), lit as the world is, without fog or shadows.
  void drawModelView(const ModelView& mv, const Rect& px, const UiBatch& clip, int height) {
    const Object* model = mv.model.get();
    if (!model || px.w < 1 || px.h < 1) return;
    modelDraws.clear();
    // Walks the tree with a stack of its own and does not ask whether an object is active, so a
    // model can be switched off in the scene and still be shown here. An object being destroyed is
    // left out with everything below it.
    std::vector<const Object*> pending{model};
    while (!pending.empty()) {
      const Object* o = pending.back();
      pending.pop_back();
      if (o->destroyPending()) continue;
      for (const Visual* v : o->getAll<Visual>()) {
        Draw d;
        if (v->enabled() && v->color.a > 0 && drawOf(*o, *v, d)) modelDraws.push_back(d);
      }
      for (const auto& child : o->children()) pending.push_back(child.get());
    }
    if (modelDraws.empty()) return;
    const Vec3 centre = model->transform().position();
    const float distance = std::max(mv.distance, 0.01f);
    const Quat turn = yawPitch(mv.yawDegrees, -mv.pitchDegrees);
    // The eye stands `distance` away from the model's origin, turned round it by yaw and pitch;
    // the model itself stays where it is, and so does the sun.
    const Vec3 eye = centre + turn * Vec3{0, 0, distance};
    float extent = 0;
    for (Draw& d : modelDraws) {
      d.distance = glm::length(d.centre - eye);
      // The far plane follows the farthest point found here, so a large model is not cut off
      // behind.
      extent = std::max(extent, d.distance + d.radius);
    }
    const Mat4 view = glm::lookAt(eye, centre, turn * Vec3{0, 1, 0});
    const Mat4 proj = glm::perspective(glm::radians(std::clamp(mv.fieldOfView, 1.0f, 179.0f)), px.w / px.h,
                                       std::max(0.005f, distance * 0.02f), std::max(extent * 1.1f, distance * 2));
    const GlBox pixels = glBoxOf(px, height);
    const int w = pixels.w, h = pixels.h;
    int sx = pixels.x, sy = pixels.y, sw = w, sh = h;
    if (clip.clipped) {  // what shows of it inside a scrolling list
      // Intersects two boxes given from the bottom-left corner: x from 10 to 110 against a clip
      // from 50 to 200 leaves 50 to 110, so sx = 50 and sw = 60. No overlap gives a size of 0 or
      // less, and the model is not drawn at all.
      const int cx1 = std::min(sx + sw, clip.x + clip.w), cy1 = std::min(sy + sh, clip.y + clip.h);
      sx = std::max(sx, clip.x);
      sy = std::max(sy, clip.y);
      sw = cx1 - sx;
      sh = cy1 - sy;
    }
    if (sw <= 0 || sh <= 0) return;
    // Drawn with a depth buffer of its own, on a clear background, then laid over the
    // interface at one texel a pixel. The picture only grows, so a list of them shares it.
    if (!prepare(modelPicture, std::max(modelPicture.width, w), std::max(modelPicture.height, h))) return;
    gl.BindFramebuffer(gl::kFramebuffer, modelPicture.fbo);
    gl.Viewport(0, 0, w, h);
    gl.Enable(gl::kScissorTest);
    // Clear ignores the viewport but obeys the scissor, so only the part of the picture in use is
    // cleared.
    gl.Scissor(0, 0, w, h);
    gl.ClearColor(0, 0, 0, 0);
    gl.DepthMask(1);
    gl.Clear(gl::kColorBufferBit | gl::kDepthBufferBit);
    gl.Enable(gl::kDepthTest);
    gl.DepthFunc(gl::kLequal);
    gl.Enable(gl::kCullFace);
    gl.CullFace(gl::kBack);
    gl.Disable(gl::kBlend);
    // Without taps the shadow map is not sampled, so a default SunView will do. This replaces the
    // world's pass, which is over by the time the interface is drawn.
    beginPass(proj * view, eye, Vec3{0}, 0, 0, SunView{});
    drawSolidThenClear(modelDraws);
    gl.FrontFace(gl::kCcw);
    gl.Disable(gl::kCullFace);
    gl.Disable(gl::kDepthTest);

    gl.BindFramebuffer(gl::kFramebuffer, screen);
    // The viewport keeps the model's full box, so the picture is not squeezed when a list cuts it;
    // the scissor alone limits what shows.
    gl.Viewport(pixels.x, pixels.y, w, h);
    gl.Scissor(sx, sy, sw, sh);
    gl.Enable(gl::kBlend);
    gl.BlendFuncSeparate(gl::kOne, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);  // colour premultiplied
    drawPicture(modelPicture, w, h);
    gl.Disable(gl::kScissorTest);
  }

  void drawVignette(Color color, const Rect& px, const UiBatch& clip, int height) {
    // The mask is computed once and kept on the CPU, so a new colour only needs the texels written
    // again.
    if (!vignetteTexture) {
      gl.GenTextures(1, &vignetteTexture);
      gl.BindTexture(gl::kTexture2D, vignetteTexture);
      pictureStorage(kVignetteTexels, kVignetteTexels);
      vignetteCover = vignetteMask(kVignetteTexels);
    }
    // All vignettes share this texture. Two of different colours in one frame work because each is
    // drawn before the next one rewrites it, at the cost of an upload for each.
    if (!(color == vignetteColor)) {
      auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
      const std::uint8_t red = byte(color.r), green = byte(color.g), blue = byte(color.b);
      vignetteTexels.resize(vignetteCover.size() * 4);
      for (std::size_t i = 0; i < vignetteCover.size(); ++i) {
        std::uint8_t* t = &vignetteTexels[i * 4];
        // The byte order must match the format pictureStorage() chose: blue first for BGRA, red
        // first otherwise.
        t[0] = bgra() ? blue : red;
        t[1] = green;
        t[2] = bgra() ? red : blue;
        // A coverage of 128 under an alpha of 0.5 gives 128 / 255 * 0.5 * 255 = 64. The colour is
        // not multiplied by it, which is why the blend below takes the source's alpha as its
        // factor.
        t[3] = byte(static_cast<float>(vignetteCover[i]) / 255.0f * color.a);
      }
      gl.BindTexture(gl::kTexture2D, vignetteTexture);
      gl.TexSubImage2D(gl::kTexture2D, 0, 0, 0, kVignetteTexels, kVignetteTexels, bgra() ? gl::kBgra : gl::kRgba,
                       gl::kUnsignedByte, vignetteTexels.data());
      vignetteColor = color;
    }
    const GlBox pixels = glBoxOf(px, height);
    if (pixels.w <= 0 || pixels.h <= 0) return;
    gl.Viewport(pixels.x, pixels.y, pixels.w, pixels.h);
    if (clip.clipped) {
      // The vignette's viewport may reach beyond the list it sits in, so the batch's box cuts it;
      // the test is switched off again at the end.
      gl.Enable(gl::kScissorTest);
      gl.Scissor(clip.x, clip.y, clip.w, clip.h);
    }
    gl.Enable(gl::kBlend);
    gl.BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
    drawPicture(vignetteTexture, 1, 1);
    gl.Disable(gl::kScissorTest);
  }

  // Gathers the glyphs of all loaded texts, already in world space, into one vertex list, so the
  // lot takes a single draw call.
  void drawText3D(Engine& engine, const Mat4& viewProj, Vec3 eye) {
    textVertices.clear();
    const FontFace& face = atlas->face(1e9f, true);
    const float px = face.size;
    // Centred on 0 and far larger than a text needs, so the layout comes out centred on the
    // object's origin.
    const Rect centred{-1e5f, -1e5f, 2e5f, 2e5f};
    engine.forEachLoadedObject([&](Object& o) {
      if (!live(o)) return;
      for (const Text3D* text : o.getAll<Text3D>()) {
        const Text3D& t = *text;
        if (!t.enabled() || t.text.empty() || t.characterSize <= 0) continue;
        Mat4 model = o.transform().localToWorld();
        // Readable from its front; turned round when seen from behind.
        const Vec3 front = glm::normalize(Vec3(model * glm::vec4(0, 0, 1, 0)));
        // A negative product means that the eye is behind the text. Half a turn about its own y
        // axis shows it upright and not mirrored.
        if (glm::dot(eye - Vec3(model[3]), front) < 0)
          model = model * glm::rotate(Mat4(1.0f), std::numbers::pi_v<float>, Vec3{0, 1, 0});
        // The layout is in the font's pixels, and this turns them into metres: a line of `px`
        // pixels at characterSize 1 becomes 1.5 metres tall whatever size was baked.
        const float k = t.characterSize * kText3DLineMetres / px;
        const TextLayout layout = atlas->layout(t.text, px, true, centred, TextAlign::Center);
        for (const PlacedGlyph& g : layout.glyphs) {
          const float x0 = g.quad.x * k, x1 = (g.quad.x + g.quad.w) * k;
          // Layout has y pointing down and the world has it up, hence the minus signs.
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
    // Texts are hidden by the world but write no depth, or the clear corners of a glyph's quad
    // would hide what is drawn after it.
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

  static UiLook lookOf(const Rect& r, Color top, Color bottom, const UiShape& s) {
    if (s.fill != FillMethod::None) return UiLook::Full;
    // Flat only on whole pixels: the shaped programs soften an edge between two.
    auto whole = [](float v) { return std::abs(v - std::round(v)) < 1e-3f; };
    // A plain rectangle at x 10 and 200 wide is Flat; at x 10.5 it goes to Simple, as does one
    // with a border or a gradient.
    if (s.angle == 0 && top == bottom && s.kind == kRectKind && s.radius <= 0 && s.border <= 0 && s.extra <= 0.5f &&
        whole(r.x) && whole(r.y) && whole(r.w) && whole(r.h))
      return UiLook::Flat;
    return s.kind == kRectKind || s.kind == kGlyphKind ? UiLook::Simple : UiLook::Full;
  }

  void pushQuad(const Rect& r, Color top, Color bottom, const UiShape& s, float u0 = 0, float v0 = 0, float u1 = 1,
                float v1 = 1) {
    // Dropped before anything is recorded, so the lists stay in step: four vertices, one look and
    // one count in the batch for each quad.
    if (r.w <= 0 || r.h <= 0 || (top.a <= 0 && bottom.a <= 0)) return;
    const float kind = static_cast<float>(s.kind);
    const float method = static_cast<float>(s.fill);
    const float amount = std::clamp(s.fillAmount, 0.0f, 1.0f);
    auto vertex = [&](float x, float y, float u, float v) {
      uiVertices.push_back({x,        y,        u,        v,        r.w,  r.h,      top.r,    top.g,   top.b,  top.a,
                            bottom.r, bottom.g, bottom.b, bottom.a, kind, s.radius, s.border, s.extra, method, amount});
    };
    uiQuadLooks.push_back(lookOf(r, top, bottom, s));
    if (s.angle != 0) {
      // The corners turn about the centre; the shape turns with its texture space.
      const float c = std::cos(s.angle), n = std::sin(s.angle);
      const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
      auto turned = [&](float dx, float dy, float u, float v) {
        // y points down, so a positive angle turns clockwise: at 90 degrees the corner (-w/2,
        // -h/2) moves to (h/2, -w/2), from top left to top right.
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
    // drawUi() starts with one batch in the list, so there is one to count in.
    uiBatches.back().quads++;
  }

  // A model or a vignette drawn over `r`, over what is drawn so far and under what
  // follows, in the same clip.
  void pushApart(const ModelView* model, std::optional<Color> vignette, const Rect& r) {
    // Ends the current batch and adds two: one that stands for the model or vignette, and an empty
    // one with the same clip to take the quads that follow. Without the second, later quads would
    // be counted into the first and not drawn, as drawUi() draws no quads for such a batch.
    UiBatch b = uiBatches.back();  // the clip so far
    b.firstQuad = uiVertices.size() / 4;
    b.quads = 0;
    const UiBatch after = b;
    b.model = model;
    b.vignette = vignette;
    b.apart = r;
    uiBatches.push_back(b);
    uiBatches.push_back(after);
  }

  // Begins a new batch only where the scissor box changes, compared in whole pixels, so
  // neighbouring items of one list share a batch.
  void setClip(const UiItem& item, const ScreenLayout& map, int height) {
    UiBatch next;
    next.firstQuad = uiVertices.size() / 4;
    if (item.clipped) {
      const GlBox pixels = glBoxOf(map.toWindow(item.clip), height);
      next.clipped = true;
      next.x = pixels.x;
      next.y = pixels.y;
      next.w = pixels.w;
      next.h = pixels.h;
    }
    UiBatch& last = uiBatches.back();
    const bool same = last.clipped == next.clipped &&
                      (!next.clipped || (last.x == next.x && last.y == next.y && last.w == next.w && last.h == next.h));
    if (same) return;
    // An empty batch is overwritten, not left behind. It cannot be a model's or a vignette's,
    // because pushApart() puts a plain one after those.
    if (last.quads == 0) {
      last = next;
    } else {
      uiBatches.push_back(next);
    }
  }

  void drawImage(const Rect& r, const Image& image, float alpha, const ControlLook* look, float scale) {
    const PictureLook pic = pictureLook(image.picture);
    const Color c = withAlpha(image.color, alpha);
    // Three factors meet here: the picture's own colours, the image's tint and the item's alpha.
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
          // Never thinner than a pixel, so the border does not vanish when the interface is scaled
          // down.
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
      case PictureKind::Vignette:
        // The prepared texture knows no fill, turn or gradient, so only a simple vignette takes
        // that route; the others are shaped by the full program, pixel by pixel.
        if (s.fill == FillMethod::None && s.angle == 0 && top == bottom) {
          pushApart(nullptr, top, r);
          return;
        }
        s.kind = kVignetteKind;
        break;
      case PictureKind::Disc:
        s.kind = kDiscKind;
        s.border = std::max(1.0f, 1.5f * scale);
        break;
    }
    // Tinted after the shading above, so hover, press and disabled act on any kind of picture that
    // goes on to pushQuad().
    if (look) {
      top = lookTint(top, *look);
      bottom = lookTint(bottom, *look);
    }
    pushQuad(r, top, bottom, s);
  }

  // Stands in for a button that has no enabled Image, with the same radius, border and shading as
  // drawImage() gives a button with a plain picture.
  void drawButtonBackground(const Rect& r, ControlLook look, float alpha, float scale) {
    const Color base = withAlpha(Color{0.22f, 0.45f, 0.85f, 1}, alpha);
    UiShape s;
    s.radius = 10 * scale;
    s.border = std::max(1.0f, 2 * scale);
    pushQuad(r, lookTint(lighten(base, 0.1f), look), lookTint(darken(base, 0.86f), look), s);
  }

  void drawToggle(const Toggle& toggle, const Rect& canvasRect, const ScreenLayout& map, ControlLook look,
                  float alpha) {
    // The box is worked out in canvas units and then mapped, so it keeps its proportions at any
    // window size; only the border is set in pixels.
    const Rect boxRect = map.toWindow(toggleBox(canvasRect));
    Color fill = look == ControlLook::Hover     ? Color{0.86f, 0.92f, 1.0f, 1}
                 : look == ControlLook::Pressed ? Color{0.76f, 0.82f, 0.9f, 1}
                                                : Color{0.96f, 0.96f, 0.97f, 1};
    // Hover and Pressed have fixed colours above, so only Disabled goes through lookTint().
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
      // A second quad over the same box: the mark lies on top because it is pushed later.
      pushQuad(boxRect, withAlpha(check, alpha), withAlpha(check, alpha), mark);
    }
  }

  void drawSlider(const Slider& slider, const Rect& canvasRect, const ScreenLayout& map, ControlLook look,
                  float alpha) {
    const SliderGeometry g = sliderGeometry(canvasRect, sliderFraction(slider));
    const Rect track = map.toWindow(g.track), fillRect = map.toWindow(g.fill);
    UiShape bar;
    // Half the height as radius makes the bar's ends round.
    bar.radius = track.h / 2;
    auto tint = [&](Color c) { return withAlpha(look == ControlLook::Disabled ? lookTint(c, look) : c, alpha); };
    pushQuad(track, tint({0.16f, 0.18f, 0.22f, 0.9f}), tint({0.22f, 0.24f, 0.28f, 0.9f}), bar);
    pushQuad(fillRect, tint({0.32f, 0.7f, 1.0f, 1}), tint({0.16f, 0.5f, 0.9f, 1}), bar);
    float radius = g.handleRadius * map.scale;
    // Grows the handle about its centre, so it does not shift under the pointer.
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
    // Below one pixel a glyph shows nothing, so the layout is spared.
    if (pixelSize < 1 || text.text.empty()) return;
    // The test against 40 takes the size before scaling, so a text does not change its face when
    // the window is resized.
    const TextLayout layout = atlas->layoutToFit(text.text, pixelSize, text.fontSize >= 40, r, text.align);
    const Color c = withAlpha(text.color, alpha);
    UiShape glyph;
    glyph.kind = kGlyphKind;
    for (const PlacedGlyph& g : layout.glyphs) pushQuad(g.quad, c, c, glyph, g.u0, g.v0, g.u1, g.v1);
  }

  void drawGlow(const Rect& r, double realTime, float alpha, float scale) {
    constexpr double kPeriod = 1.2;
    // The remainder is taken in double, before the narrowing to float, so the pulse stays smooth
    // however long the engine has run.
    const double phase = std::fmod(realTime, kPeriod) / kPeriod;
    const auto pulse = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase));
    // At the start of a period the glow reaches 6 units at an alpha of 0.35, and halfway through,
    // at 0.6 seconds, 16 units at 0.85. The quad is larger than the item by this much on each
    // side, and `extra` tells the shader how much of it is margin.
    const float reach = (6 + 10 * pulse) * scale;
    UiShape s;
    s.kind = kGlowKind;
    s.radius = 12 * scale;
    s.extra = reach;
    const Color c{1.0f, 0.86f, 0.36f, (0.35f + 0.5f * pulse) * alpha};
    pushQuad({r.x - reach, r.y - reach, r.w + 2 * reach, r.h + 2 * reach}, c, c, s);
  }

  // Works in two halves. First the items become vertices, looks and batches without any GL call;
  // then the buffer goes up once and the batches are drawn in order. Later items cover earlier
  // ones, so quads are never sorted by program, however many calls that would save.
  void drawUi(Engine& engine, int width, int height) {
    const ScreenLayout map = onFramebuffer(engine.screen(), width, height);
    const std::vector<UiItem> items = collectUi(engine);
    uiVertices.clear();
    uiQuadLooks.clear();
    uiBatches.assign(1, UiBatch{});
    if (items.empty()) return;
    const Component* hovered = hitTest(items, engine.input().pointerPosition);
    const bool held = engine.input().pointerHeld;
    const double now = engine.time().realTime();
    for (const UiItem& item : items) {
      // Skipped before setClip(), so an item that shows nothing cannot split a batch.
      if (item.alpha <= 0.0f) continue;
      if (item.clipped && (item.clip.w <= 0 || item.clip.h <= 0)) continue;
      setClip(item, map, height);
      const Object& o = *item.object;
      const Rect r = map.toWindow(item.rect);
      const auto* button = o.get<Button>();
      const auto* toggle = o.get<Toggle>();
      const auto* slider = o.get<Slider>();
      // Pushed before the item's own quads, so the glow lies beneath them.
      if (const auto* h = o.get<HighlightAnimation>(); h && h->enabled()) drawGlow(r, now, item.alpha, map.scale);
      ControlLook buttonLook = button ? controlLook(*button, hovered, held) : ControlLook::Normal;
      // The gamepad's focus shows as the pointer's hover, with a glow round it.
      const Component* focused = engine.focus().shown() ? engine.focus().get() : nullptr;
      // The check for null matters: with nothing focused, a null `focused` would equal the null
      // `button` of every item that is no button.
      const bool isFocused = focused && (focused == button || focused == toggle);
      if (isFocused) {
        drawGlow(r, now, item.alpha, map.scale);
        // Pressed and Disabled say more than the focus does, so only Normal is replaced.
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
        // The smaller of the two scales, so the text does not outgrow a panel that was squeezed in
        // one direction.
        const float k = std::min(shrink.x, shrink.y);
        if (k > 0.05f) drawText(*text, r, item.alpha, map.scale * k);
      }
      // Last of the item's parts, so the model lies over its background and text.
      if (const auto* mv = o.get<ModelView>(); mv && mv->enabled() && mv->model) {
        pushApart(mv, std::nullopt, r);
      }
    }
    const std::size_t quads = uiVertices.size() / 4;
    // An interface can consist of a model or a vignette alone, with no quads at all, and still has
    // to be drawn.
    const bool apart =
        std::any_of(uiBatches.begin(), uiBatches.end(), [](const UiBatch& b) { return b.model || b.vignette; });
    if (quads == 0 && !apart) return;
    stats->uiQuads = static_cast<int>(quads);

    gl.BindVertexArray(uiVao);
    if (quads > uiIndexCapacity) {
      // The index pattern is the same for each quad, so the buffer depends only on their number.
      // It at least doubles when it grows, which makes refills rare. Quad 2 uses 8, 9, 10 and 8,
      // 10, 11.
      uiIndexCapacity = std::max<std::size_t>(quads, uiIndexCapacity * 2);
      std::vector<std::uint32_t> indices;
      indices.reserve(uiIndexCapacity * 6);
      for (std::uint32_t q = 0; q < uiIndexCapacity; ++q)
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + k);
      // uiVao has to be bound here, as it is above: the index buffer's binding belongs to the
      // vertex array, and without it another array's would be replaced.
      gl.BindBuffer(gl::kElementArrayBuffer, uiIbo);
      gl.BufferData(gl::kElementArrayBuffer, static_cast<gl::GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                    indices.data(), gl::kStaticDraw);
    }
    gl.BindBuffer(gl::kArrayBuffer, uiVbo);
    gl.BufferData(gl::kArrayBuffer, static_cast<gl::GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)),
                  uiVertices.data(), gl::kStreamDraw);
    // All that the quads rely on except the scissor, which is set per batch. drawModelView() and
    // drawVignette() change the viewport, program, textures and blending, so this runs again after
    // each of them.
    auto uiState = [&] {
      gl.Viewport(0, 0, width, height);
      gl.Disable(gl::kDepthTest);
      gl.Disable(gl::kCullFace);
      gl.Enable(gl::kBlend);
      gl.BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
      // Each program has its own uniforms, so all three are set up and a run then only has to
      // switch between them.
      for (const UiProgram& p : uiPrograms) {
        gl.UseProgram(p.program);
        gl.Uniform2f(p.viewport, static_cast<float>(width), static_cast<float>(height));
        gl.Uniform1i(p.atlas, 0);
      }
      gl.ActiveTexture(gl::kTexture0);
      gl.BindTexture(gl::kTexture2D, atlasTexture);
      gl.BindVertexArray(uiVao);
    };
    uiState();
    for (const UiBatch& b : uiBatches) {
      if (b.model || b.vignette) {
        if (b.model) drawModelView(*b.model, b.apart, b, height);
        if (b.vignette) drawVignette(*b.vignette, b.apart, b, height);
        uiState();
        continue;
      }
      if (b.quads == 0) continue;
      if (b.clipped) {
        gl.Enable(gl::kScissorTest);
        gl.Scissor(b.x, b.y, b.w, b.h);
      } else {
        gl.Disable(gl::kScissorTest);
      }
      // Runs of quads of one look, each run drawn by its program.
      for (std::size_t q = b.firstQuad, end = b.firstQuad + b.quads; q < end;) {
        // Quads may overlap, so they are grouped only where they are neighbours: looks Flat, Flat,
        // Simple, Flat take three calls.
        const UiLook look = uiQuadLooks[q];
        std::size_t next = q + 1;
        while (next < end && uiQuadLooks[next] == look) ++next;
        gl.UseProgram(uiProgram(look).program);
        // The offset is in bytes, six indices of 4 bytes for a quad: quad 10 starts at byte 240.
        gl.DrawElements(gl::kTriangles, static_cast<gl::GLsizei>((next - q) * 6), gl::kUnsignedInt,
                        gl::bufferOffset(q * 6 * sizeof(std::uint32_t)));
        ++stats->drawCalls;
        q = next;
      }
      stats->triangles += static_cast<int>(b.quads * 2);
    }
    // The last batch may have left its scissor on, which would limit any later drawing and
    // clearing.
    gl.Disable(gl::kScissorTest);
    gl.Disable(gl::kBlend);
    gl.BindVertexArray(0);
  }
};

// Loads the GL functions, then lets Impl set itself up, and returns null with the reason in
// `error` if either fails. The context must be current in the calling thread.
std::unique_ptr<Renderer> Renderer::create(gl::Loader loader, std::string& error, RendererOptions options) {
  auto impl = std::make_unique<Impl>();
  std::string missing;
  if (!loader || !impl->gl.load(loader, missing)) {
    error = loader ? "the GL context has no " + missing : "no GL loader";
    // Empties a table that may be half filled, so that ~Impl() finds no DeleteProgram and makes no
    // GL calls.
    impl->gl = {};
    return nullptr;
  }
  if (!impl->init(error, options)) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// The camera's own far clip stands when it is nearer: on Low 80 stays 80 and 500 becomes 110.
float drawDistance(RenderQuality quality, float farClip) {
  switch (quality) {
    case RenderQuality::Low: return std::min(farClip, 110.0f);
    case RenderQuality::Medium: return std::min(farClip, 200.0f);
    case RenderQuality::High: break;
  }
  return farClip;
}

// Applies to width and height alike, so the pixels fall with the square: 0.4 shades 16% of the
// window's, 0.5 a quarter and 0.7 about half.
float renderScale(RenderQuality quality) {
  switch (quality) {
    case RenderQuality::Low: return 0.4f;
    case RenderQuality::Medium: return 0.5f;
    case RenderQuality::High: break;
  }
  return 0.7f;
}

int shadowMapSize(RenderQuality quality) {
  switch (quality) {
    case RenderQuality::Low: return 0;
    case RenderQuality::Medium: return 1024;  // the whole map's, held
    case RenderQuality::High: break;
  }
  return 1024;
}

// The number becomes part of the scene variants' key, so each value returned here compiles shaders
// of its own.
int shadowTaps(RenderQuality quality) {
  return quality == RenderQuality::Low ? 0 : 1;
}

// Takes hold with the next frame, when drawFrame() resizes the 3D picture and draw3D() the shadow
// map if their sizes differ.
void Renderer::setQuality(RenderQuality quality) {
  impl_->quality = quality;
}
RenderQuality Renderer::quality() const {
  return impl_->quality;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is a complete type: unique_ptr needs that to delete it.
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

// Draws into whatever framebuffer is bound at the call. A frame without a camera is a cleared
// window with the interface on it.
void Renderer::drawFrame(Engine& engine, int widthPx, int heightPx) {
  stats_ = {};
  Impl& r = *impl_;
  r.stats = &stats_;
  const gl::Functions& gl = r.gl;
  // A window can have a size of 0, for instance when minimised; later steps divide by these and
  // make textures from them.
  widthPx = std::max(widthPx, 1);
  heightPx = std::max(heightPx, 1);
  gl::GLint screen = 0;
  // The window's framebuffer need not be number 0, so it is asked for and bound again after each
  // offscreen drawing.
  gl.GetIntegerv(gl::kFramebufferBinding, &screen);
  r.screen = static_cast<gl::GLuint>(screen);
  gl.ActiveTexture(gl::kTexture0);
  gl.Viewport(0, 0, widthPx, heightPx);
  // Clear obeys the scissor and the depth mask, so both are reset before the first one.
  gl.Disable(gl::kScissorTest);
  gl.DepthMask(1);
  gl.ClearColor(kNoCameraColor.r, kNoCameraColor.g, kNoCameraColor.b, 1);
  const Camera* camera = Camera::viewing(engine);
  // The 3D view at the quality's scale, stretched over the window; the UI stays sharp.
  const float scale = renderScale(r.quality);
  // On Medium a window of 1920 x 1080 gets a 3D view of 960 x 540; the floor of 1 keeps a tiny
  // window from asking for an empty texture.
  const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(widthPx) * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(heightPx) * scale)));
  const bool offscreen = camera && r.prepare(r.viewPicture, w, h);
  if (camera && !offscreen && !r.toldNoView) {
    engine.log().error("renderer: no offscreen target for the 3D view; it is drawn without depth");
    r.toldNoView = true;
  }
  // The stretched view covers every pixel: clearing the window as well would cost a
  // software rasteriser a millisecond for nothing.
  if (!offscreen) gl.Clear(gl::kColorBufferBit);
  if (camera) {
    // drawShadowMap() binds the shadow's framebuffer in the middle of the view and needs this to
    // find its way back.
    r.target = offscreen ? r.viewPicture.fbo : r.screen;
    gl.BindFramebuffer(gl::kFramebuffer, r.target);
    if (offscreen) {
      gl.Viewport(0, 0, w, h);
      gl.Clear(gl::kColorBufferBit | gl::kDepthBufferBit);
      r.draw3D(engine, *camera, w, h);
      gl.BindFramebuffer(gl::kFramebuffer, r.screen);
      gl.Viewport(0, 0, widthPx, heightPx);
      gl.Disable(gl::kDepthTest);
      // The picture has to replace the window's pixels, and drawText3D() can leave blending on.
      gl.Disable(gl::kBlend);
      gl.Disable(gl::kCullFace);
      r.drawPicture(r.viewPicture, w, h);
    } else {
      r.draw3D(engine, *camera, widthPx, heightPx);
    }
    stats_.renderWidth = offscreen ? w : widthPx;
    stats_.renderHeight = offscreen ? h : heightPx;
  }
  // After the 3D view and at the window's own size, so the interface lies on top and is not
  // stretched.
  r.drawUi(engine, widthPx, heightPx);
  gl.BindVertexArray(0);
  r.stats = nullptr;
}

}  // namespace sp
