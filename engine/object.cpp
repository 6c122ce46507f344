/*
 * Keeps a tree of scene objects in which each one owns its components and children. Whether an
 * object is active is cached, and a change is pushed down the subtree by refreshActive. Component
 * callbacks run in the middle of these operations and may change the object, so flags are read
 * again after them. Destroying only queues the object with the engine.
 */
#include "engine/object.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace sp {

Object::Object(Scene& scene, Object* parent, std::string name)
    : scene_(&scene), parent_(parent), name_(std::move(name)), serial_(scene.engine().nextSerial()) {
  activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
}

Object::~Object() {
  // Children and components go first, while this object is still whole.
  children_.clear();
  while (!components_.empty()) {
    // Before each pop, because get() reads through its cached component pointers and an earlier
    // destructor may have filled the cache again.
    componentsChanged();
    components_.pop_back();
  }
  componentsChanged();
  releaseToken();
}

Engine& Object::engine() const {
  return scene_->engine();
}

void Object::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    engine().log().error("Layer " + std::to_string(layer) + " refused for '" + path() + "': layers are 0 to 31");
    return;
  }
  layer_ = layer;
}

void Object::transformChanged() {
  if (staticCollidersBelow_ > 0) engine().physics().staticGeometryMoved();
}

Object& Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

Object& Object::createChild(std::string name) {
  children_.push_back(std::make_unique<Object>(*scene_, this, std::move(name)));
  Object& child = *children_.back();
  scene_->registerObject(child);
  return child;
}

std::string Object::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

// "Child/Leaf" takes "Child", then "Leaf". An empty path gives this object. Among siblings of one
// name only the first is searched, with no backtracking.
Object* Object::find(std::string_view relativePath) const {
  const Object* at = this;
  while (!relativePath.empty()) {
    const auto slash = relativePath.find('/');
    const std::string_view part = relativePath.substr(0, slash);
    const Object* next = nullptr;
    for (const auto& child : at->children_)
      if (child->name_ == part && !child->destroyPending_) {
        next = child.get();
        break;
      }
    if (!next) return nullptr;
    at = next;
    relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
  }
  return const_cast<Object*>(at);
}

void Object::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  c.serial_ = engine().nextSerial();
  components_.push_back(std::move(component));
  componentsChanged();
  scene_->registerComponent(c);
  c.onAttach();
  if (scene_->canWake() && activeInHierarchy_) {
    if (!c.woken_) c.runAwake();
    // Awake may have disabled or destroyed the component or deactivated the object, so everything
    // is checked anew.
    if (c.enabled_ && !c.live_ && activeInHierarchy_ && !c.destroyed_) c.runEnable();
  }
}

void Object::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::refreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // Children depend on this object only through this flag, so an unchanged value ends the walk.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now) {
    if (scene_->canWake()) scene_->wakeComponents(*this);
  } else {
    // By index, since a callback that adds a component may reallocate the vector and invalidate
    // iterators.
    for (std::size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      c.endSequences(false);
      if (c.live_) c.runDisable();
    }
  }
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_);
}

bool Object::sendMessage(std::string_view message) {
  bool handled = false;
  if (activeInHierarchy_) {
    // Weak references, because a handler may destroy components still waiting for their turn.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : components_) receivers.emplace_back(c.get());
    for (auto& r : receivers)
      if (Component* c = r.get(); c && c->woken_ && !c->destroyed_) handled = c->onMessage(message) || handled;
  }
  if (!handled) engine().log().error("Message '" + std::string(message) + "' sent to '" + path() + "' has no receiver");
  return handled;
}

void Object::destroy(double delaySeconds) {
  if (delaySeconds > 0) {
    engine().scheduleDestroy(*this, delaySeconds);
    return;
  }
  // Repeated calls queue the object once; the delayed branch above leaves the flag unset.
  if (destroyPending_) return;
  destroyPending_ = true;
  engine().queueDestroy(*this);
}

void Object::dontDestroyOnLoad() {
  Object& r = root();
  Scene& persistent = engine().scenes().persistent();
  if (&r.scene() == &persistent) return;
  persistent.adopt(r.scene().release(r));
}

void Object::setSceneRecursive(Scene& scene) {
  scene_ = &scene;
  for (auto& child : children_) child->setSceneRecursive(scene);
}

}  // namespace sp
