/*
 * Simulates rewarded video around one shared core that holds the clock, the placements, the
 * playing video, the listeners and a queue of notes. Calls such as show() change that state at
 * once but only queue what listeners should hear; update() moves the clock, applies what has
 * fallen due and then empties the queue. Before initialize(), show() is refused and no placement
 * counts as ready. Registrations hold the core weakly, so they may outlive the SDK.
 */
#include "ads/sdk/video_ads.h"

#include <algorithm>
#include <utility>

#include "engine/time.h"

namespace sp::sdk {

namespace detail {

struct VideoCore {
  struct Placement {
    bool ready = false;
    std::optional<Ticks> readyAt;
  };
  struct Note {
    enum class Kind { Ready, Started, Error, Finished } kind;
    std::string placement;
    VideoResult result = VideoResult::Failed;
    VideoError error = VideoError::ShowError;
    std::string message;
  };
  struct Entry {
    std::uint64_t id;
    VideoListener* listener;
  };

  VideoAdsOptions options;
  Ticks now = 0;
  bool initialized = false;
  std::string gameId;
  bool testMode = false;
  std::map<std::string, Placement, std::less<>> placements;
  std::optional<std::string> playing;
  Ticks playingSince = 0;
  std::deque<Note> notes;
  std::vector<Entry> listeners;
  std::uint64_t lastListenerId = 0;
  std::function<void(bool playing)> fullScreen;

  // Restarts the wait from the current clock: at 10 s with a 1 s delay, the first update to reach
  // 11 s readies the placement. A negative delay leaves no timer running.
  void scheduleReady(Placement& p) {
    p.ready = false;
    p.readyAt.reset();
    if (options.readyAfterSeconds >= 0) p.readyAt = now + Time::toTicks(options.readyAfterSeconds);
  }
  void finish(VideoResult result) {
    if (!playing) return;
    notes.push_back({Note::Kind::Finished, *playing, result, {}, {}});
    if (auto it = placements.find(*playing); it != placements.end()) scheduleReady(it->second);
    // Cleared before the hook runs, so a hook that calls show() does not find this video still
    // playing.
    playing.reset();
    if (fullScreen) fullScreen(false);
  }
  void remove(std::uint64_t id) {
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [&](const Entry& e) { return e.id == id; }),
                    listeners.end());
  }
};

}  // namespace detail

// --- registration --------------------------------------------------------------

ListenerRegistration::ListenerRegistration(ListenerRegistration&& other) noexcept
    : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}

