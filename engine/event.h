#pragma once
// Events: handlers called in the order they were added. Every handler ends with
// something: either an owner (an engine object or component) or a Connection.
//
//   button.onClick.addListener(menu, &MainMenuManager::playButton);
//   toggle.onValueChanged.addListener(menu, [](MainMenuManager& m, bool on) { m.SoundToggle(on); });
//   Connection c = slider.onValueChanged.addListener([&](float v) { seen.push_back(v); });
//
// A handler tied to an owner is never called once the owner is gone, and it gets the
// owner as its first argument (or only the event's arguments), so nothing has to hold
// a pointer to it. A handler tied to a Connection ends with it.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/handle.h"

namespace sp {

// Keeps one handler connected while it lives. The event may go first.
class [[nodiscard]] Connection {
 public:
  Connection() = default;
  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&&) noexcept = default;  // the handler held until then is disconnected
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() = default;

  void disconnect() { token_.reset(); }

 private:
  template <class...>
  friend class Event;
  explicit Connection(std::shared_ptr<void> token) : token_(std::move(token)) {}
  std::shared_ptr<void> token_;
};

template <class... Args>
class Event {
 public:
  template <class Owner, class F>
  void addListener(Owner& owner, F handler) {
    static_assert(std::is_base_of_v<Trackable, Owner>, "a listener's owner must be an engine object or component");
    static_assert(std::is_invocable_v<F&, Owner&, Args...> || std::is_invocable_v<F&, Args...>,
                  "the handler must take (Owner&, the event's arguments...) or just the event's arguments");
    if constexpr (std::is_invocable_v<F&, Owner&, Args...>) {
      Owner* target = &owner;  // called only while the owner's token lives
      add(owner.liveToken(),
          [target, handler = std::move(handler)](Args... args) mutable { std::invoke(handler, *target, args...); });
    } else {
      add(owner.liveToken(), std::move(handler));
    }
  }

  Connection addListener(std::function<void(Args...)> handler) {
    auto token = std::make_shared<char>(0);
    add(token, std::move(handler));
    return Connection(std::move(token));
  }

  void invoke(Args... args) const {
    // Handlers may add or remove handlers, end owners or end this event: walk a copy,
    // and test each handler just before its call.
    const auto snapshot = listeners_;
    for (const auto& l : snapshot)
      if (!l->alive.expired()) l->call(args...);
  }

  // Handlers still connected.
  std::size_t size() const {
    std::size_t n = 0;
    for (const auto& l : listeners_) n += l->alive.expired() ? 0 : 1;
    return n;
  }

 private:
  struct Listener {
    std::weak_ptr<void> alive;
    std::function<void(Args...)> call;
  };

  void add(const std::shared_ptr<void>& alive, std::function<void(Args...)> call) {
    std::erase_if(listeners_, [](const auto& l) { return l->alive.expired(); });
    listeners_.push_back(std::make_shared<const Listener>(Listener{alive, std::move(call)}));
  }

  std::vector<std::shared_ptr<const Listener>> listeners_;
};

}  // namespace sp
