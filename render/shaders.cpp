/*
 * Holds the GLSL sources for the scene, the sun's shadow map, the sky, offscreen pictures, the
 * interface, 3D text and particles, and turns pairs of them into linked GL programs. The sources
 * are bodies without a version line: flavourOf reads the context's version string, versionHeader
 * gives the matching first lines, and buildProgram puts these before both stages, compiles and
 * links them. Attribute locations are fixed in the vertex bodies, so they are a contract with
 * whatever fills the vertex buffers. The scene and shadow vertex bodies agree on locations 0 and 5
 * to 8, so one vertex layout can feed both. Outputs of a vertex body and inputs of its fragment
 * body are matched by name when linking, so rename them in pairs.
 */
#include "render/shaders.h"

#include <algorithm>
#include <vector>

namespace sp {

// The text has to be the very start of a shader's source, because GLSL allows nothing but comments
// and white space before #version. Variant switches such as TEXTURED or SHADOW_TAPS therefore
// belong at the front of the body handed to buildProgram, after this header. Each string ends in a
// newline so that a #define at the start of a body gets a line of its own.
std::string versionHeader(GlFlavour flavour) {
  // GLSL ES gives fragment shaders no default precision for float, nor either stage one for
  // sampler2DArray and sampler2DShadow, so without these lines the bodies would not compile there.
  // Desktop GLSL 3.30 needs none of them. The same header goes to both stages, which also keeps
  // the default precision of a uniform alike in the two.
  return flavour == GlFlavour::Es30 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                      "precision mediump sampler2DArray;\nprecision highp sampler2DShadow;\n"
                                    : "#version 330 core\n";
}

// Expects the GL_VERSION string of the context. An ES context has "OpenGL ES" in it, while a
// desktop one starts with its number. The answer tells the family only, not the number: anything
// without that text, an empty string included, counts as Core33.
GlFlavour flavourOf(std::string_view version) {
  // For example "OpenGL ES 3.2" gives Es30 and "4.6.0" gives Core33.
  return version.find("OpenGL ES") != std::string_view::npos ? GlFlavour::Es30 : GlFlavour::Core33;
}

namespace shaders {

// Every object is an instance: its placement and colour come per instance, so shapes of
// one material draw together. What is linear across a face (the texture's place, the
// distances to the face's edges, the height up the side) is worked out here, per vertex.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec3 a_axisU;
layout(location = 4) in vec3 a_axisV;
layout(location = 5) in vec4 a_model0;
layout(location = 6) in vec4 a_model1;
layout(location = 7) in vec4 a_model2;
layout(location = 8) in vec4 a_model3;
layout(location = 9) in vec4 a_color;
uniform mat4 u_viewProj;
uniform mat4 u_shadowViewProj;
uniform float u_shadowNormalOffset;
uniform int u_box;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_faceUv;       // 0 to 1 across the face
flat out vec4 v_face;    // the metres the face spans; whether it is a box's side; whether a box's
flat out vec4 v_color;
out vec4 v_shadow;
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec3 scale = vec3(length(a_model0.xyz), length(a_model1.xyz), length(a_model2.xyz));
  vec4 world = model * vec4(a_position, 1.0);
  v_world = world.xyz;
  // The inverse transpose of rotation times scale, without shear.
  v_normal = normalize(mat3(model) * (a_normal / max(scale * scale, vec3(1e-8))));
  v_faceUv = a_uv;
  v_face = vec4(dot(a_axisU, scale), dot(a_axisV, scale), u_box == 1 && abs(a_normal.y) < 0.5 ? 1.0 : 0.0,
                float(u_box));
  v_color = a_color;
  v_shadow = u_shadowViewProj * vec4(world.xyz + v_normal * u_shadowNormalOffset, 1.0);
  gl_Position = u_viewProj * world;
}
)";

