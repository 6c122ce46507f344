#pragma once
// The desktop window: SDL2 with a GL 3.3 core context (GLES 3.0 where that is all
// there is), and its events fed into the engine's Input: keys as KeyCodes, mouse
// buttons as Mouse0/1/2, the pointer in canvas units of the engine's screen (which the
// host keeps to screenLayout()), and while the game locks the
// pointer (Input::cursorLocked) the mouse's motion as the look axes.
#include <optional>
#include <string>

#include "engine/input.h"
#include "engine/ui/screen.h"
#include "render/gl.h"

struct SDL_Window;

namespace sp {

class Engine;

struct WindowOptions {
  bool resizable = true;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;      // benchmarks and tests: draw without showing
  bool preferGles = false;  // try GLES 3.0 first: the phone's shader path on a desktop
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and makes its context current; the reason when it cannot.
  std::optional<std::string> create(const std::string& title, int width, int height, WindowOptions options = {});

  // Feeds this frame's events into the engine; false once the window is closed or
  // the game has asked to quit. F11 and Alt+Enter toggle full screen.
  bool pollEvents(Engine& engine);
  void present();

  struct Size {
    int width = 0, height = 0;  // drawable pixels
  };
  Size size() const;
  // The interface laid out on the drawable, given the insets that are not safe.
  ScreenLayout screenLayout(ScreenInsets insetsPx = {}) const;
  // Saves what has been drawn and not yet presented.
  std::optional<std::string> screenshot(const std::string& path) const;

  void setFullscreen(bool on);
  bool fullscreen() const;
  // The context's function loader, for Renderer::create.
  static gl::Loader glLoader();
  bool gles() const { return gles_; }

  float lookDegreesPerPixel = 0.12f;
  // Mouse buttons held as Mouse0/1/2; off where the owner routes them itself.
  bool mouseButtonsAsKeys = true;

 private:
  void syncPointerMode(Engine& engine);
  Vec2 toCanvas(const Engine& engine, int x, int y) const;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool sdlStarted_ = false;
  bool gles_ = false;
  bool relative_ = false;
  bool cursorShown_ = true;
  gl::Functions gl_;
};

// The engine's key for an SDL key symbol; KeyCode::None for keys the game does not know.
KeyCode keyFromSdl(int sdlKeycode);

}  // namespace sp
