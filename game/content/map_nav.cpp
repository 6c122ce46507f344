/*
 * Gives the navigation mesh a map's solid boxes, their sizes halved and their yaw turned into
 * radians.
 */
#include "game/content/map_nav.h"

#include <glm/trigonometric.hpp>

namespace sp::content {

std::vector<NavBox> navBoxes(const MapData& map) {
  std::vector<NavBox> boxes;
  boxes.reserve(map.boxes.size());
  for (const Box& b : map.boxes)
    if (b.solid()) boxes.push_back({b.center, b.size * 0.5f, glm::radians(b.yawDegrees)});
  return boxes;
}

}  // namespace sp::content
