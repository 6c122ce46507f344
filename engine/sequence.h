#pragma once
// Timed sequences: C++20 coroutines that run a step, wait in game time (or one frame)
// and resume on the first frame at or after the end of the wait, never in the frame in
// which the wait began.
//
//   Sequence Door::open(float seconds) {       // a member or free function, parameters by value
//     co_await wait(seconds);
//     ...
//   }
//   startSequence(open(2.0f));                 // runs to its first wait at once
//
// A sequence belongs to its host component (the one that started it). It ends when the
// host's object is deactivated or destroyed, when the host stops its sequences, or when
// the component whose member function it is (its owner) is destroyed. Ending a sequence
// destroys its coroutine frame, so the destructors of its locals run exactly once.
// Capturing lambdas must not be coroutines: their captures die at the first wait.
#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/handle.h"
#include "engine/time.h"

namespace sp {

class Component;
class Scheduler;
struct SequenceRecord;

using SequenceId = std::uint64_t;

class [[nodiscard]] Sequence {
 public:
  struct promise_type {
    promise_type() = default;
    // Member coroutines receive their object first: remember it as the owner.
    // (g++ 12 deduces Self as a reference type here, hence remove_cvref.)
    template <class Self, class... Args>
    explicit promise_type(Self& self, Args&&...) {
      if constexpr (std::is_base_of_v<Component, std::remove_cvref_t<Self>>) owner = &self;
    }
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { failed = true; }

    SequenceRecord* record = nullptr;
    Component* owner = nullptr;
    bool failed = false;
  };

  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&&) = delete;
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();  // never started
  }

 private:
  friend class Scheduler;
  explicit Sequence(std::coroutine_handle<promise_type> h) : handle_(h) {}
  std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }
  std::coroutine_handle<promise_type> handle_;
};

// Awaitables.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const;
  void await_resume() const noexcept {}
};
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const;
  void await_resume() const noexcept {}
};
inline WaitSeconds wait(double seconds) {
  return WaitSeconds{seconds};
}
inline WaitFrame nextFrame() {
  return {};
}

// A handle to a started sequence; it reads as not running once the sequence ended.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(SequenceId id) : id_(id) {}
  SequenceId id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  SequenceId id_ = 0;
};

// The sequences a component hosts or owns, oldest first (see SequenceRecord's links).
struct SequenceList {
  SequenceRecord* first = nullptr;
  SequenceRecord* last = nullptr;
  std::size_t count = 0;
};

struct SequenceRecord {
  SequenceId id = 0;
  std::uint32_t slot = 0;  // a small number of its own while it lives: the scheduler's index
  std::coroutine_handle<Sequence::promise_type> handle;
  Scheduler* scheduler = nullptr;
  Component* host = nullptr;   // the host ends its sequences before it goes away
  Component* owner = nullptr;  // likewise
  // Neighbours in the host's and the owner's lists.
  SequenceRecord* prevHosted = nullptr;
  SequenceRecord* nextHosted = nullptr;
  SequenceRecord* prevOwned = nullptr;
  SequenceRecord* nextOwned = nullptr;
  std::string name;
  std::uint64_t waitSerial = 0;  // identifies the current wait; stale frame waits are skipped
  bool executing = false;
  bool cancelled = false;
};

class Scheduler {
 public:
  Scheduler(Time& time, class Log& log) : time_(time), log_(log) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  SequenceHandle start(Component& host, Sequence sequence, std::string name);
  void stop(SequenceHandle handle);
  bool running(SequenceHandle handle) const { return records_.count(handle.id()) != 0; }
  // Stops the sequence if `host` hosts it.
  void stopHostedBy(const Component& host, SequenceHandle handle);
  // The ids of the sequences in a component's list, oldest first.
  static std::vector<SequenceId> idsOfHosted(const SequenceList& list);
  static std::vector<SequenceId> idsOfOwned(const SequenceList& list);
  // Resume every wait that has ended by this frame's game time, then every frame wait.
  void resumeDue();
  void stopAll();

  std::size_t liveCount() const { return records_.size(); }
  std::vector<std::string> liveNames() const;

  // Awaitable support.
  void scheduleWait(SequenceRecord& record, double seconds);
  void scheduleFrame(SequenceRecord& record);

 private:
  static constexpr std::uint32_t kNotTimed = static_cast<std::uint32_t>(-1);
  struct TimedEntry {
    Ticks deadline;
    std::uint64_t serial;  // of the wait
    std::uint32_t slot;    // of its record
    // Equal deadlines resume in the order their waits began.
    bool operator<(const TimedEntry& o) const {
      return deadline != o.deadline ? deadline < o.deadline : serial < o.serial;
    }
  };
  struct FrameEntry {
    std::uint64_t serial;
    SequenceId id;
    std::int64_t frame;
  };
  void resume(SequenceRecord& record);
  void finish(SequenceId id);
  SequenceRecord* find(SequenceId id, std::uint64_t serial);
  void pushTimed(const TimedEntry& entry);
  void eraseTimed(std::size_t slot);
  void placeTimed(std::size_t slot, const TimedEntry& entry);
  void siftUp(std::size_t slot);
  void siftDown(std::size_t slot);

  Time& time_;
  class Log& log_;
  std::unordered_map<SequenceId, std::unique_ptr<SequenceRecord>> records_;
  // By slot: the live record, and where its timed wait sits in `timed_` (kNotTimed when
  // it has none). Dense, so that moving queue entries touches little memory.
  std::vector<SequenceRecord*> bySlot_;
  std::vector<std::uint32_t> timedSlot_;
  std::vector<std::uint32_t> freeSlots_;
  // Timed waits in a 4-ary min-heap; a sequence ending mid-wait takes its entry out at
  // once, so nothing stale piles up behind long waits.
  std::vector<TimedEntry> timed_;
  std::vector<FrameEntry> frameWaits_;
  // Reused every frame: timed waits that began this frame and are already due (they go
  // back in for a later frame), and the frame waits being resumed.
  std::vector<std::pair<SequenceId, TimedEntry>> parkedTimed_;
  std::vector<FrameEntry> dueFrames_;
  // The first wait serial given out in the frame numbered `serialsFrame_`: a wait with
  // a serial from there on began in that frame.
  std::int64_t serialsFrame_ = -1;
  std::uint64_t frameFirstSerial_ = 0;
  SequenceId nextId_ = 1;
  std::uint64_t nextSerial_ = 1;
};

}  // namespace sp
