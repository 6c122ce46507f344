#pragma once
// A field that tells its owner when it is assigned, so that what the owner keeps worked
// out from it (a collider's world placement, the physics' index of the level) is taken
// again exactly when it changes and never on a guess. It reads as its plain value:
// conversions, arithmetic and comparisons go to the value; writes go through `=` only.
#include <type_traits>
#include <utility>

namespace sp {

template <class T, class Owner, void (Owner::*Changed)()>
class Tracked {
 public:
  Tracked(Owner& owner, const T& value) : owner_(&owner), value_(value) {}
  Tracked(const Tracked&) = delete;  // the copy would tell the wrong owner
  Tracked& operator=(const Tracked& other) {
    if (this != &other) *this = other.value_;
    return *this;
  }
  Tracked& operator=(const T& value) {
    value_ = value;
    (owner_->*Changed)();
    return *this;
  }

  operator const T&() const { return value_; }  // NOLINT(google-explicit-constructor): reads as the value
  const T& get() const { return value_; }
  const T* operator->() const { return &value_; }

  // Templates (glm's operators among them) do not look through the conversion.
  template <class U>
  requires(!std::is_same_v<U, Tracked>) friend auto operator*(const Tracked& a, const U& b)
      -> decltype(std::declval<const T&>() * b) {
    return a.value_ * b;
  }
  template <class U>
  requires(!std::is_same_v<U, Tracked>) friend auto operator*(const U& a, const Tracked& b)
      -> decltype(a * std::declval<const T&>()) {
    return a * b.value_;
  }
  template <class U>
  requires(!std::is_same_v<U, Tracked>) friend auto operator+(const Tracked& a, const U& b)
      -> decltype(std::declval<const T&>() + b) {
    return a.value_ + b;
  }
  template <class U>
  requires(!std::is_same_v<U, Tracked>) friend auto operator-(const Tracked& a, const U& b)
      -> decltype(std::declval<const T&>() - b) {
    return a.value_ - b;
  }
  template <class U>
  requires(!std::is_same_v<U, Tracked>) friend auto operator==(const Tracked& a, const U& b)
      -> decltype(std::declval<const T&>() == b) {
    return a.value_ == b;
  }

 private:
  Owner* owner_;
  T value_;
};

}  // namespace sp
