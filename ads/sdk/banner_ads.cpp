/*
 * Simulates a banner and interstitial SDK in memory. The handles given to the game hold only an id
 * and a weak link to a shared AdTable, so they fall silent once their ad or the SDK is gone.
 * update() drives everything from its own clock: it finishes loads, closes interstitials and then
 * calls the closed handlers. Initialisation callbacks come from a worker thread instead, with
 * their state guarded by init_.mutex. The table has no lock, so ad calls and update() belong on
 * one thread.
 */
#include "ads/sdk/banner_ads.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/executor.h"
#include "engine/time.h"

namespace sp::sdk {

namespace detail {

// The SDK's own record of every live ad; the handles reach it by id.
struct AdTable {
  struct Banner {
    BannerState state;
    Ticks loadDue = 0;
    // Decided when the load is requested and applied when it falls due.
    bool loadFails = false;
  };
  struct Inter {
    InterstitialState state;
    Ticks loadDue = 0;
    bool loadFails = false;
    std::vector<AdEventHandler> closedHandlers;
  };

  BannerAdsOptions options;
  // Advances only in update(), so loads and timed closes stand still when no frames are pumped.
  Ticks now = 0;
  AdId lastId = 0;
  std::map<AdId, Banner> banners;
  std::map<AdId, Inter> interstitials;
  std::optional<AdId> open;
  Ticks openedAt = 0;
  // Interstitials that have closed but whose handlers have not run yet; update() empties it.
  std::vector<AdId> closedQueue;
  int failNextAny = 0;
  std::vector<std::string> failNextUnits;
  std::function<void(bool open)> fullScreen;

  // Consumes a "next load fails" control that applies to this unit.
  bool takeFailure(const std::string& unitId) {
    // Unconditional failures come first and use up no armed one. An armed failure for this very
    // unit is then spent before a general one: with one of each waiting, loading that unit leaves
    // the general one for the next load.
    if (!isWellFormedUnitId(unitId) || options.loadsFail) return true;
    auto it = std::find(failNextUnits.begin(), failNextUnits.end(), unitId);
    if (it != failNextUnits.end()) {
      failNextUnits.erase(it);
      return true;
    }
    if (failNextAny > 0) {
      --failNextAny;
      return true;
    }
    return false;
  }
  // Even with a latency of zero the ad becomes loaded in the next update(), not inside loadAd().
  Ticks loadDue() const { return now + Time::toTicks(options.loadLatencySeconds); }

