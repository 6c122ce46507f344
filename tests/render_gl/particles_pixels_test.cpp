// The particles on the screen, read back from small scenes: light adds to what is
// behind it, smoke covers it, both stay behind what stands in front, and streaks lie
// along their way. The window is 640 x 360; the camera at z = 3 looks down -z.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/camera.h"
#include "engine/particles.h"
#include "engine/visual.h"
#include "tests/render_gl/gl_context.h"

namespace sp {
namespace {

using testing::GlTest;
using testing::pixel;
using testing::Rgb;

void camera(Engine& e) {
  Object& o = e.activeScene().createObject("Camera");
  o.transform().localPosition = {0, 0, 3};
  o.add<Camera>();
}

void wall(Engine& e, float z) {
  auto& v = e.activeScene().createObject("Wall").add<Visual>();
  v.transform().localPosition = {0, 0, z};
  v.size = {4, 4, 0.1f};
  v.color = Color{1, 0, 0, 1};
  v.emissive = true;
}

ParticleSystem& system(Engine& e, ParticleBlend blend, ParticleFacing facing = ParticleFacing::Camera) {
  auto& s = e.activeScene().createObject("Fx").add<ParticleSystem>();
  s.setCapacity(4);
  s.blend = blend;
  s.facing = facing;
  return s;
}

void particle(ParticleSystem& s, Vec3 at, Color c, float size = 0.8f, Vec3 velocity = Vec3{0}) {
  Particle p;
  p.position = at;
  p.velocity = velocity;
  p.travelled = 100;
  p.lifetime = 1;
  p.sizeStart = p.sizeEnd = size;
  p.colorStart = p.colorEnd = c;
  ASSERT_TRUE(s.emit(p));
}

int brightness(Rgb p) {
  return p.r + p.g + p.b;
}

class ParticlePixels : public GlTest {};

TEST_F(ParticlePixels, LightAddsSmokeCoversAndBothHideBehindWalls) {
  struct Case {
    const char* what;
    ParticleBlend blend;
    Color color;
    float wallZ;  // 0: no wall
    float particleZ;
    int centre;  // -1 darker than what is behind, 0 the same, 1 brighter
  };
  const Case cases[] = {
      {"fire over the sky", ParticleBlend::Additive, Color{1, 0.6f, 0.2f, 1}, 0, 0, 1},
      {"smoke over the sky", ParticleBlend::Alpha, Color{0.2f, 0.2f, 0.2f, 0.9f}, 0, 0, -1},
      {"fire in front of a wall", ParticleBlend::Additive, Color{0.2f, 1, 0.2f, 1}, -1, 0, 1},
      {"fire behind a wall", ParticleBlend::Additive, Color{0.2f, 1, 0.2f, 1}, 0, -1, 0},
      {"smoke behind a wall", ParticleBlend::Alpha, Color{0.2f, 0.2f, 0.2f, 0.9f}, 0, -1, 0},
      {"gone transparent", ParticleBlend::Alpha, Color{0.2f, 0.2f, 0.2f, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    camera(engine);
    if (c.wallZ != 0 || c.particleZ != 0) wall(engine, c.particleZ < 0 ? 0.0f : c.wallZ);
    const RgbImage before = draw(engine);  // what is behind
    particle(system(engine, c.blend), {0, 0, c.particleZ}, c.color);
    const RgbImage shot = draw(engine);
    const Rgb centre = pixel(shot, 320, 180);
    const int change = brightness(centre) - brightness(pixel(before, 320, 180));
    if (c.centre > 0) {
      EXPECT_GT(change, 40) << centre;
    } else if (c.centre < 0) {
      EXPECT_LT(change, -120) << centre;
    } else {
      EXPECT_LE(std::abs(change), 6) << centre;
    }
    EXPECT_LE(std::abs(brightness(pixel(shot, 320, 100)) - brightness(pixel(before, 320, 100))), 6)
        << "outside the particle";
  }
}

TEST_F(ParticlePixels, AStreakLiesAlongItsWay) {
  Engine engine;
  camera(engine);
  ParticleSystem& s = system(engine, ParticleBlend::Additive, ParticleFacing::Velocity);
  s.stretch = 0.1f;
  s.maxLength = 2;
  const RgbImage before = draw(engine);
  particle(s, {1, 0, 0}, Color{1, 1, 1, 1}, 0.1f, Vec3{20, 0, 0});  // 2 m long, to x = 1
  const RgbImage shot = draw(engine);
  auto lit = [&](int x, int y) { return brightness(pixel(shot, x, y)) - brightness(pixel(before, x, y)); };
  // Lit along its length on the horizontal through the middle, not above or below it.
  EXPECT_GT(lit(320, 180), 40);
  EXPECT_GT(lit(320 + 60, 180), 40);
  EXPECT_LE(std::abs(lit(320, 180 - 40)), 6);
  EXPECT_LE(std::abs(lit(320 - 220, 180)), 6) << "nothing behind where it started";
}

}  // namespace
}  // namespace sp
