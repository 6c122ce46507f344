/*
 * Runs the life of a scene's object trees: building, waking, starting, updating, destroying and
 * handing a root to another scene. roots_ owns the root objects and each object its children,
 * while objects_ and components_ are flat lists of raw pointers in registration order. Destroying
 * only nulls entries in those lists, so a pass walking them by index stays valid until compact
 * closes the gaps. Waking waits until the scene is live and no build scope is open.
 */
#include "engine/scene.h"

#include <algorithm>
#include <atomic>

#include "engine/engine.h"

namespace sp {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  unloadAll();
}

Object& Scene::createObject(std::string name) {
  roots_.push_back(std::make_unique<Object>(*this, nullptr, std::move(name)));
  Object& o = *roots_.back();
  registerObject(o);
  return o;
}

Object& Scene::instantiate(const Template& tmpl, Vec3 position, Quat rotation, Object* parent) {
  beginBuild();
  Object& o = parent ? parent->createChild(tmpl.name) : createObject(tmpl.name);
  o.transform().setPositionAndRotation(position, rotation);
  if (tmpl.build) tmpl.build(o);
  endBuild();
  return o;
}

// Scopes nest, so an instantiate inside a template's build wakes nothing until the outermost scope
// closes. The list is moved out because an awake may instantiate again and fill pendingWake_ anew.
void Scene::endBuild() {
  if (building_ > 0) --building_;
  if (!canWake()) return;
  auto pending = std::move(pendingWake_);
  pendingWake_.clear();
  for (auto& ref : pending)
    if (Object* o = ref.get()) wakeComponents(*o);
}

bool Scene::runBuildStage() {
  if (stagesDone_ == stages_.size()) return false;
  // Moved out first: a stage may add more.
  auto stage = std::move(stages_[stagesDone_++]);
  beginBuild();
  stage(*this);
  endBuild();
  return true;
}

// For "A/B/C" the head "A" picks a root and "B/C" goes to its find. Roots may share a name: if the
// first lacks the rest of the path, the next is tried.
Object* Scene::findByPath(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (root->name() != head || root->destroyPending()) continue;
    if (slash == std::string_view::npos) return root.get();
    if (Object* found = root->find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

void Scene::registerObject(Object& object) {
  objects_.push_back(&object);
  if (building_ > 0 && live_) pendingWake_.emplace_back(&object);
}

void Scene::registerComponent(Component& component) {
  components_.push_back(&component);
}

std::size_t Scene::nextKindSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

// An awake may add components or deactivate the object, so the size and the active flag are read
// afresh on each turn, and the flags again between awake and enable.
void Scene::wakeComponents(Object& o) {
  for (std::size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) {
    Component& c = *o.components_[i];
    if (c.destroyed_) continue;
    if (!c.woken_) c.runAwake();
    if (c.enabled_ && !c.live_ && o.activeInHierarchy_ && !c.destroyed_) c.runEnable();
  }
}

void Scene::wakeTree(Object& o) {
  if (!o.activeInHierarchy_) return;
  wakeComponents(o);
  for (std::size_t i = 0; i < o.children_.size(); ++i) wakeTree(*o.children_[i]);
}

void Scene::goLive() {
  live_ = true;
  // An awake may move its root to the persistent scene (dontDestroyOnLoad), which
  // shifts roots_: walk a snapshot, or the root after it would never wake.
  std::vector<Ref<Object>> roots;
  for (const auto& root : roots_) roots.emplace_back(root.get());
  for (std::size_t i = 0; i < roots.size(); ++i)
    if (Object* o = roots[i].get(); o && o->scene_ == this) wakeTree(*o);
}

// Components queued during a start wait for the next call. started_ is tested because a component
// moved by release and adopt can sit in both scenes' queues.
void Scene::runStarts() {
  auto queue = std::move(startQueue_);
  startQueue_.clear();
  for (auto& ref : queue)
    if (Component* c = ref.get(); c && !c->started_ && c->live_ && !c->destroyed_) c->runStart();
}

// The count is taken once, so components added during the pass are first updated in the next.
// components_ must not shrink meanwhile.
void Scene::runUpdates() {
  const std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Component* c = components_[i]; c && c->started_ && c->live_) c->update();
}

void Scene::runFixedUpdates() {
  const std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Component* c = components_[i]; c && c->started_ && c->live_) c->fixedUpdate();
}

namespace {
template <class F>
void forTree(Object& o, F&& f) {
  f(o);
  for (std::size_t i = 0; i < o.children().size(); ++i) forTree(*o.children()[i], f);
}
}  // namespace

// Children go before their parent, and a live component is disabled before it is destroyed.
void Scene::destroyCallbacks(Object& o) {
  for (std::size_t i = 0; i < o.children_.size(); ++i) destroyCallbacks(*o.children_[i]);
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.destroyed_) continue;
    if (c.live_) c.runDisable();
    c.runDestroy();
  }
}

