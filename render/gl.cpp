/*
 * Fills the function table by asking the loader for "gl" plus each listed name, such as
 * "glViewport".
 */
#include "render/gl.h"

#include <cstring>

namespace sp::gl {

namespace {
template <class F>
bool resolve(Loader loader, const char* name, F& out) {
  void* p = loader(name);
  if (!p) return false;
  static_assert(sizeof(F) == sizeof(void*), "function and object pointers differ in size here");
  std::memcpy(&out, &p, sizeof(F));  // object to function pointer: POSIX guarantees it round-trips
  return true;
}
}  // namespace

// Stops at the first name that gives null. Members set before it keep their pointers, so a failed
// load leaves the table partly filled.
bool Functions::load(Loader loader, std::string& missing) {
#define SP_GL_RESOLVE(name, ret, params)    \
  if (!resolve(loader, "gl" #name, name)) { \
    missing = "gl" #name;                   \
    return false;                           \
  }
  SP_GL_FUNCTIONS(SP_GL_RESOLVE)
#undef SP_GL_RESOLVE
  return true;
}

}  // namespace sp::gl
