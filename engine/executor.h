#pragma once
// The main-thread executor: any thread may hand it an action; the main loop runs the
// actions once a frame, at the end of the frame, in the order they were handed in.
#include <functional>
#include <mutex>
#include <vector>

namespace sp {

class MainThreadExecutor {
 public:
  void post(std::function<void()> action);
  // Runs the actions posted before this call; ones posted while it runs wait a frame.
  void drain();
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> actions_;
};

}  // namespace sp
