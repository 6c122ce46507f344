/*
 * Declares the GL types, constants and entry points from one macro list, so that no system GL
 * header is needed. SP_GL_FUNCTIONS is expanded twice, once to declare the pointer members of
 * Functions and once in load to fill them, so a new function needs just one new line in the list.
 * The members are null until load has succeeded, and calling through one before that is undefined.
 * Loading belongs after the context exists, because the loader asks that context for the
 * functions.
 */
#pragma once
// The GL 3.3 core / GLES 3.0 subset the renderer uses, loaded through the context's
// own loader (SDL_GL_GetProcAddress on the desktop), so no GL library is linked and
// the same table serves a desktop and a phone context.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace sp::gl {

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLint = int;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLchar = char;
using GLubyte = unsigned char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;

// GetError hands back one recorded error and clears it, so draining old errors means calling it
// until this value comes back.
inline constexpr GLenum kNoError = 0;
// The two buffer bits are joined with | for a single Clear. Clear obeys the write masks and the
// scissor: with DepthMask off, the depth buffer keeps its old contents.
inline constexpr GLenum kDepthBufferBit = 0x00000100;
inline constexpr GLenum kColorBufferBit = 0x00004000;
// DrawElements counts indices, not triangles, so 12 triangles need a count of 36.
inline constexpr GLenum kTriangles = 0x0004;
// With this and kOneMinusSrcAlpha as colour factors, a source alpha of 0.25 gives 0.25 of the new
// colour plus 0.75 of the old.
inline constexpr GLenum kSrcAlpha = 0x0302;
inline constexpr GLenum kOneMinusSrcAlpha = 0x0303;
inline constexpr GLenum kOne = 1;
// CullFace names the side that is dropped; which side is the front follows from the winding given
// to FrontFace.
inline constexpr GLenum kFront = 0x0404;
inline constexpr GLenum kBack = 0x0405;
inline constexpr GLenum kCullFace = 0x0B44;
// While this is disabled nothing is written to the depth buffer either, whatever DepthMask says.
inline constexpr GLenum kDepthTest = 0x0B71;
inline constexpr GLenum kBlend = 0x0BE2;
// Scissor and Viewport count y from the bottom. A box with its top at 10 and a height of 20,
// measured from the top of a 720 px target, starts at 720 - 10 - 20 = 690.
inline constexpr GLenum kScissorTest = 0x0C11;
// Rows of uploaded pixels are taken to start at multiples of 4 bytes by default. A
// one-byte-per-pixel image 5 wide would be read 8 bytes a row and come out slanted unless this is
// set to 1.
inline constexpr GLenum kUnpackAlignment = 0x0CF5;
// The same rule for ReadPixels; four-byte pixels meet the default at any width.
inline constexpr GLenum kPackAlignment = 0x0D05;
inline constexpr GLenum kTexture2D = 0x0DE1;
inline constexpr GLenum kUnsignedByte = 0x1401;
// The index type passed to a draw must match what the element buffer holds. 16-bit indices reach
// vertex 65535 at most; bigger meshes need kUnsignedInt.
inline constexpr GLenum kUnsignedShort = 0x1403;
inline constexpr GLenum kUnsignedInt = 0x1405;
inline constexpr GLenum kFloat = 0x1406;
inline constexpr GLenum kRed = 0x1903;
inline constexpr GLenum kRgba = 0x1908;
// Core GLES 3.0 does not have this pixel order, so code that must run on both kinds of context
// needs a kRgba path.
inline constexpr GLenum kBgra = 0x80E1;
inline constexpr GLenum kVendor = 0x1F00;
inline constexpr GLenum kRenderer = 0x1F01;
inline constexpr GLenum kVersion = 0x1F02;
inline constexpr GLenum kLinear = 0x2601;
inline constexpr GLenum kTextureMagFilter = 0x2800;
// The default minifying filter expects mipmaps. A texture with just its base level counts as
// incomplete until this is set to kLinear or kNearest.
inline constexpr GLenum kTextureMinFilter = 0x2801;
inline constexpr GLenum kTextureWrapS = 0x2802;
inline constexpr GLenum kTextureWrapT = 0x2803;
// Keeps filtering at a border from blending in texels of the opposite edge, as kRepeat would.
inline constexpr GLenum kClampToEdge = 0x812F;
// A transform that mirrors a mesh reverses its winding on screen, so front and back swap.
inline constexpr GLenum kCw = 0x0900;
inline constexpr GLenum kCcw = 0x0901;
// Lets a fragment at exactly the stored depth pass, which the default comparison, less than,
// rejects.
inline constexpr GLenum kLequal = 0x0203;
// ActiveTexture takes kTexture0 + n, but a sampler uniform is set to plain n: unit 2 is kTexture2
// for the one and 2 for the other.
inline constexpr GLenum kTexture0 = 0x84C0;
inline constexpr GLenum kArrayBuffer = 0x8892;
// This binding is stored in the bound vertex array, so unbinding the buffer while that array is
// bound takes its indices away. kArrayBuffer is not stored; VertexAttribPointer records the buffer
// bound at the time.
inline constexpr GLenum kElementArrayBuffer = 0x8893;
// The usage values are hints about how often the data changes; they do not restrict what may be
// done with the buffer.
inline constexpr GLenum kStaticDraw = 0x88E4;
inline constexpr GLenum kStreamDraw = 0x88E0;
// The stored format for one-channel data. GLES accepts only listed combinations, and this one goes
// with kRed and kUnsignedByte.
inline constexpr GLenum kR8 = 0x8229;
inline constexpr GLenum kFragmentShader = 0x8B30;
inline constexpr GLenum kVertexShader = 0x8B31;
// CompileShader and LinkProgram return nothing, so a failure shows only when this or kLinkStatus
// is queried.
inline constexpr GLenum kCompileStatus = 0x8B81;
inline constexpr GLenum kLinkStatus = 0x8B82;
// The length counts the closing zero byte, and is 0 when there is no log.
inline constexpr GLenum kInfoLogLength = 0x8B84;
inline constexpr GLenum kNearest = 0x2600;
// Mipmap filters need the whole chain of levels. GenerateMipmap builds it from the base level, so
// it has to run after the upload and again after the base changes.
inline constexpr GLenum kLinearMipmapNearest = 0x2701;
inline constexpr GLenum kLinearMipmapLinear = 0x2703;
inline constexpr GLenum kRepeat = 0x2901;
inline constexpr GLenum kRgba8 = 0x8058;
inline constexpr GLenum kTexture1 = 0x84C1;
inline constexpr GLenum kTexture2 = 0x84C2;
inline constexpr GLenum kTexture3 = 0x84C3;
// For an array, the depth given to TexImage3D is the number of layers. Mipmaps halve width and
// height but keep that number.
inline constexpr GLenum kTexture2DArray = 0x8C1A;
inline constexpr GLenum kDepthComponent = 0x1902;
inline constexpr GLenum kDepthComponent24 = 0x81A6;
// A shadow sampler in a shader needs the compare mode set to kCompareRefToTexture; the lookup then
// returns the result of the comparison instead of the stored depth.
inline constexpr GLenum kTextureCompareMode = 0x884C;
inline constexpr GLenum kTextureCompareFunc = 0x884D;
inline constexpr GLenum kCompareRefToTexture = 0x884E;
inline constexpr GLenum kFramebuffer = 0x8D40;
// Read with GetIntegerv, this lets a pass put back the framebuffer it found, which is not number 0
// on every platform.
inline constexpr GLenum kFramebufferBinding = 0x8CA6;
inline constexpr GLenum kRenderbuffer = 0x8D41;
// Any other answer from CheckFramebufferStatus means that drawing into the framebuffer fails with
// an error.
inline constexpr GLenum kFramebufferComplete = 0x8CD5;
inline constexpr GLenum kColorAttachment0 = 0x8CE0;
inline constexpr GLenum kDepthAttachment = 0x8D00;
// The offset applies only while this is enabled. It shifts the depth of filled triangles, for
// example to keep a surface from shadowing itself.
inline constexpr GLenum kPolygonOffsetFill = 0x8037;
// Given to DrawBuffers and ReadBuffer for a framebuffer that has depth but no colour attachment.
inline constexpr GLenum kNone = 0;

