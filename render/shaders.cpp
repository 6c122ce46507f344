#include "render/shaders.h"

#include <algorithm>
#include <vector>

namespace sp {

std::string versionHeader(GlFlavour flavour) {
  return flavour == GlFlavour::Es30 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                    : "#version 330 core\n";
}

GlFlavour flavourOf(std::string_view version) {
  return version.find("OpenGL ES") != std::string_view::npos ? GlFlavour::Es30 : GlFlavour::Core33;
}

namespace shaders {

const char* const kSceneVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_viewProj;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
out vec3 v_world;
out vec3 v_normal;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = u_normalMatrix * a_normal;
  gl_Position = u_viewProj * world;
}
)";

// A sun and a sky/ground ambient; far things fade into the horizon colour.
const char* const kSceneFragment = R"(
in vec3 v_world;
in vec3 v_normal;
uniform vec4 u_color;
uniform int u_emissive;
uniform int u_pattern;
uniform vec3 u_sunDirection;   // towards the sun
uniform vec3 u_sunColor;
uniform vec3 u_skyAmbient;
uniform vec3 u_groundAmbient;
uniform vec3 u_cameraPosition;
uniform vec3 u_fogColor;
uniform float u_fogDensity;
out vec4 fragColor;
void main() {
  vec3 n = normalize(v_normal);
  vec3 albedo = u_color.rgb;
  if (u_pattern == 1) {
    // Tiles on the two axes across the face, a metre each, with thin grout lines.
    vec3 an = abs(n);
    vec2 uv = an.y > an.x && an.y > an.z ? v_world.xz : (an.x > an.z ? v_world.zy : v_world.xy);
    vec2 cell = floor(uv);
    float checker = mod(cell.x + cell.y, 2.0);
    vec2 f = abs(fract(uv) - 0.5);
    float grout = smoothstep(0.47, 0.5, max(f.x, f.y));
    albedo *= (0.9 + 0.1 * checker) * (1.0 - 0.35 * grout);
  }
  vec3 lit;
  if (u_emissive == 1) {
    lit = albedo;
  } else {
    float sun = max(dot(n, u_sunDirection), 0.0);
    vec3 ambient = mix(u_groundAmbient, u_skyAmbient, n.y * 0.5 + 0.5);
    lit = albedo * (ambient + u_sunColor * sun);
  }
  float d = length(v_world - u_cameraPosition) * u_fogDensity;
  float fog = 1.0 - exp(-d * d);
  fragColor = vec4(mix(lit, u_fogColor, fog), u_color.a);
}
)";

const char* const kSkyVertex = R"(
out vec2 v_ndc;
void main() {
  // One triangle over the whole screen, from the vertex number alone.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverseViewProj;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
out vec4 fragColor;
void main() {
  vec4 a = u_inverseViewProj * vec4(v_ndc, -1.0, 1.0);
  vec4 b = u_inverseViewProj * vec4(v_ndc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 c = dir.y >= 0.0 ? mix(u_horizon, u_zenith, pow(dir.y, 0.6))
                        : mix(u_horizon, u_ground, min(1.0, -dir.y * 6.0));
  fragColor = vec4(c, 1.0);
}
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_position;  // window pixels, y down
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_size;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_color2;
layout(location = 5) in vec4 a_shape;     // kind, corner radius, border, extra
layout(location = 6) in vec2 a_fill;      // method, amount
uniform vec2 u_viewport;
out vec2 v_uv;
out vec2 v_size;
out vec4 v_color;
out vec4 v_color2;
flat out vec4 v_shape;
flat out vec2 v_fill;
void main() {
  v_uv = a_uv;
  v_size = a_size;
  v_color = a_color;
  v_color2 = a_color2;
  v_shape = a_shape;
  v_fill = a_fill;
  gl_Position = vec4(a_position.x / u_viewport.x * 2.0 - 1.0, 1.0 - a_position.y / u_viewport.y * 2.0, 0.0, 1.0);
}
)";

// Every widget shape as a distance in pixels, so edges stay smooth at any scale.
const char* const kUiFragment = R"(
in vec2 v_uv;
in vec2 v_size;
in vec4 v_color;
in vec4 v_color2;
flat in vec4 v_shape;
flat in vec2 v_fill;
uniform sampler2D u_atlas;
out vec4 fragColor;

float roundBox(vec2 p, vec2 halfSize, float r) {
  r = min(r, min(halfSize.x, halfSize.y));
  vec2 q = abs(p) - halfSize + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float segment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h);
}
float cover(float d) { return clamp(0.5 - d, 0.0, 1.0); }