// Sun (through the shadow map), sky and ground light, the material's texture, worn box
// edges and less sky low down; far things fade into the sky's horizon, brighter towards
// the sun. Built in variants (TEXTURED, PATTERN, EMISSIVE, SHADOW_TAPS 0, 1 or 2 defined
// in front): a software rasteriser runs both sides of every branch, so what a draw does
// not need is left out of its program rather than skipped.
const char* const kSceneFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_faceUv;
flat in vec4 v_face;
flat in vec4 v_color;
in vec4 v_shadow;
uniform int u_mapping;   // 0 metres, 1 the whole texture across each face (times u_tile round)
uniform float u_tile;
uniform float u_layer;   // the material's texture
uniform vec2 u_shadowTexel;
uniform mediump sampler2DArray u_materials;
uniform highp sampler2DShadow u_shadowMap;
uniform vec3 u_sunDirection;   // towards the sun
uniform vec3 u_sunColor;
uniform vec3 u_skyAmbient;
uniform vec3 u_groundAmbient;
uniform vec3 u_cameraPosition;
uniform vec3 u_fogColor;
uniform vec3 u_sunGlow;
uniform float u_fogDensity;
out vec4 fragColor;

float sunShadow() {
  vec3 p = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
#if SHADOW_TAPS == 1
  float lit = texture(u_shadowMap, p);
#else
  vec2 o = u_shadowTexel * 0.75;
  float lit = 0.25 * (texture(u_shadowMap, vec3(p.xy + vec2(-o.x, -o.y), p.z)) +
                      texture(u_shadowMap, vec3(p.xy + vec2(o.x, -o.y), p.z)) +
                      texture(u_shadowMap, vec3(p.xy + vec2(-o.x, o.y), p.z)) +
                      texture(u_shadowMap, vec3(p.xy + vec2(o.x, o.y), p.z)));
#endif
  // Lit beyond the map; fading out towards its rim so its edge never shows.
  vec2 rim = min(p.xy, 1.0 - p.xy);
  float inside = clamp(min(rim.x, rim.y) * 12.0, 0.0, 1.0) * step(p.z, 1.0);
  return mix(1.0, lit, inside);
}

void main() {
  vec3 albedo = v_color.rgb;
  vec2 along = v_faceUv * v_face.xy;  // metres from the face's corner
#ifdef TEXTURED
  vec2 uv = u_mapping == 0 ? along / u_tile : v_faceUv * vec2(u_tile, 1.0);
  albedo *= texture(u_materials, vec3(uv, u_layer)).rgb * 1.25;
#endif
#ifdef PATTERN
  {
    // Tiles on the two axes across the face, a metre each, with thin grout lines.
    vec3 wn = abs(v_normal);
    vec2 uv = wn.y > wn.x && wn.y > wn.z ? v_world.xz : (wn.x > wn.z ? v_world.zy : v_world.xy);
    vec2 cell = floor(uv);
    float checker = mod(cell.x + cell.y, 2.0);
    vec2 f = abs(fract(uv) - 0.5);
    float grout = smoothstep(0.47, 0.5, max(f.x, f.y));
    albedo *= (0.9 + 0.1 * checker) * (1.0 - 0.35 * grout);
  }
#endif
  // A worn rim a few centimetres wide along each edge of a box's face (v_face.w: a box).
  vec2 edges = min(along, v_face.xy - along);
  albedo *= 1.0 - v_face.w * 0.2 * (1.0 - clamp(min(edges.x, edges.y) * 20.0, 0.0, 1.0));
#ifdef EMISSIVE
  vec3 lit = albedo;
#else
  vec3 n = normalize(v_normal);
  float sun = max(dot(n, u_sunDirection), 0.0);
#if SHADOW_TAPS > 0
  sun *= sunShadow();
#endif
  vec3 ambient = mix(u_groundAmbient, u_skyAmbient, n.y * 0.5 + 0.5);
  // Less sky reaches low down the sides of a box, least at its foot (v_face.z: a side).
  float low = (0.7 + 0.3 * clamp(along.y * 1.25, 0.0, 1.0)) * (0.9 + 0.1 * clamp(along.y * 0.25, 0.0, 1.0));
  ambient *= mix(1.0, low, v_face.z);
  vec3 toEye = v_world - u_cameraPosition;
  float distance = length(toEye);
  // A faint sheen where the sun's reflection nears the eye: faces read as lit surfaces, not paint.
  vec3 halfway = normalize(u_sunDirection - toEye / max(distance, 1e-4));
  float sheen = max(dot(n, halfway), 0.0);
  sheen *= sheen;
  sheen *= sheen;
  sheen *= sheen;
  vec3 lit = albedo * (ambient + u_sunColor * sun) + u_sunColor * (0.12 * sheen * sun);
#endif
#ifdef EMISSIVE
  vec3 toEye = v_world - u_cameraPosition;
  float distance = length(toEye);
  // Lights (a bomb's beacon, a lamp) shine through the haze from twice as far.
  float d = distance * u_fogDensity * 0.5;
#else
  float d = distance * u_fogDensity;
#endif
  float fog = 1.0 - exp(-d * d);
  float s = max(dot(toEye, u_sunDirection) / max(distance, 1e-4), 0.0);
  s *= s;
  s *= s;
  vec3 haze = u_fogColor + u_sunGlow * (s * s);
  fragColor = vec4(mix(lit, haze, fog), v_color.a);
}
)";

