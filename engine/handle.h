#pragma once
// Weak references. Every object and component carries a liveness token; a Ref holds
// the target's address and a weak view of its token, so it reads as empty from the
// moment the target is freed (at the end of the frame in which it was destroyed).
// Nothing outside the engine holds a raw pointer across frames.
#include <memory>
#include <type_traits>

#include "engine/debug_assert.h"

namespace sp {

class Trackable {
 public:
  Trackable() : token_(std::make_shared<char>(0)) {}
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;
  virtual ~Trackable() = default;

  const std::shared_ptr<void>& liveToken() const { return token_; }

 protected:
  void releaseToken() { token_.reset(); }

 private:
  std::shared_ptr<void> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}           // NOLINT(google-explicit-constructor)
  Ref(T* target) : ptr_(target) {  // NOLINT(google-explicit-constructor)
    static_assert(std::is_base_of_v<Trackable, T>, "Ref<T> needs an engine object or component");
    if (target) token_ = target->liveToken();
    if (token_.expired()) ptr_ = nullptr;
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT(google-explicit-constructor)
  // Converting a reference only ever narrows what it can reach: derived to base.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT(google-explicit-constructor)

  // The target, or nullptr once it is gone.
  T* get() const { return token_.expired() ? nullptr : ptr_; }
  explicit operator bool() const { return get() != nullptr; }
  // Callers test the reference first; dereferencing an empty one is a programming error.
  T* operator->() const {
    T* target = get();
    SP_DEBUG_ASSERT(target, "an empty Ref was dereferenced: test it (or use get()) before using its target");
    return target;
  }
  void reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  template <class U>
  Ref<U> as() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> token_;
};

}  // namespace sp