void Scene::unregisterTree(Object& object) {
  forTree(object, [&](Object& o) {
    auto it = std::find(objects_.begin(), objects_.end(), &o);
    if (it != objects_.end()) {
      *it = nullptr;
      ++tombstones_;
    }
    for (const auto& c : o.components()) {
      auto ct = std::find(components_.begin(), components_.end(), c.get());
      if (ct != components_.end()) {
        *ct = nullptr;
        ++tombstones_;
      }
    }
  });
}

// Sequences end across the whole tree before the first callback, and the raw pointers are nulled
// before the erase frees what they point to.
void Scene::destroyNow(Object& object) {
  object.destroyPending_ = true;
  forTree(object, [](Object& o) {
    for (std::size_t i = 0; i < o.components().size(); ++i) o.components()[i]->endSequences(true);
  });
  destroyCallbacks(object);
  unregisterTree(object);
  // Searched only now, as the callbacks may have changed the siblings.
  auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &object; });
  if (it != siblings.end()) siblings.erase(it);  // frees the tree
}

void Scene::destroyNow(Component& component) {
  Object& o = component.object();
  component.endSequences(true);
  if (!component.destroyed_) {
    if (component.live_) component.runDisable();
    component.runDestroy();
  }
  auto ct = std::find(components_.begin(), components_.end(), &component);
  if (ct != components_.end()) {
    *ct = nullptr;
    ++tombstones_;
  }
  auto it =
      std::find_if(o.components_.begin(), o.components_.end(), [&](const auto& p) { return p.get() == &component; });
  if (it != o.components_.end()) {
    o.componentsChanged();
    o.components_.erase(it);
    o.componentsChanged();
  }
}

void Scene::unloadAll() {
  // Every sequence ends before any destroy callback runs.
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (Component* c = components_[i]) c->endSequences(true);
  for (std::size_t i = 0; i < roots_.size(); ++i) destroyCallbacks(*roots_[i]);
  // A callback may have started sequences; the components' destructors end those.
  auto roots = std::move(roots_);
  // The lists are emptied before the trees are freed, so no destructor finds a dying object
  // through them.
  roots_.clear();
  objects_.clear();
  components_.clear();
  ++layout_;
  startQueue_.clear();
  pendingWake_.clear();
  tombstones_ = 0;
  roots.clear();
  live_ = false;
}

// Waits for 64 gaps or a quarter of both lists: with 40 entries, 9 gaps return here (36 < 40) and
// 10 go on.
void Scene::compact() {
  if (tombstones_ < 64 && tombstones_ * 4 < objects_.size() + components_.size()) return;
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  // The lists by kind keep what they hold: each slot moves down past the gaps before it.
  // A busy scene compacts every few frames; sorting it all again each time would undo
  // what the lists save.
  movedTo_.resize(components_.size() + 1);
  // For A, null, B, null, C movedTo_ becomes 0, 1, 1, 2, 2, 3: C moves from slot 4 to 2. The extra
  // last entry serves a list whose scanned equals the full size, here 5 to 3.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    movedTo_[i] = kept;
    if (components_[i]) ++kept;
  }
  movedTo_[components_.size()] = kept;
  for (Kind& kind : kinds_) {
    // A list from before an unload holds slots of the cleared components_; kindOf resets it at its
    // next use.
    if (kind.layout != layout_) continue;
    std::size_t out = 0;
    for (const Kind::Item& item : kind.items)
      if (components_[item.slot]) kind.items[out++] = {movedTo_[item.slot], item.item};
    kind.items.resize(out);
    kind.scanned = movedTo_[kind.scanned];
  }
  // Only after the lists by kind, which test their items by the old slots.
  components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
  tombstones_ = 0;
}

void Scene::adopt(std::unique_ptr<Object> root) {
  Object& r = *root;
  roots_.push_back(std::move(root));
  r.parent_ = nullptr;
  r.setSceneRecursive(*this);
  forTree(r, [&](Object& o) {
    objects_.push_back(&o);
    for (const auto& c : o.components()) {
      components_.push_back(c.get());
      // Already awake and enabled in its former scene but not started there, so it starts from
      // this scene's queue.
      if (c->live_ && !c->started_) queueStart(*c);
    }
  });
  if (canWake()) wakeTree(r);  // adopted before its own scene went live
}

// Null when the object is not a root of this scene. No callback runs: the tree keeps its state and
// the caller owns it.
std::unique_ptr<Object> Scene::release(Object& root) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == &root; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<Object> owned = std::move(*it);
  roots_.erase(it);
  unregisterTree(root);
  return owned;
}

}  // namespace sp