// Depth only, from the sun.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 5) in vec4 a_model0;
layout(location = 6) in vec4 a_model1;
layout(location = 7) in vec4 a_model2;
layout(location = 8) in vec4 a_model3;
uniform mat4 u_viewProj;
void main() {
  gl_Position = u_viewProj * (mat4(a_model0, a_model1, a_model2, a_model3) * vec4(a_position, 1.0));
}
)";

// The depth that lands in the shadow map is the rasteriser's own, from the gl_Position of
// kShadowVertex; nothing here changes it. The white output matters only when a colour buffer is
// attached. With no discard, the whole of each triangle casts a shadow, whatever the alpha of the
// object's colour.
const char* const kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Draw it with three vertices and no attributes; a core context still wants a vertex array object
// bound. Vertex numbers 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3), a triangle
// whose clipped part is exactly the screen. With z and w both 1 the depth is the farthest there
// is, equal to a buffer cleared to 1, so the depth test has to accept equal values or no sky
// appears. The ray at the middle of the screen is the plain forward column of u_rayBasis;
// elsewhere it is longer, which is why kSkyFragment normalises it.
const char* const kSkyVertex = R"(
uniform mat3 u_rayBasis;   // the camera's right, up and forward, times the half field of view
out vec3 v_ray;
void main() {
  // One triangle over the whole screen at the far plane, from the vertex number alone:
  // drawn after the world, only where nothing else is. The ray is linear across it.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_ray = u_rayBasis * vec3(p, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// A gradient from the horizon up, the sun's disc and glow, clouds from a tiling noise
// drifting on a plane overhead, thinning out towards the horizon so the fog meets it.
const char* const kSkyFragment = R"(
in vec3 v_ray;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sunDirection;
uniform vec3 u_sunColor;
uniform vec3 u_sunGlow;
uniform vec2 u_cloudDrift;
uniform float u_cloudCover;
uniform sampler2D u_clouds;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(v_ray);
  float towardsSun = max(dot(dir, u_sunDirection), 0.0);
  vec3 c;
  if (dir.y >= 0.0) {
    c = mix(u_horizon, u_zenith, sqrt(dir.y));
    vec2 p = dir.xz / (dir.y + 0.12) * 0.08 + u_cloudDrift;
    float n = texture(u_clouds, p).r * 0.65 + texture(u_clouds, p * 2.7 + 0.31).r * 0.35;
    float cloud = clamp((n - 1.0 + u_cloudCover) * 3.5, 0.0, 1.0) * clamp(dir.y * 16.0, 0.0, 1.0);
    vec3 cloudColor = mix(vec3(0.78, 0.8, 0.84), vec3(1.0), clamp(n * 2.5 - 1.1, 0.0, 1.0)) + u_sunGlow * towardsSun;
    c = mix(c, cloudColor, cloud * 0.85);
    float disc = clamp((towardsSun - 0.9992) * 2500.0, 0.0, 1.0) * (1.0 - cloud * 0.8);
    c += u_sunColor * disc * 1.5;
  } else {
    c = mix(u_horizon, u_ground, min(1.0, -dir.y * 6.0));
  }
  float s = towardsSun * towardsSun;
  s *= s;
  c += u_sunGlow * (s * s);
  fragColor = vec4(c, 1.0);
}
)";

