/*
 * Drives coroutines through their waits. start() takes over a coroutine frame, gives it a record
 * linked into its host's and owner's lists, and runs it to its first wait. Each wait reaches the
 * record through the promise and queues it under a fresh serial, in a heap ordered by deadline or
 * in a list of frame waits, from which resumeDue() resumes it. Every ending goes through finish(),
 * which takes the record out of the scheduler's tables before destroying the frame.
 */
#include "engine/sequence.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/object.h"

namespace sp {

// The promise's record is set by start() before the first resume, so it is there for any wait the
// body makes.
void WaitSeconds::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
  SequenceRecord* record = h.promise().record;
  record->scheduler->scheduleWait(*record, seconds);
}

void WaitFrame::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
  SequenceRecord* record = h.promise().record;
  record->scheduler->scheduleFrame(*record);
}

namespace {
using Link = SequenceRecord* SequenceRecord::*;

// The member pointers choose which pair of links is used, so one record can sit in a hosted and an
// owned list at once. Appending at the tail keeps the lists oldest first.
template <Link Prev, Link Next>
void link(SequenceList& list, SequenceRecord& record) {
  record.*Prev = list.last;
  record.*Next = nullptr;
  if (list.last)
    list.last->*Next = &record;
  else
    list.first = &record;
  list.last = &record;
  ++list.count;
}

// The record must be in this list: a missing neighbour is taken to mean that it is the first or
// last, and the list's end is rewritten.
template <Link Prev, Link Next>
void unlink(SequenceList& list, SequenceRecord& record) {
  (record.*Prev ? record.*Prev->*Next : list.first) = record.*Next;
  (record.*Next ? record.*Next->*Prev : list.last) = record.*Prev;
  record.*Prev = record.*Next = nullptr;
  --list.count;
}

// Returns a copy, so a caller can stop sequences while going through it; stop() ignores an id that
// has ended meanwhile.
template <Link Next>
std::vector<SequenceId> idsOf(const SequenceList& list) {
  std::vector<SequenceId> ids;
  ids.reserve(list.count);
  for (const SequenceRecord* r = list.first; r; r = r->*Next) ids.push_back(r->id);
  return ids;
}
}  // namespace

std::vector<SequenceId> Scheduler::idsOfHosted(const SequenceList& list) {
  return idsOf<&SequenceRecord::nextHosted>(list);
}

std::vector<SequenceId> Scheduler::idsOfOwned(const SequenceList& list) {
  return idsOf<&SequenceRecord::nextOwned>(list);
}

void Scheduler::stopHostedBy(const Component& host, SequenceHandle handle) {
  auto it = records_.find(handle.id());
  if (it != records_.end() && it->second->host == &host) stop(handle);
}

// A record does not destroy its coroutine frame by itself, so the frames must be ended here, while
// the tables finish() uses still exist.
Scheduler::~Scheduler() {
  stopAll();
}

SequenceHandle Scheduler::start(Component& host, Sequence sequence, std::string name) {
  // From here on the frame belongs to this function, so a return before the record exists has to
  // destroy it.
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
  // Slots of ended sequences are used again, so the slot tables grow only to the largest number of
  // sequences alive at once.
  if (freeSlots_.empty()) {
    record->slot = static_cast<std::uint32_t>(bySlot_.size());
    bySlot_.push_back(nullptr);
    timedSlot_.push_back(kNotTimed);
  } else {
    record->slot = freeSlots_.back();
    freeSlots_.pop_back();
  }
  bySlot_[record->slot] = record.get();
  handle.promise().record = record.get();
  link<&SequenceRecord::prevHosted, &SequenceRecord::nextHosted>(host.hosted_, *record);
  // An owner that is also the host keeps the sequence in its hosted list alone; finish() tests the
  // same condition when unlinking.
  if (record->owner && record->owner != &host)
    link<&SequenceRecord::prevOwned, &SequenceRecord::nextOwned>(record->owner->owned_, *record);
  SequenceRecord& r = *record;
  // Copied because a sequence that ends before its first wait has its record freed inside
  // resume(). The handle returned is then non-empty but not running.
  const SequenceId id = r.id;
  records_.emplace(id, std::move(record));
  resume(r);
  return SequenceHandle(id);
}

void Scheduler::resume(SequenceRecord& record) {
  // While this is set, stop() only marks the record: a coroutine frame may be destroyed only when
  // suspended. The mark is acted on below, once the body has suspended, and the record may be gone
  // after that.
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
  // The heap entry names its record by slot, so it must go before the slot is freed, or it would
  // later resume the slot's next user. Frame waits may stay behind, since find() rejects their
  // ended id.
  if (timedSlot_[record->slot] != kNotTimed) eraseTimed(timedSlot_[record->slot]);
  bySlot_[record->slot] = nullptr;
  freeSlots_.push_back(record->slot);
  if (record->host) unlink<&SequenceRecord::prevHosted, &SequenceRecord::nextHosted>(record->host->hosted_, *record);
  if (record->owner && record->owner != record->host)
    unlink<&SequenceRecord::prevOwned, &SequenceRecord::nextOwned>(record->owner->owned_, *record);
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

// Works from a list of ids because each stop changes records_, and sorts it so that sequences end
// in the order they started.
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
  // The first timed wait of a frame marks where that frame's serials begin; resumeDue() compares
  // against the mark.
  if (time_.frameCount() != serialsFrame_) {
    serialsFrame_ = time_.frameCount();
    frameFirstSerial_ = nextSerial_;
  }
  record.waitSerial = nextSerial_++;
  pushTimed({time_.gameTicks() + Time::toTicks(seconds), record.waitSerial, record.slot});
}

