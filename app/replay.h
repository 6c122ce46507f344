#pragma once
// Exact replays: a recording holds how a run was started (seed, date, step, the store's
// keys, what played it) and what each frame took from outside wherever it changed: the
// engine's input, the frame's step (a browser's frames vary), the screen, the host's
// pause (a hidden tab), and what the pointer pressed, dragged or scrolled in the
// interface. Played back under the same start it gives the same run, which the state
// hashes taken every N frames prove, or show where it departed.
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/app.h"
#include "engine/input.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/screen.h"

namespace sp {
class Component;
class Engine;
namespace sdk {
class AdsPlatform;
}
}  // namespace sp

namespace sp::sim {

// The game's state, cut per object and field so that a difference can be named.
struct StateHash {
  enum Field : std::uint8_t { Active, Position, Rotation, Scale, HitPoints, Ammo, kFields };
  using Fields = std::array<std::uint32_t, kFields>;
  struct Part {
    std::uint64_t key = 0;  // the object's path and its rank among objects of that path
    std::string name;       // the path (or "(scene)", "(time)", "(store)"); not written to a file
    Fields fields{};
    bool operator==(const Part& o) const { return key == o.key && fields == o.fields; }
  };
  std::uint64_t total = 0;
  std::vector<Part> parts;
  static StateHash of(Engine& engine);
};
const char* fieldName(StateHash::Field field);

struct Recording {
  std::string version;
  std::string platform;  // the processor and maths library of the build that recorded
  std::uint64_t seed = 1;
  std::string date;  // YYYY-MM-DD
  double step = 1.0 / 60.0;
  bool offline = false;
  std::string locale;  // the system's or browser's, which picks the language unless the store holds one
  // How the run was played: "autoplay MODE LEVELS PROFILE ATTEMPTS", "script PATH",
  // "frames N" or "window".
  std::string session;
  int hashEvery = 0;
  std::vector<Prefs::Entry> store;
  struct Change {
    long long frame = 0;
    Input::State state;
    double step = 1.0 / 60.0;  // the real step handed to the engine
    ScreenLayout screen;
    bool hostPaused = false;  // the host held the game (the tab hidden)
    bool operator==(const Change& o) const {
      return state == o.state && step == o.step && screen == o.screen && hostPaused == o.hostPaused;
    }
  };
  std::vector<Change> inputs;  // the frames whose input differs from the frame before
  // What the pointer did to the interface before a frame: the host's router works on
  // the widgets themselves, not through the engine's input.
  struct Action {
    enum Kind : std::uint8_t { Press, Toggle, Slide, Scroll, Ad, kKinds };
    long long frame = 0;
    Kind kind = Press;
    int rank = 0;      // among the scene's objects of that path
    Vec2 value{0, 0};  // the slider's value (x), the list's position
    std::string path;  // "SCENE:OBJECT", or the ads stand-in's button (close, finish, skip)
  };
  std::vector<Action> actions;
  struct Checkpoint {
    long long frame = 0;
    std::uint64_t total = 0;
    // The objects whose fields changed since the hash before (all of them in the first),
    // and those that went.
    std::vector<std::pair<std::uint64_t, StateHash::Fields>> changed;
    std::vector<std::uint64_t> removed;
  };
  std::vector<Checkpoint> checkpoints;
  long long frames = 0;

  // The text form; load() names the byte offset of what it cannot read.
  std::string text() const;
  bool save(const std::string& path, std::string& error) const;
  static std::optional<Recording> load(const std::string& path, std::string& error);
};

// A recording's header for a run that starts now: the version, and the store as the
// game opened it.
Recording startRecording(Engine& engine, std::uint64_t seed, const std::string& date, double step, std::string session,
                         int hashEvery);
// The store a replay starts from: the recorded keys, in memory (a replay saves nothing).
std::function<std::unique_ptr<Prefs>(Log&)> recordedStore(const Recording& recording);
// Why this build does not play `recording` (another version made it, or a build that
// rounds its maths differently); empty when it does.
std::string refusal(const Recording& recording, const std::string& path);

// Between a host's frames: records the input as the frame is about to read it, or sets
// it from a recording, and takes the hashes after the frame.
class Tape {
 public:
  enum class Mode { Record, Replay };
  Tape(Mode mode, Recording recording) : mode_(mode), rec_(std::move(recording)) {}
  Mode mode() const { return mode_; }
  Recording& recording() { return rec_; }
  // Before the engine's frame, with the input as the host left it: a recording keeps it
  // and `step`; a replay does to the interface what the recording did, then sets the
  // input, the screen, the pause and `step` as they were.
  void beforeFrame(Engine& engine, sdk::AdsPlatform& ads, double& step);
  // Recording: the pointer pressed a button or toggle, dragged a slider to `value.x` or
  // scrolled a list to `value`, before the coming frame.
  void pointerActed(Engine& engine, Component& widget, Vec2 value);
  // Recording: an ads stand-in's button ("close", "finish", "skip") was pressed.
  void adActed(const std::string& button);
  // Recording: whether the host holds the game paused from now (the tab is hidden).
  bool hostPaused = false;
  // After the frame: a hash every hashEvery frames; false once a replay has departed
  // (departure() says where and what).
  bool afterFrame(Engine& engine);
  long long frames() const { return frame_; }
  bool ended() const { return mode_ == Mode::Replay && frame_ >= rec_.frames; }
  const std::string& departure() const { return departure_; }
  // Printed hashes ("hash FRAME HEX") go here when set.
  std::FILE* hashOut = nullptr;

 private:
  Mode mode_;
  Recording rec_;
  long long frame_ = 0;
  std::size_t nextInput_ = 0, nextCheckpoint_ = 0, nextAction_ = 0;
  std::optional<Recording::Change> last_;
  std::optional<App::Suspension> held_;                           // a replay's pause of the host
  std::unordered_map<std::uint64_t, StateHash::Fields> current_;  // every object at the last hash
  std::string departure_;
};

}  // namespace sp::sim