// A picture drawn offscreen (the 3D view, a model in the interface) laid over the viewport:
// `u_extent` is the part of the texture it fills. Two triangles rather than one
// over-sized one: a software rasteriser copies an axis-aligned rectangle on a fast path.
const char* const kPictureVertex = R"(
uniform vec2 u_extent;
out vec2 v_uv;
const vec2 kCorners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, 1.0), vec2(1.0, 0.0),
                                 vec2(1.0, 1.0));
void main() {
  vec2 p = kCorners[gl_VertexID];
  v_uv = p * u_extent;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Nothing but the texture, so that the fast path above takes it.
const char* const kPictureFragment = R"(
in vec2 v_uv;
uniform sampler2D u_picture;
out vec4 fragColor;
void main() { fragColor = texture(u_picture, v_uv); }
)";

// Turns window pixels into clip space with y flipped: in an 800 x 600 viewport (0, 0) becomes (-1,
// 1), (200, 150) becomes (-0.5, 0.5) and (800, 600) becomes (1, -1). All corners of a quad must
// carry the same size, shape and fill, as these are interpolated; kUiFragment adds 0.5 before
// cutting the kind to an integer, so a 3 that arrives as 2.9999 stays 3. For glyphs a_uv is a
// place in the atlas. For other kinds it must run from 0 to 1 across the quad, since distances,
// the two-colour gradient and the fill are measured with it.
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
// The same over a quad, yet not flat: a software rasteriser takes a quad as a rectangle,
// on its fast path, only when nothing in it is flat.
out vec4 v_shape;
out vec2 v_fill;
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

// Every widget shape as a distance in pixels, so edges stay smooth at any scale. Built
// twice: whole, and SIMPLE (rectangles and glyphs, no fill) for the runs of quads that
// need no more, since a software rasteriser pays for every shape's branch on every pixel.
const char* const kUiFragment = R"(
in vec2 v_uv;
in vec2 v_size;
in vec4 v_color;
in vec4 v_color2;
in vec4 v_shape;
in vec2 v_fill;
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
#ifndef SIMPLE
  int fill = int(v_fill.x + 0.5);
  if (fill == 1 && v_uv.x > v_fill.y) discard;
  if (fill == 2) {  // clockwise from the top
    float a = atan(c.x, -c.y);
    if (a < 0.0) a += 6.2831853;
    if (a > v_fill.y * 6.2831853) discard;
  }
#endif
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
  }
#ifndef SIMPLE
  else if (kind == 2) {  // disc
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
  } else if (kind == 8) {  // vignette (filled or shaded; a plain one is drawn as a picture)
    float r = length((v_uv - 0.5) * 2.0);
    alpha = smoothstep(0.55, 1.35, r);
  }
#endif
  fragColor = vec4(rgb, base.a * alpha);
}
)";

// The interface's flat quads: nothing but the colour, so that a software rasteriser
// blends them on its fast path.
const char* const kUiFlatFragment = R"(
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = v_color; }
)";

// There is no model matrix: the positions must already be in world space, with each text's
// placement, size and turning worked into them. Texts placed differently can then share one draw
// call, at the price of new vertices when one of them moves.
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

// The atlas holds coverage in its red channel, which scales the text's own alpha. A discarded
// fragment writes neither colour nor depth, so the empty parts of a glyph's quad cannot hide what
// is behind them. With a text alpha of 0.5, a coverage of 0.03 gives 0.015 and is dropped, while
// 0.5 gives 0.25 and stays. The colour is not premultiplied, unlike that of kParticleFragment, so
// the two need different blend functions.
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

