#pragma once
// Scene objects: a name, a tag ("Untagged" unless set), a layer, an active flag, a
// transform, components and children. An object is active in the scene only when it
// and all its parents are active. Destroying is deferred to the end of the frame;
// references to a destroyed object read empty from then on.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/transform.h"

namespace sp {

class Scene;
class Engine;

inline constexpr std::string_view kUntagged = "Untagged";

class Object final : public Trackable {
 public:
  Object(Scene& scene, Object* parent, std::string name);
  ~Object() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Object* parent() const { return parent_; }
  Object& root();
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  Object& createChild(std::string name);
  // "Root/Child/Leaf" from the scene's top.
  std::string path() const;
  // A descendant by relative path ("Child/Leaf"); nullptr when there is none.
  Object* find(std::string_view relativePath) const;

  template <class T, class... Args>
  T& add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "only components can be added to an object");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }
  template <class T>
  T* get() const {
    // Asked often of the same objects (a hit's part for its enemy, a strike for the
    // player's sound), each a dynamic_cast per component: the last few answers are kept
    // until a component comes or goes, or the one found is destroyed.
    const std::type_info* kind = &typeid(T);
    for (const Found& f : found_)
      if (f.kind == kind) {
        if (!f.component || !f.component->destroyed_) return static_cast<T*>(f.item);
        break;
      }
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) {
          remember(kind, c.get(), t);
          return t;
        }
    remember(kind, nullptr, nullptr);
    return nullptr;
  }
  template <class T>
  std::vector<T*> getAll() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first.
  template <class T>
  T* getInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = get<T>()) return t;
    for (const auto& child : children_)
      if (T* t = child->getInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getAllInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* getInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (T* t = o->get<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Sends `message` to every component of this object; logs an error when none answers.
  bool sendMessage(std::string_view message);

  // Destroy at the end of this frame, or `delaySeconds` of game time from now.
  void destroy(double delaySeconds = 0);
  bool destroyPending() const { return destroyPending_; }
  // Keep this object (its root, with everything under it) when another scene loads.
  void dontDestroyOnLoad();

  Scene& scene() const { return *scene_; }
  Engine& engine() const;
  std::uint64_t serial() const { return serial_; }

 private:
  friend class Scene;
  friend class Engine;
  friend class Transform;
  friend class Physics;
  void transformChanged();
  void attach(std::unique_ptr<Component> component);
  void refreshActive(bool parentActive);
  struct Found {
    const std::type_info* kind = nullptr;
    const Component* component = nullptr;  // null: none of that kind
    void* item = nullptr;                  // the component as that kind
  };
  void remember(const std::type_info* kind, const Component* component, void* item) const {
    Found* slot = nullptr;
    for (Found& f : found_)
      if (f.kind == kind) slot = &f;
    if (!slot) slot = &found_[nextFound_++ % found_.size()];
    *slot = {kind, component, item};
  }
  void componentsChanged() const { found_ = {}; }
  void setSceneRecursive(Scene& scene);
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (T* t : getAll<T>()) out.push_back(t);
    for (const auto& child : children_) child->collectInChildren(out, includeInactive);
  }

  Scene* scene_;
  Object* parent_;
  std::string name_;
  std::string tag_{kUntagged};
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when it enters a live scene
  bool destroyPending_ = false;
  std::uint64_t serial_ = 0;
  // Static colliders on this object and under it: moving it moves the level's geometry.
  int staticCollidersBelow_ = 0;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<Object>> children_;
  mutable std::array<Found, 4> found_{};
  mutable std::uint8_t nextFound_ = 0;
};

}  // namespace sp
