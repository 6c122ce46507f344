#pragma once
// A path-following agent on the scene's navigation mesh (Scene::navMesh). Give it a
// destination; each frame it walks its object along the path by speed x the frame's
// game time, its feet on the mesh. Stopping keeps the path, so resuming carries on.
// Without a mesh it does nothing and says so once in the log.
#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace sp {

class NavMesh;

class NavAgent : public Component {
 public:
  float speed = 3.5f;             // metres per second of game time
  float angularSpeed = 540.0f;    // degrees per second when turning to face the way
  float stoppingDistance = 0.0f;  // arrives when this close to the destination
  bool updateRotation = true;     // face the direction of travel (yaw only)
  bool isStopped = false;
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
  void update() override;

 private:
  const NavMesh* mesh();

  std::vector<Vec3> corners_;
  std::size_t next_ = 0;
  Vec3 destination_{0};
  Vec3 velocity_{0};
  bool reportedNoMesh_ = false;
};

}  // namespace sp
