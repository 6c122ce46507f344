// The window's key map from SDL's symbols to the engine's key codes.
#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include "render/window.h"

namespace sp {
namespace {

// Feeds SDL key symbols to keyFromSdl and compares the engine codes that come back, sampling
// letters, digits, function keys and named keys.
TEST(WindowKeys, MapsTheKeysTheGameKnows) {
  // The map is not one to one: the back key shares Escape, and keypad Enter shares Return. Symbols
  // without an engine code must give None, as Caps Lock and F13 do.
  const std::pair<int, KeyCode> cases[] = {
      {SDLK_a, KeyCode::A},
      {SDLK_w, KeyCode::W},
      {SDLK_z, KeyCode::Z},
      {SDLK_0, KeyCode::Alpha0},
      {SDLK_9, KeyCode::Alpha9},
      {SDLK_F1, KeyCode::F1},
      {SDLK_F12, KeyCode::F12},
      {SDLK_SPACE, KeyCode::Space},
      {SDLK_ESCAPE, KeyCode::Escape},
      {SDLK_AC_BACK, KeyCode::Escape},
      {SDLK_RETURN, KeyCode::Return},
      {SDLK_KP_ENTER, KeyCode::Return},
      {SDLK_UP, KeyCode::UpArrow},
      {SDLK_DOWN, KeyCode::DownArrow},
      {SDLK_LEFT, KeyCode::LeftArrow},
      {SDLK_RIGHT, KeyCode::RightArrow},
      {SDLK_LSHIFT, KeyCode::LeftShift},
      {SDLK_RCTRL, KeyCode::RightControl},
      {SDLK_TAB, KeyCode::Tab},
      {SDLK_BACKSPACE, KeyCode::Backspace},
      {SDLK_DELETE, KeyCode::Delete},
      {SDLK_CAPSLOCK, KeyCode::None},
      {SDLK_F13, KeyCode::None},
  };
  for (const auto& [sym, key] : cases) EXPECT_EQ(keyFromSdl(sym), key) << SDL_GetKeyName(sym);
}

}  // namespace
}  // namespace sp
