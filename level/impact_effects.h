#pragma once
// What the player's shots strike, drawn where they struck: sparks and a mark that
// lingers on a wall, a puff on an enemy. The weapons record their impacts; this reads
// the new ones each frame. Every effect is an object of a fixed pool made at start,
// with an emissive Visual; an impact beyond the pool takes over the oldest effect.
#include <cstddef>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace sp {

class Visual;

namespace kit {
class Player;
class WeaponBehaviour;
struct Impact;
}  // namespace kit

class ImpactEffects : public Component {
 public:
  static constexpr std::size_t kSparksPerImpact = 4;
  static constexpr std::size_t kSparks = 32;
  static constexpr std::size_t kMarks = 24;
  static constexpr std::size_t kPuffs = 6;
  static constexpr double kSparkSeconds = 0.25;
  static constexpr double kMarkSeconds = 12.0;  // the last two fading out
  static constexpr double kPuffSeconds = 0.3;

  // Effects now showing, for tests and the runner.
  int liveSparks() const { return sparks_.live; }
  int liveMarks() const { return marks_.live; }
  int livePuffs() const { return puffs_.live; }

 protected:
  void start() override;
  void update() override;

 private:
  struct Effect {
    Ref<Object> object;
    Ref<Visual> visual;
    Ref<Visual> inner;  // a mark's hole
    Vec3 velocity{0};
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
  void spawn(const kit::Impact& impact, unsigned salt);
  Effect& take(Pool& pool);
  static void retire(Pool& pool, Effect& e);
  static void setAlpha(Effect& e, float alpha);

  Pool sparks_, marks_, puffs_;
  std::vector<Watched> weapons_;
  Ref<kit::Player> player_;
  double nextLookForPlayer_ = 0;
  unsigned spawned_ = 0;
};

}  // namespace sp
