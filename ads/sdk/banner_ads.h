#pragma once
// Stand-in for the platform's banner-and-interstitial ads SDK, written from what the
// ad manager asks of it. It never touches the network: initialisation completes, and
// loads succeed or fail, after latencies counted in the time the SDK is pumped with
// (update), so a run is the same on every machine.
//
// Threads: the completion callback of initialize() arrives on the SDK's own thread,
// as a real SDK may deliver it (on the web, which has no threads, from update() on the
// main loop); every other call and every ad event is main-thread only. The main-thread
// dispatcher is the one piece that any thread may use.
//
// Ownership: banner views and interstitials belong to whoever created them. They are
// handles onto the SDK's table: once a handle is destroyed (or the SDK is), no event
// of that ad is delivered and every call on the handle does nothing.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sp {
class MainThreadExecutor;
}

namespace sp::sdk {

using AdId = std::uint64_t;

struct AdSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const AdSize&, const AdSize&) = default;
};
inline constexpr AdSize kBannerSize{320, 50};
inline constexpr AdSize kMediumRectangleSize{300, 250};

enum class AdPosition { TopCentre, TopLeft, TopRight };

struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> targeting;
  std::map<std::string, std::string> extras;

  static AdRequest defaultRequest() { return {}; }
  bool isDefault() const { return keywords.empty() && targeting.empty() && extras.empty(); }
};

struct InitStatus {
  bool complete = true;
};

struct AdEventArgs {};
// The sender is the id of the ad, never a pointer: the handler may destroy the ad.
using AdEventHandler = std::function<void(AdId sender, const AdEventArgs& args)>;

// The SDK's published test units: the real form, never paid, always filled.
inline constexpr std::string_view kTestBannerUnitId = "tirva-app-0000000000000000/1111111111";
inline constexpr std::string_view kTestInterstitialUnitId = "tirva-app-0000000000000000/2222222222";

// "tirva-app-" + 16 digits + "/" + 10 digits. Loads of any other unit fail.
bool isWellFormedUnitId(std::string_view unitId);

struct BannerAdsOptions {
  double initDelaySeconds = 0.5;             // from the first initialize() to completion
  bool initCompletes = true;                 // false: the completion never arrives
  double loadLatencySeconds = 1.0;           // from loadAd() to loaded (or failed)
  bool loadsFail = false;                    // every load from now on fails
  double interstitialCloseAfterSeconds = 0;  // 0: an open interstitial waits for closeInterstitial()
  // The update that reaches the completion's time waits (up to this long) until the SDK's
  // thread has delivered it, so the follow-up lands in that same frame on every machine.
  // 0: it arrives whenever the thread gets to it, as with a real SDK.
  double initDeliveryWaitSeconds = 5.0;
};

// What a banner looks like now (the renderer draws these; tests read them).
struct BannerState {
  AdId id = 0;
  std::string unitId;
  AdSize size;
  AdPosition position = AdPosition::TopCentre;
  bool loading = false;
  bool loaded = false;
  bool visible = false;
  std::optional<AdRequest> request;  // of the last load
};

struct InterstitialState {
  AdId id = 0;
  std::string unitId;
  bool loading = false;
  bool loaded = false;
  std::optional<AdRequest> request;
};

namespace detail {
struct AdTable;
}

// Runs an action on the main thread at the end of the current frame. Any thread.
class MainThreadDispatcher {
 public:
  void runOnMainThread(std::function<void()> action);

 private:
  friend class BannerAds;
  explicit MainThreadDispatcher(MainThreadExecutor& executor) : executor_(&executor) {}
  MainThreadExecutor* executor_;  // cleared only after the SDK thread has been joined
};

class BannerView {
 public:
  ~BannerView() { destroy(); }
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  void loadAd(const AdRequest& request);
  void hide();
  void show();
  void setPosition(AdPosition position);
  void destroy();

  AdId id() const { return id_; }
  // Empty once destroyed.
  std::optional<BannerState> state() const;
  bool isLoaded() const;
  bool isVisible() const;
  AdPosition position() const;
  const std::string& unitId() const { return unitId_; }

