/*
 * Queues actions under a mutex and runs them in batches.
 */
#include "engine/executor.h"

namespace sp {

void MainThreadExecutor::post(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  actions_.push_back(std::move(action));
}

void MainThreadExecutor::drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Actions run after the lock is released, so one may call post() without deadlocking.
    batch.swap(actions_);
  }
  for (auto& action : batch)
    if (action) action();
}

std::size_t MainThreadExecutor::pending() const {
  std::lock_guard lock(mutex_);
  return actions_.size();
}

}  // namespace sp
