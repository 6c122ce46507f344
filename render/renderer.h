#pragma once
// Draws the loaded scenes and their user interface with OpenGL 3.3 core or GLES 3.0.
// It reads the scene and never changes it.
//
// The 3D view is the camera that Camera::viewing picks, over the whole window: every
// active object's Visuals (the simple shapes, each material's generated texture tinted
// by the colour, lit by a sun that casts shadows and a sky/ground ambient, fading into
// the horizon with distance; emissive ones unlit; a picture name adds a tint and tiles),
// the sky behind them, and Text3D (lines 1.5 x characterSize metres tall in the object's
// XY plane, read from its +Z side and turned round when seen from behind). Over it the
// canvases, in the order of ui_layout.h, laid out on the engine's screen
// (engine/ui/screen.h), which the host keeps the size of the window; hover and press
// looks follow Input's pointer and Mouse0. A ModelView draws its model in its place
// among them.
#include <memory>
#include <string>

#include "render/gl.h"

namespace sp {

class Engine;

struct RendererOptions {
  std::string fontPath;      // DejaVu Sans when empty
  std::string boldFontPath;  // DejaVu Sans Bold when empty
};

struct RenderStats {
  int drawCalls = 0;  // the sun's shadow map's included
  int objects = 0;    // Visuals drawn
  int culled = 0;     // Visuals left out: outside the view or beyond the draw distance
  int uiQuads = 0;
  int triangles = 0;
  int renderWidth = 0, renderHeight = 0;  // the 3D view's pixels before it is stretched
};

// What the 3D view costs: how far objects are drawn (with the fog closing in before
// that distance so that nothing pops in; High draws as far as the camera sees), the
// scale of the 3D view's pixels to the window's, and the sun's shadow map (none at Low).
enum class RenderQuality { Low, Medium, High };
// The draw distance of a quality, in metres, for a camera that sees `farClip` far.
float drawDistance(RenderQuality quality, float farClip);
float renderScale(RenderQuality quality);
// Texels a side of the shadow map; 0: no shadows.
int shadowMapSize(RenderQuality quality);
// Shadow map reads per pixel (each a filtered 2 x 2): 0, 1 or 4-tap PCF as 2.
int shadowTaps(RenderQuality quality);

class Renderer {
 public:
  // On the context current now; nullptr with the reason in `error` when it cannot run.
  static std::unique_ptr<Renderer> create(gl::Loader loader, std::string& error, RendererOptions options = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void drawFrame(Engine& engine, int widthPx, int heightPx);

  void setQuality(RenderQuality quality);
  RenderQuality quality() const;

  const RenderStats& lastFrame() const { return stats_; }
  const gl::Functions& functions() const;
  bool gles() const;
  // The GL_VERSION and GL_RENDERER strings, for the log.
  std::string description() const;

 private:
  struct Impl;
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

}  // namespace sp
