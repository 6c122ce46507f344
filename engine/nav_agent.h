#pragma once
// A path-following agent on the scene's navigation mesh (Scene::navMesh). Give it a
// destination; each frame it walks its object along the path by speed x the frame's
// game time, its feet on the mesh. Stopping keeps the path, so resuming carries on.
// Without a mesh it does nothing and says so once in the log.
//
// Agents with a radius keep apart: each frame an agent steps out of the others it
// overlaps by half the overlap (the other takes the other half), and out of its avoid
// point (the player, who does not give way) by all of it, never off the mesh. The
// neighbours come from the scene's NavCrowd, a grid of the agents taken once a frame.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace sp {

class NavMesh;
class Scene;

class NavAgent : public Component {
 public:
  float speed = 3.5f;             // metres per second of game time
  float angularSpeed = 540.0f;    // degrees per second when turning to face the way
  float stoppingDistance = 0.0f;  // arrives when this close to the destination
  bool updateRotation = true;     // face the direction of travel (yaw only)
  bool isStopped = false;
  float radius = 0.0f;  // kept clear of other agents with a radius (up to 1 m); 0 for none
  // A point it keeps out of by avoidRadius plus its own radius; none while 0.
  Vec3 avoidPoint{0};
  float avoidRadius = 0.0f;
  // Runs just before each frame's step, so a component that stops and resumes the
  // agent (a gate) decides in the same frame whichever of the two updates first.
  std::function<void()> beforeStep;

  // Plans a path from where the object stands; false (and no path) when there is no
  // mesh or either end is off it.
  bool setDestination(Vec3 target);
  void stop() { isStopped = true; }
  void resume() { isStopped = false; }
  void resetPath();

  bool hasPath() const { return next_ < corners_.size(); }
  Vec3 destination() const { return destination_; }
  // Along the rest of the path; 0 without one.
  float remainingDistance() const;
  // Corner points still ahead, the last one being the destination on the mesh.
  std::vector<Vec3> remainingCorners() const;
  Vec3 velocity() const { return velocity_; }

 protected:
  void onEnable() override;
  void update() override;

 private:
  friend class NavCrowd;
  const NavMesh* mesh();
  Vec3 separated(Vec3 start, Vec3 walked, float dt);
  static constexpr float kContact = 0.02f;     // this close counts as touching
  static constexpr float kAnchorSlack = 0.2f;  // less than the mesh keeps from walls

  std::vector<Vec3> corners_;
  std::size_t next_ = 0;
  Vec3 destination_{0};
  Vec3 velocity_{0};
  bool reportedNoMesh_ = false;
  std::uint32_t crowdOrder_ = 0;
  Vec3 meshAnchor_{0};  // where the mesh last said a push could go
  bool anchored_ = false;
};

// The agents with a radius in one scene, as they stood when the frame's first agent
// asked: sorted by grid cell, so a neighbour query reads only the nine cells around.
// Agents join it as they come into play; those gone or out of play are left out.
class NavCrowd {
 public:
  static constexpr float kCell = 2.0f;       // metres: two of the widest agents side by side
  static constexpr float kMaxRadius = 1.0f;  // wider agents keep apart as if this wide
  struct Member {
    std::uint64_t cell;
    Vec3 position;
    float radius;
    std::uint32_t order;
  };

  void join(NavAgent& agent);
  void refresh(std::uint64_t frame);
  // Members whose centres lie within `reach` of p on the ground plane, p's own among them.
  template <class F>
  void near(Vec3 p, float reach, F&& visit) const {
    // The three cells of a column follow each other in the order: one search each.
    const auto cx = cellOf(p.x), cz = cellOf(p.z);
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
      const std::uint64_t last = keyOf(cx + dx, cz + 1);
      for (auto it = lowerBound(keyOf(cx + dx, cz - 1)); it != members_.end() && it->cell <= last; ++it) {
        const float x = it->position.x - p.x, z = it->position.z - p.z;
        if (x * x + z * z <= reach * reach) visit(*it);
      }
    }
  }
  std::size_t size() const { return members_.size(); }

 private:
  static std::int32_t cellOf(float v);
  // Cells in the order of x, then z; biased so that the order runs on through 0.
  static std::uint64_t keyOf(std::int32_t x, std::int32_t z) {
    const auto bias = [](std::int32_t v) {
      return static_cast<std::uint64_t>(static_cast<std::int64_t>(v) + (1LL << 31));
    };
    return (bias(x) << 32) | bias(z);
  }
  std::vector<Member>::const_iterator lowerBound(std::uint64_t key) const;

  std::uint64_t frame_ = ~std::uint64_t{0};
  std::vector<Ref<NavAgent>> agents_;
  std::vector<Member> members_;
};

}  // namespace sp
