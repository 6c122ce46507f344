#pragma once
// Stand-in for the platform's rewarded-video ads SDK. Main-thread only, no network.
// Placements become ready some pumped time after initialisation (and again after
// each video), or when a test says so; a shown video ends when the player or a test
// finishes, skips or fails it, or after a set length. Every notification is queued
// and delivered at the next update() to the listeners registered at that moment.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sp::sdk {

enum class VideoResult { Finished, Skipped, Failed };
enum class VideoError { NotInitialized, NotReady, InvalidPlacement, ShowError };

class VideoListener {
 public:
  virtual ~VideoListener() = default;
  virtual void onVideoReady(const std::string& placementId) = 0;
  virtual void onVideoStarted(const std::string& placementId) = 0;
  virtual void onVideoError(VideoError error, const std::string& message) = 0;
  virtual void onVideoFinished(const std::string& placementId, VideoResult result) = 0;
};

namespace detail {
struct VideoCore;
}

// A listener stays registered exactly as long as its registration lives: keep it
// in the listener, so a listener that is gone can never be notified.
class [[nodiscard]] ListenerRegistration {
 public:
  ListenerRegistration() = default;
  ListenerRegistration(ListenerRegistration&& other) noexcept;
  ListenerRegistration& operator=(ListenerRegistration&& other) noexcept;
  ListenerRegistration(const ListenerRegistration&) = delete;
  ListenerRegistration& operator=(const ListenerRegistration&) = delete;
  ~ListenerRegistration() { reset(); }

  void reset();
  bool active() const;

 private:
  friend class VideoAds;
  ListenerRegistration(std::weak_ptr<detail::VideoCore> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}
  std::weak_ptr<detail::VideoCore> core_;
  std::uint64_t id_ = 0;
};

struct VideoAdsOptions {
  bool supported = true;
  // The placements configured for the game on the SDK's side.
  std::vector<std::string> placements{"default", "rewardedVideo"};
  double readyAfterSeconds = 1.0;  // negative: only makeReady() readies a placement
  double videoSeconds = 0;         // 0: a video plays until finishShown()
};

class VideoAds {
 public:
  static constexpr std::string_view kDefaultPlacement = "default";

  explicit VideoAds(VideoAdsOptions options = {});
  ~VideoAds();
  VideoAds(const VideoAds&) = delete;
  VideoAds& operator=(const VideoAds&) = delete;

  bool isSupported() const;
  bool isInitialized() const;
  void initialize(std::string gameId, bool testMode);
  bool isReady() const { return isReady(kDefaultPlacement); }
  bool isReady(std::string_view placementId) const;
  void show() { show(kDefaultPlacement); }
  void show(std::string_view placementId);

  ListenerRegistration addListener(VideoListener& listener);
  void removeListener(VideoListener& listener);

  void update(double realSeconds);
  // Told when a video starts playing (true) and when it ends (false).
  void onFullScreen(std::function<void(bool playing)> hook);

  // State, for the renderer and tests.
  const std::string& gameId() const;
  bool testMode() const;
  std::optional<std::string> playing() const;
  std::size_t listenerCount() const;

  // Test controls (the desktop game's skip button uses finishShown too).
  VideoAdsOptions& options();
  void makeReady(std::string placementId);
  bool finishShown(VideoResult result);  // false when no video is playing
  void raiseError(VideoError error, std::string message);

 private:
  std::shared_ptr<detail::VideoCore> core_;
};

}  // namespace sp::sdk