 private:
  friend class BannerAds;
  BannerView(std::weak_ptr<detail::AdTable> table, AdId id, std::string unitId)
      : table_(std::move(table)), id_(id), unitId_(std::move(unitId)) {}
  std::weak_ptr<detail::AdTable> table_;
  AdId id_;
  std::string unitId_;
};

class Interstitial {
 public:
  ~Interstitial() { destroy(); }
  Interstitial(const Interstitial&) = delete;
  Interstitial& operator=(const Interstitial&) = delete;

  // Called on the main thread when the full-screen ad has been closed.
  void addClosedHandler(AdEventHandler handler);
  void loadAd(const AdRequest& request);
  bool isLoaded() const;
  // Opens the full-screen ad if it is loaded and no other one is open; one use each.
  void show();
  void destroy();

  AdId id() const { return id_; }
  std::optional<InterstitialState> state() const;
  const std::string& unitId() const { return unitId_; }

 private:
  friend class BannerAds;
  Interstitial(std::weak_ptr<detail::AdTable> table, AdId id, std::string unitId)
      : table_(std::move(table)), id_(id), unitId_(std::move(unitId)) {}
  std::weak_ptr<detail::AdTable> table_;
  AdId id_;
  std::string unitId_;
};

class BannerAds {
 public:
  explicit BannerAds(MainThreadExecutor& executor, BannerAdsOptions options = {});
  ~BannerAds();
  BannerAds(const BannerAds&) = delete;
  BannerAds& operator=(const BannerAds&) = delete;

  // The first call starts initialisation; each callback is delivered once, on the
  // SDK's thread, when initialisation has completed.
  void initialize(std::function<void(const InitStatus&)> onComplete);
  bool initializeRequested() const;
  MainThreadDispatcher& mainThread() { return dispatcher_; }

  std::unique_ptr<BannerView> createBanner(std::string unitId, AdSize size, AdPosition position);
  std::unique_ptr<Interstitial> createInterstitial(std::string unitId);

  // Advances the SDK's clock: completes initialisation and loads that are due,
  // auto-closes, then delivers the closed events queued since the last call.
  void update(double realSeconds);
  // Stops the SDK's thread; callbacks not delivered yet never are.
  void shutdown();

  // Told on the main thread when a full-screen ad opens (true) and when it goes (false).
  void onFullScreen(std::function<void(bool open)> hook);

  // What is on screen.
  std::vector<BannerState> banners() const;
  std::vector<InterstitialState> interstitials() const;
  std::optional<InterstitialState> openInterstitial() const;
  // The player closes the open full-screen ad; its closed event follows at the next
  // update. False when none is open.
  bool closeInterstitial();

  // Test controls. Options are read when the step they govern begins.
  BannerAdsOptions& options();
  void failNextLoad();                    // of any unit
  void failNextLoad(std::string unitId);  // of this unit
  // Initialisation completes now, whatever its delay or initCompletes (the runner's
  // "ads init"); called before initialize(), the first one completes at once.
  void completeInitializationNow();
  // Blocks until every completion callback handed in so far has returned, or the
  // timeout has passed (false).
  bool awaitInitCallbacks(std::chrono::milliseconds timeout);
  // How many times the SDK's thread has woken from its wait so far.
  std::uint64_t workerWakes() const;

 private:
  struct InitWorker {
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable delivered;
    std::thread thread;
    std::int64_t now = 0;
    std::optional<std::int64_t> deadline;
    std::vector<std::function<void(const InitStatus&)>> pending;
    std::size_t handedIn = 0;
    std::size_t handedOut = 0;
    std::uint64_t wakes = 0;
    bool requested = false;
    bool completeNow = false;
    bool stop = false;
    // Under the mutex: a completion waits and its time has come.
    bool due() const { return !pending.empty() && deadline && now >= *deadline; }
  };
  void runWorker();
  // Hands the waiting completions out, with the lock released while they run.
  void deliverDue(std::unique_lock<std::mutex>& lock);

  std::shared_ptr<detail::AdTable> table_;
  MainThreadDispatcher dispatcher_;
  InitWorker init_;
};

}  // namespace sp::sdk
