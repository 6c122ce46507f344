#pragma once
// The scene's shared particle systems, one for each kind of effect that shots and
// blasts throw into the world: muzzle flashes, tracers, sparks, fire and smoke. Made on
// first use in a scene (an object "Effects") and found again through the engine's
// singletons, so an enemy's shot costs no search and no component of its own.
#include <array>
#include <cstddef>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/particles.h"

namespace sp {
class Scene;
}

namespace sp::kit {

class Effects : public Component {
 public:
  enum class Kind { Flash, Tracer, Spark, Fire, Smoke };
  static constexpr std::size_t kKinds = 5;
  static constexpr float kTracerSpeed = 320.0f;  // metres per second
  // The kinds' names, as the runner's dump counts them.
  static const char* kindName(Kind kind);

  // The scene's, made now if it has none.
  static Effects& of(Scene& scene);

  ParticleSystem* system(Kind kind) const;

  // A burst of flame at a gun's muzzle, along `forward`.
  void muzzleFlash(Vec3 at, Vec3 forward, float size);
  // A streak flying from `from` to `to` at kTracerSpeed, gone when it arrives.
  void tracer(Vec3 from, Vec3 to);
  // A puff of smoke and a spark from a burning fuse.
  void fuseWisp(Vec3 at);
  // A fireball with a flash, sparks flying out and smoke that lingers.
  void explosion(Vec3 at, float radius);

 private:
  std::array<Ref<ParticleSystem>, kKinds> systems_;
};

// The flame a weapon shows at its muzzle, in a system of the gun's own space (it moves
// with the gun): a few bright tongues along -z and a glow round them.
void emitMuzzleFlash(ParticleSystem& system, Vec3 at, Vec3 forward, float size);
// Sets a system up for muzzle flashes.
void setUpFlash(ParticleSystem& system, std::size_t capacity);

}  // namespace sp::kit
