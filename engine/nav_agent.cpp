#include "engine/nav_agent.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/navigation/navmesh.h"
#include "engine/scene.h"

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

void NavAgent::onEnable() {
  Scene& home = scene();
  if (!home.navCrowd) home.navCrowd = std::make_shared<NavCrowd>();
  home.navCrowd->join(*this);
}

void NavAgent::update() {
  velocity_ = Vec3{0};
  if (beforeStep) {
    const std::function<void()> hook = beforeStep;  // it may replace itself
    hook();
  }
  const auto dt = static_cast<float>(time().deltaTime());
  if (!(dt > 0)) return;
  const Vec3 start = transform().position();
  Vec3 pos = start;
  const bool walking = !isStopped && hasPath();
  if (walking) {
    const float remaining = remainingDistance();
    if (remaining <= stoppingDistance) {
      resetPath();
    } else {
      float step = std::min(speed * dt, remaining - stoppingDistance);
      while (step > 0 && hasPath()) {
        const Vec3 corner = corners_[next_];
        const float len = glm::distance(pos, corner);
        if (len <= step) {
          pos = corner;
          step -= len;
          ++next_;
        } else {
          pos += (corner - pos) * (step / len);
          step = 0;
        }
      }
    }
  }
  if ((radius > 0 || avoidRadius > 0)) pos = separated(start, pos, dt);
  if (pos == start) return;
  transform().setPosition(pos);
  if (walking && (!hasPath() || remainingDistance() <= stoppingDistance + 1e-4f)) resetPath();
  velocity_ = (pos - start) / dt;

  const Vec3 flat{pos.x - start.x, 0, pos.z - start.z};
  if (walking && updateRotation && glm::dot(flat, flat) > 1e-10f) {
    const float current = yawOf(transform().forward());
    const float turn = wrapDegrees(yawOf(flat) - current);
    const float limit = angularSpeed * dt;
    transform().setRotation(yawPitch(current + std::clamp(turn, -limit, limit)));
  }
}

Vec3 NavAgent::separated(Vec3 start, Vec3 walked, float dt) {
  Scene& home = scene();
  Vec3 step{walked.x - start.x, 0, walked.z - start.z};
  Vec3 push{0};
  // Out of each neighbour it overlaps by `share` of the overlap, and no step into one
  // it touches: the step slides along it instead.
  auto away = [&](Vec3 from, float clearance, float share, bool before) {
    Vec3 d{start.x - from.x, 0, start.z - from.z};
    const float len = glm::length(d);
    if (len >= clearance + kContact) return;
    // Two on the very same spot part along x, the earlier one of the scene to the left.
    d = len > 1e-4f ? d / len : Vec3{before ? -1.0f : 1.0f, 0, 0};
    const float into = glm::dot(step, d);
    if (into < 0) step -= d * into;
    if (len < clearance) push += d * ((clearance - len) * share);
  };
  if (radius > 0 && home.navCrowd) {
    NavCrowd& crowd = *home.navCrowd;
    crowd.refresh(static_cast<std::uint64_t>(time().frameCount()));
    crowd.near(start, std::min(radius + NavCrowd::kMaxRadius, NavCrowd::kCell) + kContact,
               [&](const NavCrowd::Member& m) {
                 if (m.order != crowdOrder_) away(m.position, radius + m.radius, 0.5f, crowdOrder_ < m.order);
               });
  }
  if (avoidRadius > 0) away(avoidPoint, radius + avoidRadius, 1.0f, true);
  // Out of an overlap within a few frames, never in one jump.
  const float most = std::max(speed, 2.0f) * 2.0f * dt;
  const float len = glm::length(push);
  if (len > most) push *= most / len;
  Vec3 to = start + step + push;
  to.y = walked.y;
  if (glm::distance(to, walked) < 1e-6f) return walked;
  // A push stays on the floor the walk was on. The mesh is asked whether it leaves
  // the mesh only once it strays from the last place it answered for: the mesh keeps
  // further than that from every wall, so a body pressed in a crowd never enters one.
  const NavMesh* m = home.navMesh.get();
  if (!m || glm::distance(to, walked) <= 1e-3f) return to;
  const Vec3 off{to.x - meshAnchor_.x, 0, to.z - meshAnchor_.z};
  if (anchored_ && glm::dot(off, off) < kAnchorSlack * kAnchorSlack && std::fabs(to.y - meshAnchor_.y) < 0.5f)
    return to;
  if (!m->walkable(start, to)) return walked;
  meshAnchor_ = to;
  anchored_ = true;
  return to;
}

std::int32_t NavCrowd::cellOf(float v) {
  // Far enough inside the range that a neighbour's cell, one further, is in it too.
  return static_cast<std::int32_t>(std::floor(std::clamp(v / kCell, -1e9f, 1e9f)));
}

std::vector<NavCrowd::Member>::const_iterator NavCrowd::lowerBound(std::uint64_t key) const {
  return std::lower_bound(members_.begin(), members_.end(), key,
                          [](const Member& m, std::uint64_t k) { return m.cell < k; });
}

void NavCrowd::join(NavAgent& agent) {
  for (const Ref<NavAgent>& a : agents_)
    if (a.get() == &agent) return;
  agents_.emplace_back(agent);
}

void NavCrowd::refresh(std::uint64_t frame) {
  if (frame == frame_) return;
  frame_ = frame;
  members_.clear();
  // The gone drop out for good; the disabled join again when enabled.
  std::erase_if(agents_,
                [](const Ref<NavAgent>& a) { return !a || !a->enabled() || !a->object().activeInHierarchy(); });
  std::uint32_t order = 0;
  for (const Ref<NavAgent>& r : agents_) {
    NavAgent& a = *r.get();
    if (!(a.radius > 0)) continue;
    a.crowdOrder_ = ++order;
    const Vec3 p = a.transform().position();
    members_.push_back({keyOf(cellOf(p.x), cellOf(p.z)), p, a.radius, a.crowdOrder_});
  }
  std::sort(members_.begin(), members_.end(),
            [](const Member& a, const Member& b) { return a.cell != b.cell ? a.cell < b.cell : a.order < b.order; });
}

}  // namespace sp