ListenerRegistration& ListenerRegistration::operator=(ListenerRegistration&& other) noexcept {
  if (this != &other) {
    // Drops the entry held so far; without this the old listener would stay registered with no
    // registration left to end it.
    reset();
    core_ = std::move(other.core_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void ListenerRegistration::reset() {
  // The lock fails once the SDK is gone, and then there is no entry left to remove.
  if (auto core = core_.lock()) core->remove(id_);
  core_.reset();
  id_ = 0;
}

bool ListenerRegistration::active() const {
  auto core = core_.lock();
  return core && std::any_of(core->listeners.begin(), core->listeners.end(),
                             [&](const detail::VideoCore::Entry& e) { return e.id == id_; });
}

// --- the SDK -------------------------------------------------------------------

VideoAds::VideoAds(VideoAdsOptions options) : core_(std::make_shared<detail::VideoCore>()) {
  core_->options = std::move(options);
}

VideoAds::~VideoAds() = default;

VideoAdsOptions& VideoAds::options() {
  return core_->options;
}
bool VideoAds::isSupported() const {
  return core_->options.supported;
}
bool VideoAds::isInitialized() const {
  return core_->initialized;
}
const std::string& VideoAds::gameId() const {
  return core_->gameId;
}
bool VideoAds::testMode() const {
  return core_->testMode;
}
std::optional<std::string> VideoAds::playing() const {
  return core_->playing;
}
std::size_t VideoAds::listenerCount() const {
  return core_->listeners.size();
}

// Only the first call on a supported platform takes effect. The placement list is read here alone,
// so names added to the options later are not picked up.
void VideoAds::initialize(std::string gameId, bool testMode) {
  auto& c = *core_;
  if (!c.options.supported || c.initialized) return;
  c.initialized = true;
  c.gameId = std::move(gameId);
  c.testMode = testMode;
  for (const auto& name : c.options.placements) c.scheduleReady(c.placements[name]);
}

bool VideoAds::isReady(std::string_view placementId) const {
  if (!core_->initialized) return false;
  auto it = core_->placements.find(placementId);
  return it != core_->placements.end() && it->second.ready;
}

void VideoAds::show(std::string_view placementId) {
  auto& c = *core_;
  using Kind = detail::VideoCore::Note::Kind;
  const std::string id(placementId);
  // A refused show still ends in a Finished note with Failed, queued after the error, so a caller
  // waiting for the outcome gets one.
  auto refuse = [&](VideoError error, std::string message) {
    c.notes.push_back({Kind::Error, id, VideoResult::Failed, error, std::move(message)});
    c.notes.push_back({Kind::Finished, id, VideoResult::Failed, error, {}});
  };
  if (!c.initialized) return refuse(VideoError::NotInitialized, "the video ads SDK is not initialised");
  if (c.playing) {  // the one playing still ends as usual
    // No Finished note here: it could carry the same placement as the running video, and listeners
    // would take it for that video's end.
    c.notes.push_back({Kind::Error, id, VideoResult::Failed, VideoError::ShowError, "a video is already playing"});
    return;
  }
  auto it = c.placements.find(placementId);
  if (it == c.placements.end()) return refuse(VideoError::InvalidPlacement, "no placement '" + id + "'");
  if (!it->second.ready) return refuse(VideoError::NotReady, "placement '" + id + "' is not ready");
  it->second.ready = false;
  c.playing = id;
  c.playingSince = c.now;
  c.notes.push_back({Kind::Started, id, VideoResult::Finished, {}, {}});
  if (c.fullScreen) c.fullScreen(true);
}

// Keeps the bare address, so the listener must outlive its registration or be removed first.
// Adding it twice makes it hear each note twice.
ListenerRegistration VideoAds::addListener(VideoListener& listener) {
  const std::uint64_t id = ++core_->lastListenerId;
  core_->listeners.push_back({id, &listener});
  return ListenerRegistration(core_, id);
}

void VideoAds::removeListener(VideoListener& listener) {
  auto& ls = core_->listeners;
  ls.erase(std::remove_if(ls.begin(), ls.end(), [&](const auto& e) { return e.listener == &listener; }), ls.end());
}

void VideoAds::onFullScreen(std::function<void(bool playing)> hook) {
  core_->fullScreen = std::move(hook);
}

// Also creates a placement that was not configured. Ready is queued only on the change, so calling
// again while it is ready notifies nobody.
void VideoAds::makeReady(std::string placementId) {
  auto& p = core_->placements[placementId];
  p.readyAt.reset();
  if (!p.ready) {
    p.ready = true;
    core_->notes.push_back({detail::VideoCore::Note::Kind::Ready, std::move(placementId), {}, {}, {}});
  }
}

bool VideoAds::finishShown(VideoResult result) {
  if (!core_->playing) return false;
  core_->finish(result);
  return true;
}

void VideoAds::raiseError(VideoError error, std::string message) {
  core_->notes.push_back({detail::VideoCore::Note::Kind::Error, {}, VideoResult::Failed, error, std::move(message)});
}

// Delivery comes last, so a timer or video end that falls due here is notified in this same call.
// With videoSeconds at 5 and a 1 s delay, a video started at 10 s and ended by the update at
// exactly 15 s has its placement ready again from 16 s.
void VideoAds::update(double realSeconds) {
  auto& c = *core_;
  using Kind = detail::VideoCore::Note::Kind;
  c.now += Time::toTicks(realSeconds);
  if (c.initialized)
    for (auto& [name, p] : c.placements)
      if (p.readyAt && c.now >= *p.readyAt) {
        p.readyAt.reset();
        p.ready = true;
        c.notes.push_back({Kind::Ready, name, {}, {}, {}});
      }
  if (c.playing && c.options.videoSeconds > 0 && c.now >= c.playingSince + Time::toTicks(c.options.videoSeconds))
    c.finish(VideoResult::Finished);

  // A listener may add or remove listeners, or queue more notes (those wait for the
  // next update): deliver this batch, finding each listener afresh before each call.
  auto notes = std::move(c.notes);
  c.notes.clear();
  for (const auto& note : notes) {
    // Taken afresh for each note: a listener added while one note goes out misses that note but
    // hears the rest of the batch, and one removed is skipped by the lookup below.
    std::vector<std::uint64_t> ids;
    for (const auto& e : c.listeners) ids.push_back(e.id);
    for (std::uint64_t id : ids) {
      auto it = std::find_if(c.listeners.begin(), c.listeners.end(), [&](const auto& e) { return e.id == id; });
      if (it == c.listeners.end()) continue;
      // Bound before the call, since the callback may change the vector and invalidate the
      // iterator.
      VideoListener& l = *it->listener;
      switch (note.kind) {
        case Kind::Ready: l.onVideoReady(note.placement); break;
        case Kind::Started: l.onVideoStarted(note.placement); break;
        case Kind::Error: l.onVideoError(note.error, note.message); break;
        case Kind::Finished: l.onVideoFinished(note.placement, note.result); break;
      }
    }
  }
}

}  // namespace sp::sdk
