#pragma once
// The singletons of one engine: for each kind, the one component that plays it (the
// level controller, the enemy pool, the ad manager). Each entry is a weak handle, set
// by its component when it wakes and replaced by the next one; it reads empty once
// that component is destroyed, so a scene's singletons go with their scene. Each
// engine keeps its own, so two games in one process never reach into each other.
#include <concepts>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/component.h"
#include "engine/handle.h"

namespace sp {

class Singletons {
 public:
  // Makes `target` this engine's `Kind`: its own class, or an interface it implements.
  template <class Kind, class T>
  requires std::derived_from<T, Component> && std::derived_from<T, Kind>
  void set(T& target) {
    entries_[std::type_index(typeid(Kind))] = Entry{Ref<Component>(&target), static_cast<Kind*>(&target)};
  }

  // This engine's `Kind`, or nullptr when none was set or it has been destroyed.
  template <class Kind>
  Kind* get() const {
    const auto it = entries_.find(std::type_index(typeid(Kind)));
    if (it == entries_.end()) return nullptr;
    // Also empty while its scene's destroy callbacks run: a destroyed one is not called.
    const Component* holder = it->second.holder.get();
    if (!holder || holder->destroyed()) return nullptr;
    return static_cast<Kind*>(it->second.target);
  }

 private:
  struct Entry {
    Ref<Component> holder;
    void* target;  // the holder as a Kind*, valid while the holder lives
  };
  std::unordered_map<std::type_index, Entry> entries_;
};

}  // namespace sp
