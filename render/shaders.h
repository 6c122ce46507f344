#pragma once
// The renderer's shaders: one body each, with the version line put in front at run
// time so the same text builds as GL 3.3 core and as GLES 3.0.
#include <string>
#include <string_view>

#include "render/gl.h"

namespace sp {

enum class GlFlavour { Core33, Es30 };

// "#version 330 core" or "#version 300 es" with a default float precision.
std::string versionHeader(GlFlavour flavour);
// From the context's GL_VERSION string ("OpenGL ES 3.2 Mesa ..." or "4.5 (Core Profile) ...").
GlFlavour flavourOf(std::string_view versionString);

namespace shaders {
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kPictureVertex;
extern const char* const kPictureFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kUiFlatFragment;
extern const char* const kText3DVertex;
extern const char* const kText3DFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
}  // namespace shaders

// Compiles and links; 0 with the driver's log in `error` on failure.
gl::GLuint buildProgram(const gl::Functions& gl, GlFlavour flavour, const char* vertexBody, const char* fragmentBody,
                        std::string& error);

}  // namespace sp
