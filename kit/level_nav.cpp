/*
 * Reduces a scene's solid, unmoving box colliders to boxes turned only about the vertical axis and
 * bakes them into the scene's navigation mesh. The boxes are gathered in full before the bake, and
 * the scene's mesh is touched only once the result is known. A failed rebuild clears the earlier
 * mesh, so paths are not sought on outdated ground.
 */
#include "kit/level_nav.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/navigation/bake/navmesh_bake.h"

namespace sp::kit {

std::vector<NavBox> levelBoxes(const Scene& scene, bool includeInactive) {
  std::vector<NavBox> boxes;
  scene.forEachComponent([&](Component& c) {
    auto* box = dynamic_cast<BoxCollider*>(&c);
    if (!box || box->isTrigger || box->movable || !box->enabled() || box->destroyed()) return;
    const Object& o = box->object();
    if (o.destroyPending() || (!includeInactive && !o.activeInHierarchy())) return;
    const Transform& t = o.transform();
    const Quat rotation = glm::normalize(t.rotation());
    const Vec3 up = rotation * Vec3{0, 1, 0};
    NavBox nav;
    // Within about 0.8 degrees of upright the box keeps its exact footprint and yaw; an
    // upside-down one has up.y near -1 and takes the bounds below.
    if (up.y > 0.9999f) {
      const Vec3 x = rotation * Vec3{1, 0, 0};
      nav.center = t.transformPoint(box->center);
      nav.halfExtents = glm::abs(box->size * 0.5f * t.lossyScale());
      // A quarter turn carries the x axis to (0, 0, -1), and atan2(1, 0) gives 90 degrees.
      nav.yawRadians = std::atan2(-x.z, x.x);
    } else {
      // Tilted: the mesh takes its upright bounds.
      const Aabb bounds = box->worldBounds();
      nav.center = bounds.center();
      nav.halfExtents = (bounds.max - bounds.min) * 0.5f;
    }
    boxes.push_back(nav);
  });
  return boxes;
}

bool buildNavMesh(Scene& scene, const NavBuildOptions& options, std::string* error) {
  const std::vector<NavBox> boxes = levelBoxes(scene, options.includeInactive);
  std::string why;
  std::unique_ptr<NavMesh> mesh = bakeNavMesh(boxes, options.settings, &why);
  if (!mesh) {
    scene.navMesh.reset();
    const std::string message = "Navigation mesh of scene '" + scene.name() + "' not built from " +
                                std::to_string(boxes.size()) + " boxes: " + why;
    scene.engine().log().error(message);
    if (error) *error = message;
    return false;
  }
  scene.navMesh = std::shared_ptr<const NavMesh>(std::move(mesh));
  return true;
}

}  // namespace sp::kit
