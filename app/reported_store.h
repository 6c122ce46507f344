#pragma once
// A store that tells another process about each write on a file descriptor: the line
// `saving KEY int VALUE` (or `float`) before the write and `saved` once the store's
// setter has returned (the file store commits before it returns). A test that kills the
// runner knows from them what the reopened store must hold, and which one write may
// have been in flight.
#include <memory>

#include "engine/prefs/prefs.h"

namespace sp::sim {

class ReportedStore : public Prefs {
 public:
  ReportedStore(std::unique_ptr<Prefs> store, int fd) : store_(std::move(store)), fd_(fd) {}

  std::int32_t getInt(std::string_view key) const override { return store_->getInt(key); }
  float getFloat(std::string_view key) const override { return store_->getFloat(key); }
  void setInt(std::string_view key, std::int32_t value) override;
  void setFloat(std::string_view key, float value) override;
  bool hasKey(std::string_view key) const override { return store_->hasKey(key); }
  void setLog(Log& log) override { store_->setLog(log); }
  void beginFrame() override { store_->beginFrame(); }
  std::vector<PrefsNotice> takeNotices() override { return store_->takeNotices(); }
  std::vector<Entry> entries() const override { return store_->entries(); }

 private:
  void report(std::string line);

  std::unique_ptr<Prefs> store_;
  int fd_;
};

}  // namespace sp::sim
