/*
 * Walks an object along a list of corners, a fixed distance budget per frame. setDestination
 * fetches the corners from the mesh and update uses them up by advancing next_, so a path exists
 * while next_ is below the corner count. A plan that fails drops the earlier path too.
 */
#include "engine/nav_agent.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/navigation/navmesh.h"

namespace sp {

namespace {
// Yaw (degrees) that turns the forward axis (-Z) onto `dir`.
float yawOf(Vec3 dir) {
  return glm::degrees(std::atan2(-dir.x, -dir.z));
}

// Maps an angle into [-180, 180) so a turn takes the short way: 350 gives fmod(530, 360) = 170,
// then -10.
float wrapDegrees(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}
}  // namespace

const NavMesh* NavAgent::mesh() {
  if (const NavMesh* m = scene().navMesh.get()) return m;
  // An agent kept across scene loads walks on the mesh of the scene now loaded.
  if (const NavMesh* m = engine().activeScene().navMesh.get()) return m;
  if (!reportedNoMesh_) {
    reportedNoMesh_ = true;
    log().warning("NavAgent on '" + object().path() + "' has no navigation mesh to walk on; it stays where it is");
  }
  return nullptr;
}

bool NavAgent::setDestination(Vec3 target) {
  const NavMesh* m = mesh();
  if (!m) {
    resetPath();
    return false;
  }
  std::vector<glm::vec3> path = m->findPath(transform().position(), target);
  if (path.empty()) {
    resetPath();
    return false;
  }
  destination_ = path.back();
  corners_ = std::move(path);
  next_ = 1;  // the first corner is where the agent already stands, snapped to the mesh
  return true;
}

void NavAgent::resetPath() {
  corners_.clear();
  next_ = 0;
  velocity_ = Vec3{0};
}

float NavAgent::remainingDistance() const {
  if (!hasPath()) return 0.0f;
  float total = glm::distance(transform().position(), corners_[next_]);
  for (std::size_t i = next_ + 1; i < corners_.size(); ++i) total += glm::distance(corners_[i - 1], corners_[i]);
  return total;
}

std::vector<Vec3> NavAgent::remainingCorners() const {
  if (!hasPath()) return {};
  return {corners_.begin() + static_cast<std::ptrdiff_t>(next_), corners_.end()};
}

void NavAgent::update() {
  velocity_ = Vec3{0};
  if (beforeStep) {
    const std::function<void()> hook = beforeStep;  // it may replace itself
    hook();
  }
  if (isStopped || !hasPath()) return;
  const auto dt = static_cast<float>(time().deltaTime());
  // The negated test also catches NaN, and it guards the division by dt below.
  if (!(dt > 0)) return;
  const float remaining = remainingDistance();
  if (remaining <= stoppingDistance) {
    resetPath();
    return;
  }
  // Ends the walk at stoppingDistance: at speed 3.5, dt 0.1, remaining 0.5 and stoppingDistance
  // 0.2 the step is min(0.35, 0.3) = 0.3.
  float step = std::min(speed * dt, remaining - stoppingDistance);
  const Vec3 start = transform().position();
  Vec3 pos = start;
  while (step > 0 && hasPath()) {
    const Vec3 corner = corners_[next_];
    const float len = glm::distance(pos, corner);
    // One frame may pass several corners. A corner at zero distance also lands here, so the
    // division by len below has a positive divisor.
    if (len <= step) {
      pos = corner;
      step -= len;
      ++next_;
    } else {
      pos += (corner - pos) * (step / len);
      step = 0;
    }
  }
  transform().setPosition(pos);
  if (!hasPath() || remainingDistance() <= stoppingDistance + 1e-4f) resetPath();
  // Must follow resetPath, which zeroes velocity_; the arrival frame then still reports its
  // movement.
  velocity_ = (pos - start) / dt;

  const Vec3 flat{pos.x - start.x, 0, pos.z - start.z};
  if (updateRotation && glm::dot(flat, flat) > 1e-10f) {
    const float current = yawOf(transform().forward());
    const float turn = wrapDegrees(yawOf(flat) - current);
    const float limit = angularSpeed * dt;
    transform().setRotation(yawPitch(current + std::clamp(turn, -limit, limit)));
  }
}

}  // namespace sp