void Scheduler::scheduleFrame(SequenceRecord& record) {
  record.waitSerial = nextSerial_++;
  frameWaits_.push_back({record.waitSerial, record.id, time_.frameCount()});
}

// Entries reach their final heap position through here, which keeps timedSlot_ in step. The
// parameter is a position in the heap, while entry.slot is the record's own slot.
void Scheduler::placeTimed(std::size_t slot, const TimedEntry& entry) {
  timed_[slot] = entry;
  timedSlot_[entry.slot] = static_cast<std::uint32_t>(slot);
}

void Scheduler::siftUp(std::size_t slot) {
  const TimedEntry entry = timed_[slot];
  while (slot > 0) {
    // Positions 1 to 4 have parent 0 and 5 to 8 have parent 1, so an entry at 6 is compared with
    // 1, then 0.
    const std::size_t parent = (slot - 1) / 4;
    if (!(entry < timed_[parent])) break;
    placeTimed(slot, timed_[parent]);
    slot = parent;
  }
  placeTimed(slot, entry);
}

void Scheduler::siftDown(std::size_t slot) {
  const TimedEntry entry = timed_[slot];
  const std::size_t n = timed_.size();
  for (;;) {
    // The children of position 2 are 9 to 12, cut off at the end of the heap.
    const std::size_t first = slot * 4 + 1;
    if (first >= n) break;
    std::size_t best = first;
    for (std::size_t c = first + 1; c < std::min(first + 4, n); ++c)
      if (timed_[c] < timed_[best]) best = c;
    if (!(timed_[best] < entry)) break;
    placeTimed(slot, timed_[best]);
    slot = best;
  }
  placeTimed(slot, entry);
}

void Scheduler::pushTimed(const TimedEntry& entry) {
  timed_.push_back(entry);
  siftUp(timed_.size() - 1);
}

void Scheduler::eraseTimed(std::size_t slot) {
  timedSlot_[timed_[slot].slot] = kNotTimed;
  const TimedEntry last = timed_.back();
  timed_.pop_back();
  if (slot == timed_.size()) return;
  placeTimed(slot, last);
  // The entry filling the gap comes from the end of the heap, perhaps another branch, so it can be
  // smaller than its new parent. With 50 at position 1, a 20 moved from position 9 to 5 has to
  // rise.
  if (slot > 0 && last < timed_[(slot - 1) / 4])
    siftUp(slot);
  else
    siftDown(slot);
}

void Scheduler::resumeDue() {
  const Ticks now = time_.gameTicks();
  const std::int64_t frame = time_.frameCount();
  // Earliest first. Waits that began this frame are set aside and go back in after the
  // loop, to resume in a later frame; whatever a resumed sequence starts or stops
  // changes the queue, so the front is read afresh each time.
  while (!timed_.empty() && timed_.front().deadline <= now) {
    const TimedEntry entry = timed_.front();
    eraseTimed(0);
    SequenceRecord& record = *bySlot_[entry.slot];
    // A wait begun in this pass may already be due; resuming it here could keep the loop going
    // without end. It is parked by id because its sequence may end before it is put back.
    if (serialsFrame_ == frame && entry.serial >= frameFirstSerial_)
      parkedTimed_.emplace_back(record.id, entry);
    else
      resume(record);
  }
  for (auto& [id, entry] : parkedTimed_)
    if (SequenceRecord* record = find(id, entry.serial)) {
      entry.slot = record->slot;
      pushTimed(entry);
    }
  parkedTimed_.clear();

  dueFrames_.clear();
  std::size_t kept = 0;
  for (const FrameEntry& e : frameWaits_) {
    // In frame 7, waits from frame 6 are due and those from 7 are kept. The due ones are copied
    // out before any resumes, since a resumed sequence may add to frameWaits_.
    if (e.frame == frame)
      frameWaits_[kept++] = e;
    else
      dueFrames_.push_back(e);
  }
  frameWaits_.resize(kept);
  for (const FrameEntry& e : dueFrames_)
    if (SequenceRecord* record = find(e.id, e.serial)) resume(*record);
}

std::vector<std::string> Scheduler::liveNames() const {
  std::vector<std::pair<SequenceId, std::string>> named;
  for (const auto& [id, record] : records_) named.emplace_back(id, record->name);
  // Ids are unique and rise with each start, so the names come out in starting order.
  std::sort(named.begin(), named.end());
  std::vector<std::string> names;
  names.reserve(named.size());
  for (auto& [id, name] : named) names.push_back(std::move(name));
  return names;
}

}  // namespace sp
