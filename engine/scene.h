#pragma once
// A scene owns its objects. While a scene is being built (by its builder, or a
// template being copied) nothing wakes; when it goes live every active object's
// components wake, all of them before any start.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace sp {

class Engine;
class NavMesh;
class NavCrowd;

// An object template: a function that builds an object tree under a fresh root.
struct Template {
  std::string name;
  std::function<void(Object& root)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Engine& engine() const { return engine_; }
  bool live() const { return live_; }

  Object& createObject(std::string name);
  // A copy of `tmpl` at a world position and rotation, under `parent` if given.
  Object& instantiate(const Template& tmpl, Vec3 position, Quat rotation, Object* parent = nullptr);
  Object& instantiate(const Template& tmpl) { return instantiate(tmpl, Vec3{0}, kIdentityRotation); }

  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
  // Every live object of the scene in creation order (destroyed ones skipped).
  template <class F>
  void forEachObject(F&& f) const {
    for (std::size_t i = 0; i < objects_.size(); ++i)
      if (Object* o = objects_[i]) f(*o);
  }
  template <class F>
  void forEachComponent(F&& f) const {
    for (std::size_t i = 0; i < components_.size(); ++i)
      if (Component* c = components_[i]) f(*c);
  }
  // Every component of kind T in registration order, active or not. Each kind's list
  // takes in only the components registered since it was last asked for, so a search
  // made every frame costs its hits and the newcomers, however busy the scene.
  // `f` must not add or remove components.
  template <class T, class F>
  void forEachComponentOfKind(F&& f) {
    Kind& kind = kindOf(kindSlot<T>());
    for (; kind.scanned < components_.size(); ++kind.scanned)
      if (Component* c = components_[kind.scanned])
        if (T* t = dynamic_cast<T*>(c)) kind.items.push_back({kind.scanned, t});
    for (std::size_t i = 0; i < kind.items.size(); ++i)
      if (components_[kind.items[i].slot]) f(*static_cast<T*>(kind.items[i].item));
  }
  Object* findByPath(std::string_view path) const;

  // Build-time scope: no component wakes until the outermost scope ends.
  void beginBuild() { ++building_; }
  void endBuild();
  // A builder may leave parts of its scene to later stages (its navigation, its
  // props): a background load runs one stage a frame and reports progress by them;
  // any other load runs them all at once.
  void addBuildStage(std::function<void(Scene&)> stage) { stages_.push_back(std::move(stage)); }
  std::size_t buildStagesDone() const { return stagesDone_; }
  std::size_t buildStagesLeft() const { return stages_.size() - stagesDone_; }
  // Runs the next build stage; false when none is left.
  bool runBuildStage();

  // The navigation mesh of the scene's level geometry, if it has one.
  std::shared_ptr<const NavMesh> navMesh;
  // Its navigation agents' neighbour grid, made by the first agent that keeps apart.
  std::shared_ptr<NavCrowd> navCrowd;

  // Engine only.
  void goLive();
  void runStarts();
  void runUpdates();
  void runFixedUpdates();
  void destroyNow(Object& object);
  void destroyNow(Component& component);
  void unloadAll();
  void compact();
  void adopt(std::unique_ptr<Object> root);
  std::unique_ptr<Object> release(Object& root);

 private:
  friend class Object;
  friend class Component;
  void registerObject(Object& object);
  void registerComponent(Component& component);
  void unregisterTree(Object& object);
  void wakeTree(Object& object);
  void wakeComponents(Object& object);
  static void destroyCallbacks(Object& object);
  void componentAdded(Component& component);
  void queueStart(Component& component) { startQueue_.emplace_back(&component); }
  bool canWake() const { return live_ && building_ == 0; }

  Engine& engine_;
  std::string name_;
  int buildIndex_;
  bool live_ = false;
  int building_ = 0;
  std::vector<std::unique_ptr<Object>> roots_;
  std::vector<Object*> objects_;
  std::vector<Component*> components_;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Object>> pendingWake_;
  std::vector<std::function<void(Scene&)>> stages_;
  std::size_t stagesDone_ = 0;
  std::size_t tombstones_ = 0;
  // Lists of components by kind: where each sits in components_ (read empty once it is
  // gone) and its T*. Compacting components_ moves the slots along; clearing it advances
  // the layout, and every list starts over.
  struct Kind {
    struct Item {
      std::size_t slot;
      void* item;  // a T* of its kind
    };
    std::uint64_t layout = 0;
    std::size_t scanned = 0;  // components_ up to here are sorted into items
    std::vector<Item> items;
  };
  static std::size_t nextKindSlot();
  template <class T>
  static std::size_t kindSlot() {
    static const std::size_t slot = nextKindSlot();
    return slot;
  }
  Kind& kindOf(std::size_t slot) {
    if (slot >= kinds_.size()) kinds_.resize(slot + 1);
    Kind& kind = kinds_[slot];
    if (kind.layout != layout_) kind = Kind{.layout = layout_};
    return kind;
  }
  std::vector<Kind> kinds_;
  std::uint64_t layout_ = 1;
  std::vector<std::size_t> movedTo_;  // compact's scratch
};

}  // namespace sp