// The fog is worked out at each corner: a particle is small beside the fog's reach.
const char* const kParticleVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_seed;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
out float v_seed;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_seed = a_seed;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Colours come premultiplied: additive adds them, alpha covers with them. Light is a
// soft disc with a white-hot core; smoke a lumpy disc whose edge turns with its seed.
const char* const kParticleFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in float v_seed;
uniform int u_additive;
out vec4 fragColor;
void main() {
  float r = length(v_uv);
  if (r >= 1.0) discard;
  if (u_additive == 1) {
    float glow = (1.0 - r) * (1.0 - r);
    float core = exp(-r * r * 9.0);
    vec3 rgb = mix(v_color.rgb, vec3(1.0), core * 0.35);
    fragColor = vec4(rgb * (glow + core * 0.4) * v_color.a, 0.0);
  } else {
    float a = atan(v_uv.y, v_uv.x);
    float edge = 0.84 + 0.08 * sin(a * 3.0 + v_seed * 37.0) + 0.05 * sin(a * 5.0 - v_seed * 23.0);
    float cover = 1.0 - smoothstep(edge * 0.15, edge, r);
    float shade = 0.85 + 0.15 * v_uv.y;
    float alpha = cover * v_color.a;
    fragColor = vec4(v_color.rgb * shade * alpha, alpha);
  }
}
)";

}  // namespace shaders

namespace {

// Compiles one stage from its complete source, header included. On success the caller owns the
// shader and `error` is left as it was; on failure the shader is already deleted, `error` holds
// the stage and the driver's log, and the result is 0, which GL does not use as a shader's name.
gl::GLuint compile(const gl::Functions& gl, gl::GLenum type, const std::string& source, std::string& error) {
  const gl::GLuint shader = gl.CreateShader(type);
  const char* text = source.c_str();
  // A null length array tells GL to read up to the terminating zero, which c_str() provides. GL
  // copies the source during this call, so the string need not outlive it.
  gl.ShaderSource(shader, 1, &text, nullptr);
  gl.CompileShader(shader);
  // Starting from 0 makes a query that fails without writing anything, as for a shader that could
  // not be created, count as a failed compile.
  gl::GLint ok = 0;
  gl.GetShaderiv(shader, gl::kCompileStatus, &ok);
  if (!ok) {
    gl::GLint length = 0;
    gl.GetShaderiv(shader, gl::kInfoLogLength, &length);
    // The length GL reports includes the terminating zero, and is 0 when there is no log. At least
    // one zeroed char is kept, so the log reads as an empty string in that case.
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    gl.GetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string(type == gl::kVertexShader ? "vertex" : "fragment") + " shader: " + log.data();
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// Needs the context current, and a flavour that fits it. The stages are built in turn and the
// first failure ends the work, so `error` describes one problem: it begins with "vertex shader:",
// "fragment shader:" or "link:". Whatever was created up to then is deleted before 0 is returned.
// On success the caller owns the program and has to delete it while the context still exists.
gl::GLuint buildProgram(const gl::Functions& gl, GlFlavour flavour, const char* vertexBody, const char* fragmentBody,
                        std::string& error) {
  const std::string header = versionHeader(flavour);
  const gl::GLuint vs = compile(gl, gl::kVertexShader, header + vertexBody, error);
  if (!vs) return 0;
  const gl::GLuint fs = compile(gl, gl::kFragmentShader, header + fragmentBody, error);
  // The vertex shader is not attached to a program yet, so nothing else would free it on this
  // path.
  if (!fs) {
    gl.DeleteShader(vs);
    return 0;
  }
  const gl::GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.LinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it once the program it is attached to
  // goes. Doing this before the link status is read covers both outcomes, so later only the
  // program itself is left to look after.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  gl::GLint ok = 0;
  gl.GetProgramiv(program, gl::kLinkStatus, &ok);
  // Stages that compile can still fail here, for instance when a fragment input has no vertex
  // output of the same name and type. An output that the fragment stage does not read is no error,
  // which lets kUiFlatFragment, with v_color alone, go with kUiVertex.
  if (!ok) {
    gl::GLint length = 0;
    gl.GetProgramiv(program, gl::kInfoLogLength, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    gl.GetProgramInfoLog(program, length, nullptr, log.data());
    error = std::string("link: ") + log.data();
    // This also releases the two shaders marked for deletion above.
    gl.DeleteProgram(program);
    return 0;
  }
  // The program is not made current, and its uniforms are still zero. Samplers therefore all point
  // at texture unit 0; in the scene program u_materials and u_shadowMap differ in type and must be
  // given separate units before drawing, as GL refuses a draw where two sampler types share one.
  return program;
}

}  // namespace sp
