/*
 * Builds one drawn-only part of a model as a new child object and returns its Visual, so the
 * caller can adjust further fields.
 */
#include "engine/visual.h"

#include <utility>

#include "engine/object.h"

namespace sp {

Visual& addPart(Object& parent, std::string name, Shape shape, Vec3 at, Vec3 size, Color color, Material material) {
  Object& o = parent.createChild(std::move(name));
  o.transform().localPosition = at;
  auto& v = o.add<Visual>();
  v.shape = shape;
  v.size = size;
  v.color = color;
  v.material = material;
  return v;
}

}  // namespace sp
