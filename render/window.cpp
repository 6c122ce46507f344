/*
 * Opens an SDL window with a GL context and carries SDL's events into the engine's Input. create()
 * has to succeed first, as the other methods work on the window, context and loaded GL functions
 * it leaves behind. After that the host calls pollEvents() to fill Input and present() to show
 * what was drawn. Pointer events pass through toCanvas(), or become look motion while the game
 * locks the cursor, and syncPointerMode() keeps SDL in step with that lock.
 */
#include "render/window.h"

#include <SDL2/SDL.h>

#include "engine/engine.h"
#include "render/screenshot.h"

namespace sp {

// The three ranges map by offset, so KeyCode must keep its letters, digits and F1 to F12
// consecutive and in SDL's order: SDLK_c is SDLK_a + 2 and gives KeyCode::A + 2.
KeyCode keyFromSdl(int sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
  switch (sym) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back key
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LALT: return KeyCode::LeftAlt;
    default: return KeyCode::None;
  }
}

// Goes in reverse order of creation: the context needs its window, and both need the video
// subsystem. Each step is guarded, so a window whose create() failed or was never called can be
// destroyed too.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::optional<std::string> Window::create(const std::string& title, int width, int height, WindowOptions options) {
  if (window_) return "the window is already open";
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("no video: ") + SDL_GetError();
  sdlStarted_ = true;
#ifdef __EMSCRIPTEN__
  // The page gives the canvas its pixels (with its own cap on the pixel ratio).
  Uint32 flags = SDL_WINDOW_OPENGL;
#else
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

  struct Profile {
    int mask, major, minor;
    bool es;
  };
  // Collects the reason of each failed attempt, joined by "; ", so the final message covers both
  // profiles.
  std::string why;
  const Profile core{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, es{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true};
  const Profile order[2] = {options.preferGles ? es : core, options.preferGles ? core : es};
  // SDL reads the GL attributes when it creates the window, so each profile sets them first and
  // gets a window of its own.
  for (const Profile& p : order) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, p.mask);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, p.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, p.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // what needs depth draws offscreen
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
      why += std::string(why.empty() ? "" : "; ") + SDL_GetError();
      continue;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_) {
      gles_ = p.es;
      break;
    }
    why += std::string(why.empty() ? "" : "; ") + (p.es ? "GLES 3.0: " : "GL 3.3 core: ") + SDL_GetError();
    // The next attempt needs a new window. After the last one, the null pointer makes size()
    // return zeros and pollEvents() return false.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!context_) return "no GL 3.3 core or GLES 3.0 context: " + why;
  SDL_GL_MakeCurrent(window_, context_);
  // Adaptive vsync where the driver has it, plain vsync otherwise.
  if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  // Set explicitly, because a driver's default may be to wait for vsync.
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  std::string missing;
  // Done last because the functions are looked up for the current context.
  if (!gl_.load(glLoader(), missing)) return "the GL context has no " + missing;
  return std::nullopt;
}

gl::Loader Window::glLoader() {
  return &SDL_GL_GetProcAddress;
}

// Stays 0 by 0 while there is no window. These are pixels, which on a high-DPI screen can
// outnumber the points that events use.
Window::Size Window::size() const {
  Size s;
  if (window_) SDL_GL_GetDrawableSize(window_, &s.width, &s.height);
  return s;
}

ScreenLayout Window::screenLayout(ScreenInsets insetsPx) const {
  const Size s = size();
  return ScreenLayout::forWindow(s.width, s.height, insetsPx);
}

Vec2 Window::toCanvas(const Engine& engine, int x, int y) const {
  // Events come in window points; the drawable may have more pixels (high DPI).
  int pointsW = 1, pointsH = 1;
  SDL_GetWindowSize(window_, &pointsW, &pointsH);
  const Size s = size();
  // With a window 800 points wide and a drawable of 1600 pixels, kx is 2 and an event at x = 100
  // lands on pixel 200. A window reported as zero wide keeps a factor of 1 instead of dividing by
  // zero.
  const float kx = pointsW > 0 ? static_cast<float>(s.width) / static_cast<float>(pointsW) : 1.0f;
  const float ky = pointsH > 0 ? static_cast<float>(s.height) / static_cast<float>(pointsH) : 1.0f;
  return engine.screen().toCanvas(Vec2{static_cast<float>(x) * kx, static_cast<float>(y) * ky});
}

// relative_ and cursorShown_ remember what SDL was last told, so SDL is called only on a change.
// Their initial values match SDL's own defaults.
void Window::syncPointerMode(Engine& engine) {
  const Input& in = engine.input();
  if (in.cursorLocked != relative_) {
    relative_ = in.cursorLocked;
    SDL_SetRelativeMouseMode(relative_ ? SDL_TRUE : SDL_FALSE);
  }
  // A locked cursor is hidden even when the game leaves cursorVisible on.
  const bool show = in.cursorVisible && !in.cursorLocked;
  if (show != cursorShown_) {
    cursorShown_ = show;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }
}

bool Window::pollEvents(Engine& engine) {
  if (!window_) return false;
  Input& in = engine.input();
  // Comes before the loop so that motion is read in the mode the game last asked for.
  syncPointerMode(engine);
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      // The loop goes on after a quit, so the rest of the queue still reaches Input.
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.releaseAll();  // no key stays held
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        // Repeats are skipped so that holding the keys toggles once. The key is not consumed here:
        // it still goes on to setKey below.
        if (down && !e.key.repeat &&
            (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))))
          setFullscreen(!fullscreen());
        // A key's repeats are no new press: one that was swallowed stays swallowed while held.
        if (const KeyCode k = keyFromSdl(e.key.keysym.sym); k != KeyCode::None && !e.key.repeat) in.setKey(k, down);
        break;
      }
      case SDL_MOUSEMOTION:
        // Motion is summed, as one poll can bring several events. SDL's y grows downwards, hence
        // the minus: 10 right and 5 up at 0.12 degrees per pixel adds (1.2, 0.6).
        if (relative_)
          in.look += Vec2{static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)} * lookDegreesPerPixel;
        else
          in.pointerPosition = toCanvas(engine, e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const KeyCode k = e.button.button == SDL_BUTTON_LEFT     ? KeyCode::Mouse0
                          : e.button.button == SDL_BUTTON_RIGHT  ? KeyCode::Mouse1
                          : e.button.button == SDL_BUTTON_MIDDLE ? KeyCode::Mouse2
                                                                 : KeyCode::None;
        // The position is set before the key, so a press counts where it happened even if no
        // motion event came first.
        if (!relative_) in.pointerPosition = toCanvas(engine, e.button.x, e.button.y);
        // Other buttons give None and are dropped. With mouseButtonsAsKeys off, the position above
        // is still updated.
        if (k != KeyCode::None && mouseButtonsAsKeys) in.setKey(k, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      default: break;
    }
  }
  syncPointerMode(engine);
  return open && !engine.app().quitRequested();
}

void Window::present() {
  if (window_) SDL_GL_SwapWindow(window_);
}

// Must run before present(), since a swap leaves the back buffer's contents undefined.
std::optional<std::string> Window::screenshot(const std::string& path) const {
  if (!window_) return "the window is not open";
  const Size s = size();
  return savePng(readFramebuffer(gl_, s.width, s.height), path);
}

void Window::setFullscreen(bool on) {
  if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// SDL's desktop flag contains the plain full-screen bit, so the test against zero holds for either
// kind of full screen.
bool Window::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

}  // namespace sp