void main() {
  int kind = int(v_shape.x + 0.5);
  if (kind == 1) {  // a glyph
    fragColor = vec4(v_color.rgb, v_color.a * texture(u_atlas, v_uv).r);
    return;
  }
  vec2 c = (v_uv - 0.5) * v_size;  // pixels from the centre, y down
  int fill = int(v_fill.x + 0.5);
  if (fill == 1 && v_uv.x > v_fill.y) discard;
  if (fill == 2) {  // clockwise from the top
    float a = atan(c.x, -c.y);
    if (a < 0.0) a += 6.2831853;
    if (a > v_fill.y * 6.2831853) discard;
  }
  vec4 base = mix(v_color, v_color2, v_uv.y);
  float radius = v_shape.y, border = v_shape.z, extra = v_shape.w;
  float s = min(v_size.x, v_size.y);
  vec3 rgb = base.rgb;
  float alpha = 1.0;
  if (kind == 0) {  // rectangle, maybe rounded, bordered, striped
    float d = roundBox(c, v_size * 0.5, radius);
    alpha = cover(d);
    if (extra > 0.5) rgb *= 1.0 - 0.07 * step(0.5, fract((c.x + c.y) / 14.0));
    if (border > 0.0) rgb = mix(base.rgb * 0.55, rgb, cover(d + border));
  } else if (kind == 2) {  // disc
    float d = length(c) - s * 0.5;
    alpha = cover(d);
    if (border > 0.0) rgb = mix(base.rgb * 0.55, rgb, cover(d + border));
  } else if (kind == 3) {  // coin: a rim, an inner ring and a shine
    float r = s * 0.5;
    float d = length(c) - r;
    alpha = cover(d);
    float ring = abs(length(c) - r * 0.7) - max(1.0, r * 0.05);
    rgb = mix(rgb, base.rgb * 0.7, cover(ring));
    rgb = mix(base.rgb * 0.6, rgb, cover(d + max(1.0, r * 0.08)));
    rgb += 0.25 * cover(length(c - vec2(-0.3, -0.3) * r) - r * 0.15);
  } else if (kind == 4) {  // padlock: a body and a shackle
    vec2 q = c / s;
    float body = roundBox(q - vec2(0.0, 0.16), vec2(0.34, 0.26), 0.06) * s;
    vec2 k = q - vec2(0.0, -0.1);
    float shackle = (abs(length(vec2(k.x, min(k.y, 0.0))) - 0.2) - 0.06) * s;
    shackle = max(shackle, (k.y - 0.2) * s);
    float hole = (length(q - vec2(0.0, 0.13)) - 0.06) * s;
    alpha = max(cover(body), cover(shackle));
    rgb = mix(base.rgb * 0.75, rgb, cover(body));
    rgb = mix(rgb, base.rgb * 0.25, cover(hole));
  } else if (kind == 5) {  // crosshair: four arms round a gap, a dot, a dark outline
    float h = s * 0.5;
    float t = max(1.5, h * 0.08);
    float g = h * 0.3;
    vec2 a = abs(c);
    float arms = min(roundBox(vec2(a.x - (g + h) * 0.5, c.y), vec2((h - g) * 0.5, t * 0.5), 0.0),
                     roundBox(vec2(c.x, a.y - (g + h) * 0.5), vec2(t * 0.5, (h - g) * 0.5), 0.0));
    float d = min(arms, length(c) - t * 0.7);
    float outline = cover(d - 1.5);
    alpha = max(cover(d), outline * 0.6);
    rgb = mix(vec3(0.0), rgb, cover(d));
  } else if (kind == 6) {  // check mark
    vec2 q = c / s;
    float d = min(segment(q, vec2(-0.3, 0.02), vec2(-0.08, 0.25)), segment(q, vec2(-0.08, 0.25), vec2(0.32, -0.28)));
    alpha = cover(d * s - s * 0.07);
  } else if (kind == 7) {  // glow outside a rounded rectangle `extra` pixels in
    float d = roundBox(c, v_size * 0.5 - extra, radius);
    alpha = d > 0.0 ? pow(1.0 - clamp(d / extra, 0.0, 1.0), 2.0) : 0.0;
  } else if (kind == 8) {  // vignette: clear in the middle, deepening towards the edges
    float r = length((v_uv - 0.5) * 2.0);
    alpha = smoothstep(0.55, 1.35, r);
  }
  fragColor = vec4(rgb, base.a * alpha);
}
)";

const char* const kText3DVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

const char* const kText3DFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_atlas;
out vec4 fragColor;
void main() {
  float a = v_color.a * texture(u_atlas, v_uv).r;
  if (a < 0.02) discard;
  fragColor = vec4(v_color.rgb, a);
}
)";

}  // namespace shaders

namespace {

gl::GLuint compile(const gl::Functions& gl, gl::GLenum type, const std::string& source, std::string& error) {
  const gl::GLuint shader = gl.CreateShader(type);
  const char* text = source.c_str();
  gl.ShaderSource(shader, 1, &text, nullptr);
  gl.CompileShader(shader);
  gl::GLint ok = 0;
  gl.GetShaderiv(shader, gl::kCompileStatus, &ok);
  if (!ok) {
    gl::GLint length = 0;
    gl.GetShaderiv(shader, gl::kInfoLogLength, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    gl.GetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string(type == gl::kVertexShader ? "vertex" : "fragment") + " shader: " + log.data();
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

gl::GLuint buildProgram(const gl::Functions& gl, GlFlavour flavour, const char* vertexBody, const char* fragmentBody,
                        std::string& error) {
  const std::string header = versionHeader(flavour);
  const gl::GLuint vs = compile(gl, gl::kVertexShader, header + vertexBody, error);
  if (!vs) return 0;
  const gl::GLuint fs = compile(gl, gl::kFragmentShader, header + fragmentBody, error);
  if (!fs) {
    gl.DeleteShader(vs);
    return 0;
  }
  const gl::GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.LinkProgram(program);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  gl::GLint ok = 0;
  gl.GetProgramiv(program, gl::kLinkStatus, &ok);
  if (!ok) {
    gl::GLint length = 0;
    gl.GetProgramiv(program, gl::kInfoLogLength, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    gl.GetProgramInfoLog(program, length, nullptr, log.data());
    error = std::string("link: ") + log.data();
    gl.DeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace sp
