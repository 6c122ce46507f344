// The version line that makes one shader body build on the desktop and on a phone.
#include "render/shaders.h"

#include <gtest/gtest.h>

namespace sp {
namespace {

TEST(ShaderVersion, FollowsTheContext) {
  const std::pair<const char*, GlFlavour> cases[] = {
      {"4.5 (Core Profile) Mesa 22.3.6", GlFlavour::Core33},
      {"3.3.0 NVIDIA 535.54", GlFlavour::Core33},
      {"OpenGL ES 3.2 Mesa 22.3.6", GlFlavour::Es30},
      {"OpenGL ES 3.0 build 1.13", GlFlavour::Es30},
  };
  for (const auto& [version, flavour] : cases) EXPECT_EQ(flavourOf(version), flavour) << version;
  EXPECT_EQ(versionHeader(GlFlavour::Core33).rfind("#version 330 core\n", 0), 0u);
  const std::string es = versionHeader(GlFlavour::Es30);
  EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
  EXPECT_NE(es.find("precision highp float;"), std::string::npos);
  // The bodies carry no version line of their own: it must come first, once.
  for (const char* body : {shaders::kSceneVertex, shaders::kSceneFragment, shaders::kSkyVertex, shaders::kSkyFragment,
                           shaders::kUiVertex, shaders::kUiFragment, shaders::kText3DVertex, shaders::kText3DFragment})
    EXPECT_EQ(std::string(body).find("#version"), std::string::npos);
}

}  // namespace
}  // namespace sp
