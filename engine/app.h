#pragma once
// Application services: internet reachability, links, quitting, the screen's sleep
// timeout, the local date and a seeded random source. This class is the headless
// form that tests and the runner drive; the desktop game overrides what it must.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sp {

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalArea };

struct Date {
  int year = 2026, month = 1, day = 1;
  // 1 for 1 January up to 365, or 366 in a leap year, for 31 December.
  int dayOfYear() const;
  bool valid() const;
  static bool isLeapYear(int year);
  // "YYYY-MM-DD" (years 1 to 9999, month and day of one or two digits), a valid date.
  static std::optional<Date> parse(std::string_view text);
  friend bool operator==(const Date&, const Date&) = default;
};

enum class SleepTimeout { SystemSetting, NeverSleep };

class App {
 public:
  explicit App(std::uint64_t seed = 1) : random_(seed) {}
  virtual ~App() = default;

  virtual Reachability reachability() const { return reachability_; }
  void setReachability(Reachability r) { reachability_ = r; }

  // Opens a link in the platform's handler; the headless form only records it.
  virtual bool openUrl(const std::string& url);
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

  virtual void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  virtual void setSleepTimeout(SleepTimeout t) { sleepTimeout_ = t; }
  SleepTimeout sleepTimeout() const { return sleepTimeout_; }

  // While the platform holds the screen (a full-screen ad, the app in the background)
  // the game is suspended: its time stands still and input does not reach it. Each
  // holder keeps a Suspension; the game resumes when the last one is released. A
  // Suspension may outlive its App: it then does nothing.
  class [[nodiscard]] Suspension {
   public:
    Suspension() = default;
    Suspension(Suspension&& other) noexcept = default;
    Suspension& operator=(Suspension&& other) noexcept;
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;
    ~Suspension() { release(); }
    void release();
    bool held() const { return !holds_.expired(); }

   private:
    friend class App;
    explicit Suspension(std::weak_ptr<int> holds) : holds_(std::move(holds)) {}
    std::weak_ptr<int> holds_;
  };
  Suspension suspend();
  bool suspended() const { return *holds_ > 0; }

  virtual Date localDate() const { return date_; }
  void setLocalDate(Date d) { date_ = d; }

  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int randomRange(int minInclusive, int maxExclusive);
  float randomValue();  // uniform in [0, 1)
  void seed(std::uint64_t seed) { random_.seed(seed); }

 protected:
  std::vector<std::string> openedUrls_;

 private:
  Reachability reachability_ = Reachability::ViaLocalArea;
  bool quitRequested_ = false;
  SleepTimeout sleepTimeout_ = SleepTimeout::SystemSetting;
  Date date_{};
  std::mt19937_64 random_;
  std::shared_ptr<int> holds_ = std::make_shared<int>(0);
};

}  // namespace sp