  void setOpen(std::optional<AdId> id) {
    // The hook hears only changes between open and closed, and open is set before the call, so the
    // hook sees the new state.
    const bool changed = open.has_value() != id.has_value();
    open = id;
    if (changed && fullScreen) fullScreen(open.has_value());
  }
  void close() {
    if (!open) return;
    // Queued before setOpen clears the id. The handlers wait for update(), so they do not run
    // inside the call that closed the ad.
    closedQueue.push_back(*open);
    setOpen(std::nullopt);
  }
};

}  // namespace detail

namespace {

bool digits(std::string_view s, std::size_t count) {
  return s.size() == count &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// Accepts the "/" form that the settings check demands of unit ids; an app id, written with "~",
// fails. An ill-formed id can still create an ad, but its loads fail through takeFailure().
bool isWellFormedUnitId(std::string_view unitId) {
  constexpr std::string_view kPrefix = "tirva-app-";
  if (unitId.substr(0, kPrefix.size()) != kPrefix) return false;
  const std::string_view rest = unitId.substr(kPrefix.size());
  const auto slash = rest.find('/');
  return slash != std::string_view::npos && digits(rest.substr(0, slash), 16) && digits(rest.substr(slash + 1), 10);
}

void MainThreadDispatcher::runOnMainThread(std::function<void()> action) {
  // Once shutdown() has cleared the executor, actions are dropped.
  if (executor_) executor_->post(std::move(action));
}

// --- banner view ---------------------------------------------------------------

void BannerView::loadAd(const AdRequest& request) {
  auto table = table_.lock();
  if (!table) return;
  auto it = table->banners.find(id_);
  if (it == table->banners.end()) return;
  auto& b = it->second;
  b.state.request = request;
  b.state.loading = true;
  // A reload drops the ad already loaded: the view counts as not loaded until the new request
  // falls due.
  b.state.loaded = false;
  b.loadDue = table->loadDue();
  b.loadFails = table->takeFailure(b.state.unitId);
}

// Visibility is kept apart from loading, so hiding works before the load finishes and lasts
// through it.
void BannerView::hide() {
  if (auto table = table_.lock())
    if (auto it = table->banners.find(id_); it != table->banners.end()) it->second.state.visible = false;
}

void BannerView::show() {
  if (auto table = table_.lock())
    if (auto it = table->banners.find(id_); it != table->banners.end()) it->second.state.visible = true;
}

void BannerView::setPosition(AdPosition position) {
  if (auto table = table_.lock())
    if (auto it = table->banners.find(id_); it != table->banners.end()) it->second.state.position = position;
}

void BannerView::destroy() {
  if (auto table = table_.lock()) table->banners.erase(id_);
  // With the link cut, later calls on this handle do nothing and state() is empty; a second
  // destroy() is harmless.
  table_.reset();
}

std::optional<BannerState> BannerView::state() const {
  if (auto table = table_.lock())
    if (auto it = table->banners.find(id_); it != table->banners.end()) return it->second.state;
  return std::nullopt;
}

bool BannerView::isLoaded() const {
  const auto s = state();
  return s && s->loaded;
}

bool BannerView::isVisible() const {
  const auto s = state();
  return s && s->visible;
}

AdPosition BannerView::position() const {
  const auto s = state();
  return s ? s->position : AdPosition::TopCentre;
}

// --- interstitial --------------------------------------------------------------

void Interstitial::addClosedHandler(AdEventHandler handler) {
  // An empty std::function would throw when update() called it.
  if (!handler) return;
  if (auto table = table_.lock())
    if (auto it = table->interstitials.find(id_); it != table->interstitials.end())
      it->second.closedHandlers.push_back(std::move(handler));
}

void Interstitial::loadAd(const AdRequest& request) {
  auto table = table_.lock();
  if (!table) return;
  auto it = table->interstitials.find(id_);
  if (it == table->interstitials.end()) return;
  auto& i = it->second;
  i.state.request = request;
  i.state.loading = true;
  i.state.loaded = false;
  i.loadDue = table->loadDue();
  i.loadFails = table->takeFailure(i.state.unitId);
}

bool Interstitial::isLoaded() const {
  const auto s = state();
  return s && s->loaded;
}

void Interstitial::show() {
  auto table = table_.lock();
  // One interstitial at a time: while another is open the call is ignored and this ad stays
  // loaded.
  if (!table || table->open) return;
  auto it = table->interstitials.find(id_);
  if (it == table->interstitials.end() || !it->second.state.loaded) return;
  // Showing uses the ad up; a second show needs another loadAd().
  it->second.state.loaded = false;
  table->openedAt = table->now;
  table->setOpen(id_);
}

void Interstitial::destroy() {
  if (auto table = table_.lock()) {
    // If the ad was already closed and is waiting in closedQueue, its handlers are lost too:
    // update() no longer finds the id.
    table->interstitials.erase(id_);
    // Its full-screen ad goes with it, without a closed event.
    if (table->open == id_) table->setOpen(std::nullopt);
  }
  table_.reset();
}

std::optional<InterstitialState> Interstitial::state() const {
  if (auto table = table_.lock())
    if (auto it = table->interstitials.find(id_); it != table->interstitials.end()) return it->second.state;
  return std::nullopt;
}

// --- the SDK -------------------------------------------------------------------

BannerAds::BannerAds(MainThreadExecutor& executor, BannerAdsOptions options)
    : table_(std::make_shared<detail::AdTable>()), dispatcher_(executor) {
  table_->options = options;
}

BannerAds::~BannerAds() {
  shutdown();
}

BannerAdsOptions& BannerAds::options() {
  // A live reference: a change applies to later loads, but the initialisation delay is read only
  // at the first initialize().
  return table_->options;
}

// The first call fixes the deadline and starts the thread; later calls only add their callback to
// the pending list. After shutdown() a callback is discarded without being called.
void BannerAds::initialize(std::function<void(const InitStatus&)> onComplete) {
  std::unique_lock lock(init_.mutex);
  if (init_.stop) return;
  if (!init_.requested) {
    init_.requested = true;
    if (init_.completeNow)
      init_.deadline = init_.now;
    else if (table_->options.initCompletes)
      init_.deadline = init_.now + Time::toTicks(table_->options.initDelaySeconds);
#ifndef __EMSCRIPTEN__
    init_.thread = std::thread([this] { runWorker(); });
#endif
  }
  if (onComplete) {
    init_.pending.push_back(std::move(onComplete));
    ++init_.handedIn;
  }
  const bool due = init_.due();
  lock.unlock();
  // Notified after unlocking, so the woken thread does not run straight into a held mutex.
  if (due) init_.wake.notify_one();
}

bool BannerAds::initializeRequested() const {
  std::lock_guard lock(init_.mutex);
  return init_.requested;
}

void BannerAds::runWorker() {
  std::unique_lock lock(init_.mutex);
  for (;;) {
    // Condition variables can wake for no reason, so both conditions are checked again after each
    // wait.
    while (!init_.stop && !init_.due()) {
      init_.wake.wait(lock);
      ++init_.wakes;
    }
    if (init_.stop) return;
    deliverDue(lock);
  }
}

// Entered and left with the lock held, but the callbacks run without it, so a callback may call
// initialize() or other locking methods without deadlock. A callback handed in meanwhile goes into
// the emptied pending list for a later batch.
void BannerAds::deliverDue(std::unique_lock<std::mutex>& lock) {
  auto batch = std::move(init_.pending);
  init_.pending.clear();
  lock.unlock();
  for (auto& callback : batch) callback(InitStatus{});
  const std::size_t count = batch.size();
  batch.clear();  // what the callbacks captured is released here, on the delivering thread
  lock.lock();
  // Counted after the callbacks have run and their captures are released, so a waiter that sees
  // the counts match knows both are done.
  init_.handedOut += count;
  init_.delivered.notify_all();
}

void BannerAds::completeInitializationNow() {
  bool due = false;
  {
    std::lock_guard lock(init_.mutex);
    // Remembered as well as applied, so a call made before initialize() still takes effect: the
    // first request then gets the current time as its deadline.
    init_.completeNow = true;
    if (init_.requested) init_.deadline = init_.now;
    due = init_.due();
  }
  if (due) init_.wake.notify_one();
}

bool BannerAds::awaitInitCallbacks(std::chrono::milliseconds timeout) {
  std::unique_lock lock(init_.mutex);
  // True at once when nothing is outstanding, false on timeout. It covers the callbacks only;
  // actions they posted to the main thread may still be waiting.
  return init_.delivered.wait_for(lock, timeout, [this] { return init_.handedOut == init_.handedIn; });
}

std::uint64_t BannerAds::workerWakes() const {
  std::lock_guard lock(init_.mutex);
  return init_.wakes;
}

// The order matters: stop is set under the lock so the worker cannot miss it between its check and
// its wait; the lock is released before the join because the worker needs it to leave; the
// executor is cleared last, since a callback in progress may still post. A second call finds no
// thread to join. It must not run on the worker itself, which would be joining itself.
void BannerAds::shutdown() {
  {
    std::lock_guard lock(init_.mutex);
    init_.stop = true;
    init_.pending.clear();
  }
  init_.wake.notify_all();
  if (init_.thread.joinable()) init_.thread.join();
  dispatcher_.executor_ = nullptr;
}

std::unique_ptr<BannerView> BannerAds::createBanner(std::string unitId, AdSize size, AdPosition position) {
  // Ids start at 1, are shared with the interstitials and are not reused, so an old handle cannot
  // reach a newer ad.
  const AdId id = ++table_->lastId;
  auto& b = table_->banners[id];
  b.state.id = id;
  b.state.unitId = unitId;
  b.state.size = size;
  b.state.position = position;
  // A new banner view shows itself as soon as it is loaded unless it is hidden.
  b.state.visible = true;
  return std::unique_ptr<BannerView>(new BannerView(table_, id, std::move(unitId)));
}

std::unique_ptr<Interstitial> BannerAds::createInterstitial(std::string unitId) {
  const AdId id = ++table_->lastId;
  auto& i = table_->interstitials[id];
  i.state.id = id;
  i.state.unitId = unitId;
  return std::unique_ptr<Interstitial>(new Interstitial(table_, id, std::move(unitId)));
}

void BannerAds::update(double realSeconds) {
  detail::AdTable& t = *table_;
  t.now += Time::toTicks(realSeconds);
  bool due = false;
  {
    std::unique_lock lock(init_.mutex);
    // The clock is copied under the mutex, so the worker can judge the deadline without touching
    // the unguarded table.
    init_.now = t.now;
    due = init_.due();
#ifdef __EMSCRIPTEN__
    // No threads on the web: the main loop hands the completions out itself, and they
    // reach the game through the main-thread executor as the thread's would.
    if (due && !init_.stop) deliverDue(lock);
    due = false;
#endif
  }
  // The thread sleeps until a completion is due; waking it on every frame only costs.
  if (due) init_.wake.notify_one();
  // With a wait configured, the frame blocks until the callbacks have been delivered or the time
  // is up, which ties the delivery to this frame rather than to thread scheduling.
  if (due && t.options.initDeliveryWaitSeconds > 0)
    awaitInitCallbacks(std::chrono::milliseconds(static_cast<long long>(t.options.initDeliveryWaitSeconds * 1000)));

  for (auto& [id, b] : t.banners)
    if (b.state.loading && t.now >= b.loadDue) {
      b.state.loading = false;
      b.state.loaded = !b.loadFails;
    }
  for (auto& [id, i] : t.interstitials)
    if (i.state.loading && t.now >= i.loadDue) {
      i.state.loading = false;
      i.state.loaded = !i.loadFails;
    }
  // A setting of 0 or less means no timed close: the ad stays up until closeInterstitial() or its
  // own destroy().
  if (t.open && t.options.interstitialCloseAfterSeconds > 0 &&
      t.now >= t.openedAt + Time::toTicks(t.options.interstitialCloseAfterSeconds))
    t.close();

  // A handler may destroy its ad or create others: look each one up afresh and call
  // copies of the handlers, never into the table.
  auto queue = std::move(t.closedQueue);
  // An ad that closes while the handlers run goes into the emptied queue and is handled in the
  // next update.
  t.closedQueue.clear();
  for (AdId id : queue) {
    auto it = t.interstitials.find(id);
    if (it == t.interstitials.end()) continue;
    const auto handlers = it->second.closedHandlers;
    for (const auto& handler : handlers) handler(id, AdEventArgs{});
  }
}

void BannerAds::onFullScreen(std::function<void(bool open)> hook) {
  // There is one hook: setting it replaces the last, and nullptr removes it. It is not told about
  // an ad already open.
  table_->fullScreen = std::move(hook);
}

std::vector<BannerState> BannerAds::banners() const {
  std::vector<BannerState> out;
  for (const auto& [id, b] : table_->banners) out.push_back(b.state);
  return out;
}

std::vector<InterstitialState> BannerAds::interstitials() const {
  std::vector<InterstitialState> out;
  for (const auto& [id, i] : table_->interstitials) out.push_back(i.state);
  return out;
}

std::optional<InterstitialState> BannerAds::openInterstitial() const {
  if (!table_->open) return std::nullopt;
  auto it = table_->interstitials.find(*table_->open);
  if (it == table_->interstitials.end()) return std::nullopt;
  return it->second.state;
}

bool BannerAds::closeInterstitial() {
  if (!table_->open) return false;
  // The full-screen hook runs during this call, the closed handlers only in the next update().
  table_->close();
  return true;
}

void BannerAds::failNextLoad() {
  // The calls add up: two of them make two later loads fail. A failure is spent when loadAd() is
  // called, so loads already under way are not affected.
  ++table_->failNextAny;
}

void BannerAds::failNextLoad(std::string unitId) {
  table_->failNextUnits.push_back(std::move(unitId));
}

}  // namespace sp::sdk