// name, return type, parameter list
#define SP_GL_FUNCTIONS(X)                                                                                   \
  X(GetString, const GLubyte*, (GLenum))                                                                     \
  X(GetError, GLenum, ())                                                                                    \
  X(Viewport, void, (GLint, GLint, GLsizei, GLsizei))                                                        \
  X(Scissor, void, (GLint, GLint, GLsizei, GLsizei))                                                         \
  X(Enable, void, (GLenum))                                                                                  \
  X(Disable, void, (GLenum))                                                                                 \
  X(Clear, void, (GLbitfield))                                                                               \
  X(ClearColor, void, (GLfloat, GLfloat, GLfloat, GLfloat))                                                  \
  X(BlendFuncSeparate, void, (GLenum, GLenum, GLenum, GLenum))                                               \
  X(DepthFunc, void, (GLenum))                                                                               \
  X(DepthMask, void, (GLboolean))                                                                            \
  X(CullFace, void, (GLenum))                                                                                \
  X(FrontFace, void, (GLenum))                                                                               \
  X(CreateShader, GLuint, (GLenum))                                                                          \
  X(ShaderSource, void, (GLuint, GLsizei, const GLchar* const*, const GLint*))                               \
  X(CompileShader, void, (GLuint))                                                                           \
  X(GetShaderiv, void, (GLuint, GLenum, GLint*))                                                             \
  X(GetShaderInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*))                                            \
  X(DeleteShader, void, (GLuint))                                                                            \
  X(CreateProgram, GLuint, ())                                                                               \
  X(AttachShader, void, (GLuint, GLuint))                                                                    \
  X(LinkProgram, void, (GLuint))                                                                             \
  X(GetProgramiv, void, (GLuint, GLenum, GLint*))                                                            \
  X(GetProgramInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*))                                           \
  X(DeleteProgram, void, (GLuint))                                                                           \
  X(UseProgram, void, (GLuint))                                                                              \
  X(GetUniformLocation, GLint, (GLuint, const GLchar*))                                                      \
  X(Uniform1i, void, (GLint, GLint))                                                                         \
  X(Uniform1f, void, (GLint, GLfloat))                                                                       \
  X(Uniform2f, void, (GLint, GLfloat, GLfloat))                                                              \
  X(Uniform3f, void, (GLint, GLfloat, GLfloat, GLfloat))                                                     \
  X(Uniform4f, void, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                                            \
  X(UniformMatrix3fv, void, (GLint, GLsizei, GLboolean, const GLfloat*))                                     \
  X(UniformMatrix4fv, void, (GLint, GLsizei, GLboolean, const GLfloat*))                                     \
  X(GenVertexArrays, void, (GLsizei, GLuint*))                                                               \
  X(BindVertexArray, void, (GLuint))                                                                         \
  X(DeleteVertexArrays, void, (GLsizei, const GLuint*))                                                      \
  X(GenBuffers, void, (GLsizei, GLuint*))                                                                    \
  X(BindBuffer, void, (GLenum, GLuint))                                                                      \
  X(BufferData, void, (GLenum, GLsizeiptr, const void*, GLenum))                                             \
  X(DeleteBuffers, void, (GLsizei, const GLuint*))                                                           \
  X(EnableVertexAttribArray, void, (GLuint))                                                                 \
  X(VertexAttribPointer, void, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))                     \
  X(DrawElements, void, (GLenum, GLsizei, GLenum, const void*))                                              \
  X(DrawArrays, void, (GLenum, GLint, GLsizei))                                                              \
  X(GenTextures, void, (GLsizei, GLuint*))                                                                   \
  X(BindTexture, void, (GLenum, GLuint))                                                                     \
  X(ActiveTexture, void, (GLenum))                                                                           \
  X(TexImage2D, void, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))          \
  X(TexSubImage2D, void, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))       \
  X(TexParameteri, void, (GLenum, GLenum, GLint))                                                            \
  X(DeleteTextures, void, (GLsizei, const GLuint*))                                                          \
  X(PixelStorei, void, (GLenum, GLint))                                                                      \
  X(ReadPixels, void, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                               \
  X(Finish, void, ())                                                                                        \
  X(GetIntegerv, void, (GLenum, GLint*))                                                                     \
  X(ColorMask, void, (GLboolean, GLboolean, GLboolean, GLboolean))                                           \
  X(PolygonOffset, void, (GLfloat, GLfloat))                                                                 \
  X(TexImage3D, void, (GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
  X(GenerateMipmap, void, (GLenum))                                                                          \
  X(VertexAttribDivisor, void, (GLuint, GLuint))                                                             \
  X(DrawElementsInstanced, void, (GLenum, GLsizei, GLenum, const void*, GLsizei))                            \
  X(GenFramebuffers, void, (GLsizei, GLuint*))                                                               \
  X(BindFramebuffer, void, (GLenum, GLuint))                                                                 \
  X(DeleteFramebuffers, void, (GLsizei, const GLuint*))                                                      \
  X(FramebufferTexture2D, void, (GLenum, GLenum, GLenum, GLuint, GLint))                                     \
  X(FramebufferRenderbuffer, void, (GLenum, GLenum, GLenum, GLuint))                                         \
  X(CheckFramebufferStatus, GLenum, (GLenum))                                                                \
  X(GenRenderbuffers, void, (GLsizei, GLuint*))                                                              \
  X(BindRenderbuffer, void, (GLenum, GLuint))                                                                \
  X(DeleteRenderbuffers, void, (GLsizei, const GLuint*))                                                     \
  X(RenderbufferStorage, void, (GLenum, GLenum, GLsizei, GLsizei))                                           \
  X(DrawBuffers, void, (GLsizei, const GLenum*))                                                             \
  X(ReadBuffer, void, (GLenum))

// What the context gives for a function name; nullptr when it has none.
using Loader = void* (*)(const char* name);

// Plain pointers without ownership: a copy calls the same functions, and the pointers are of use
// only with a context they were loaded for.
struct Functions {
// X(Clear, void, (GLbitfield)) becomes void (*Clear)(GLbitfield) = nullptr. The names leave out
// the "gl" prefix, which load adds again for the lookup, so each must match the GL spelling
// exactly.
#define SP_GL_MEMBER(name, ret, params) ret(*name) params = nullptr;  // NOLINT(bugprone-macro-parentheses)
  SP_GL_FUNCTIONS(SP_GL_MEMBER)
#undef SP_GL_MEMBER

  // Loads every function; on failure names the first one missing.
  bool load(Loader loader, std::string& missing);
};

// GL takes offsets into the bound buffer as pointers.
const void* bufferOffset(std::size_t bytes);

// Float attributes `first`, `first` + 1, ... of the bound array buffer, packed one after
// another in vertices of `stride` bytes, with as many floats each as `sizes` says.
void floatAttributes(const Functions& gl, std::initializer_list<int> sizes, GLsizei stride, GLuint first = 0);

}  // namespace sp::gl
