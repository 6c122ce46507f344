#include "engine/sequence.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/object.h"

namespace sp {

void WaitSeconds::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
  SequenceRecord* record = h.promise().record;
  record->scheduler->scheduleWait(*record, seconds);
}

void WaitFrame::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
  SequenceRecord* record = h.promise().record;
  record->scheduler->scheduleFrame(*record);
}

Scheduler::~Scheduler() {
  stopAll();
}

SequenceHandle Scheduler::start(Component& host, Sequence sequence, std::string name) {
  auto handle = sequence.release();
  if (!handle) return {};
  if (!host.object().activeInHierarchy()) {
    log_.error("Sequence '" + name + "' could not be started: its host '" + host.object().path() + "' is inactive");
    handle.destroy();
    return {};
  }
  auto record = std::make_unique<SequenceRecord>();
  record->id = nextId_++;
  record->handle = handle;
  record->scheduler = this;
  record->host = &host;
  record->owner = handle.promise().owner;
  record->name = std::move(name);
  handle.promise().record = record.get();
  // Ids only grow: each goes in at the end, in constant time.
  host.hostedSequences_.insert(host.hostedSequences_.end(), record->id);
  if (record->owner && record->owner != &host)
    record->owner->ownedSequences_.insert(record->owner->ownedSequences_.end(), record->id);
  SequenceRecord& r = *record;
  const SequenceId id = r.id;
  records_.emplace(id, std::move(record));
  resume(r);
  return SequenceHandle(id);
}

void Scheduler::resume(SequenceRecord& record) {
  record.executing = true;
  record.handle.resume();
  record.executing = false;
  if (record.handle.promise().failed) {
    log_.error("Sequence '" + record.name + "' ended with an uncaught exception");
  }
  if (record.handle.done() || record.cancelled) finish(record.id);
}

void Scheduler::finish(SequenceId id) {
  auto it = records_.find(id);
  if (it == records_.end()) return;
  std::unique_ptr<SequenceRecord> record = std::move(it->second);
  records_.erase(it);
  if (record->timed) timed_.erase({record->deadline, record->waitSerial, id, 0});
  if (record->host) record->host->hostedSequences_.erase(id);
  if (record->owner && record->owner != record->host) record->owner->ownedSequences_.erase(id);
  // Destroying the frame runs its locals' destructors; they may start or stop others.
  record->handle.destroy();
}

void Scheduler::stop(SequenceHandle handle) {
  auto it = records_.find(handle.id());
  if (it == records_.end()) return;
  SequenceRecord& record = *it->second;
  record.cancelled = true;
  if (!record.executing) finish(record.id);
}

void Scheduler::stopAll() {
  std::vector<SequenceId> ids;
  ids.reserve(records_.size());
  for (auto& [id, record] : records_) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  for (SequenceId id : ids) stop(SequenceHandle(id));
}

SequenceRecord* Scheduler::find(SequenceId id, std::uint64_t serial) {
  auto it = records_.find(id);
  if (it == records_.end() || it->second->waitSerial != serial) return nullptr;
  return it->second.get();
}

void Scheduler::scheduleWait(SequenceRecord& record, double seconds) {
  record.waitSerial = nextSerial_++;
  record.deadline = time_.gameTicks() + Time::toTicks(seconds);
  record.timed = true;
  timed_.insert({record.deadline, record.waitSerial, record.id, time_.frameCount()});
}

void Scheduler::scheduleFrame(SequenceRecord& record) {
  record.waitSerial = nextSerial_++;
  frameWaits_.push_back({record.waitSerial, record.id, time_.frameCount()});
}

void Scheduler::resumeDue() {
  const Ticks now = time_.gameTicks();
  const std::int64_t frame = time_.frameCount();
  // Waits that began this frame stay for a later one. Whatever a resumed sequence
  // starts waits after the entry just taken, so the search goes on from there.
  auto it = timed_.begin();
  while (it != timed_.end() && it->deadline <= now) {
    if (it->frame == frame) {
      ++it;
      continue;
    }
    const TimedEntry entry = *it;
    timed_.erase(it);
    if (SequenceRecord* record = find(entry.id, entry.serial)) {
      record->timed = false;
      resume(*record);
    }
    it = timed_.upper_bound(entry);
  }

  std::vector<FrameEntry> due;
  std::vector<FrameEntry> keep;
  for (const FrameEntry& e : frameWaits_) (e.frame == frame ? keep : due).push_back(e);
  frameWaits_ = std::move(keep);
  for (const FrameEntry& e : due)
    if (SequenceRecord* record = find(e.id, e.serial)) resume(*record);
}

std::vector<std::string> Scheduler::liveNames() const {
  std::vector<std::pair<SequenceId, std::string>> named;
  for (const auto& [id, record] : records_) named.emplace_back(id, record->name);
  std::sort(named.begin(), named.end());
  std::vector<std::string> names;
  names.reserve(named.size());
  for (auto& [id, name] : named) names.push_back(std::move(name));
  return names;
}

}  // namespace sp
