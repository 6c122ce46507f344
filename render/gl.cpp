/*
 * Fills the table of GL entry points by name through the caller's loader, and holds two small
 * helpers for describing vertex data.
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

bool Functions::load(Loader loader, std::string& missing) {
#define SP_GL_RESOLVE(name, ret, params)    \
  if (!resolve(loader, "gl" #name, name)) { \
    missing = "gl" #name;                   \
    return false;                           \
  }
  // Stops at the first missing name: earlier members are then set and later ones still null.
  SP_GL_FUNCTIONS(SP_GL_RESOLVE)
#undef SP_GL_RESOLVE
  return true;
}

const void* bufferOffset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

void floatAttributes(const Functions& gl, std::initializer_list<int> sizes, GLsizei stride, GLuint first) {
  // Sizes {3, 3, 2} give byte offsets 0, 12 and 24. The vertex array and buffer must already be
  // bound, since both calls act on them.
  std::size_t offset = 0;
  GLuint index = first;
  for (const int size : sizes) {
    gl.EnableVertexAttribArray(index);
    gl.VertexAttribPointer(index++, size, kFloat, 0, stride, bufferOffset(offset));
    offset += static_cast<std::size_t>(size) * sizeof(float);
  }
}

}  // namespace sp::gl
