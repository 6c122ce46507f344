#pragma once
// What the player's shots strike, drawn where they struck: sparks, a little dust and a
// mark that lingers on a wall, a puff of blood on an enemy. The weapons record their
// impacts; this reads the new ones each frame. Sparks, dust and blood are particles of
// its own systems (engine/particles.h); the marks a fixed pool of objects made at start
// with emissive Visuals, an impact beyond the pool taking over the oldest mark.
#include <cstddef>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace sp {

class Visual;
class ParticleSystem;

namespace kit {
class Player;
class WeaponBehaviour;
struct Impact;
}  // namespace kit

class ImpactEffects : public Component {
 public:
  static constexpr std::size_t kSparksPerImpact = 6;
  static constexpr std::size_t kPuffsPerImpact = 5;
  static constexpr std::size_t kDustPerImpact = 3;
  static constexpr std::size_t kSparks = 120;
  static constexpr std::size_t kMarks = 24;
  static constexpr std::size_t kPuffs = 40;
  static constexpr double kSparkSeconds = 0.25;
  static constexpr double kMarkSeconds = 12.0;  // the last two fading out
  static constexpr double kPuffSeconds = 0.3;
  static constexpr double kDustSeconds = 0.7;

  // Particles and marks now showing, for tests and the runner.
  int liveSparks() const;
  int liveMarks() const { return marks_.live; }
  int livePuffs() const;

 protected:
  void start() override;
  void update() override;

 private:
  struct Effect {
    Ref<Object> object;
    Ref<Visual> visual;
    Ref<Visual> inner;  // a mark's hole
    double bornAt = 0;
    bool live = false;
  };
  struct Pool {
    std::vector<Effect> effects;
    std::size_t next = 0;
    int live = 0;  // most frames none are: the walk is skipped
  };
  struct Watched {
    Ref<kit::WeaponBehaviour> weapon;
    double seen = -1;  // the time of the newest impact taken
  };
  void findWeapons();
  void spawn(const kit::Impact& impact);
  Effect& take(Pool& pool);
  static void retire(Pool& pool, Effect& e);
  static void setAlpha(Effect& e, float alpha);

  Pool marks_;
  Ref<ParticleSystem> sparks_, dust_, puffs_;
  std::vector<Watched> weapons_;
  Ref<kit::Player> player_;
  double nextLookForPlayer_ = 0;
};

}  // namespace sp
