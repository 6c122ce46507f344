#pragma once
// One run of the game: the engine, the ads stand-ins, the content and the build list.
// The desktop game and the headless runner both start it; a restart (as a new process
// would) keeps only the store.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/numbering.h"
#include "engine/app.h"
#include "engine/engine.h"
#include "engine/log_file.h"
#include "game/content_set.h"
#include "game/navmesh_cache.h"

namespace sp::sdk {
class AdsPlatform;
}

namespace sp {

// The scenes of the build, in build order: the main menu is index 0.
namespace scenes {
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* LevelSelection = "LevelSelection";
inline constexpr const char* Loading = "Loading";
inline constexpr const char* ShootingLevels = "ShootingLevels";
inline constexpr const char* ZombiesLevels = "ZombiesLevels";
inline constexpr const char* BombLevels = "BombLevels";

// Each game mode's level scene: the one place that pairs them.
struct ModeScene {
  int mode;
  std::string_view name;
};
inline constexpr std::array<ModeScene, 3> kLevelScenes{{
    {kModeShooting, ShootingLevels},
    {kModeZombies, ZombiesLevels},
    {kModeBomb, BombLevels},
}};
}  // namespace scenes

// The level scene of a game mode; empty for a number that is no mode.
constexpr std::string_view levelSceneOf(int mode) {
  for (const scenes::ModeScene& s : scenes::kLevelScenes)
    if (s.mode == mode) return s.name;
  return {};
}
// Whether `scene` is one of the modes' level scenes.
constexpr bool isLevelScene(std::string_view scene) {
  for (const scenes::ModeScene& s : scenes::kLevelScenes)
    if (s.name == scene) return true;
  return false;
}

struct GameOptions {
  std::optional<std::filesystem::path> storeFile;  // in memory when not given
  // Opens the store another way (the browser's storage); takes the place of storeFile.
  std::function<std::unique_ptr<Prefs>(Log& openLog)> openStore;
  std::uint64_t seed = 1;
  std::optional<Date> date;  // the headless date; the desktop game uses the real one
  bool offline = false;
  // The log's lines from this level up also go to stderr (the hosts: warnings and errors);
  // none when empty, as in tests.
  std::optional<LogLevel> logEcho;
  // The whole log also goes to NAME.log in this folder, rotated (engine/log_file.h):
  // the desktop game's, or the runner's when asked. A folder that fails is a warning.
  struct LogFileOptions {
    std::filesystem::path dir;
    std::string name;
    LogFileLimits limits;
  };
  std::optional<LogFileOptions> logFile;
  // The system's locale ("de_DE.UTF-8", a browser's "de-AT"): the screens' language
  // unless the store holds a choice.
  std::string locale;
  // Makes the platform services: the desktop's, or the headless ones when empty.
  std::function<std::unique_ptr<App>(std::uint64_t seed)> makeApp;
};

class Game {
 public:
  explicit Game(GameOptions options);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Engine& engine() { return *engine_; }
  sdk::AdsPlatform& ads() { return *ads_; }
  const ContentSet& content() const { return *content_; }

  // Loads the first scene of the build (the next frame switches it in).
  void launch();
  // Ends this run and starts a new one on the same store, as a new process would.
  void restart();

 private:
  void start(std::unique_ptr<Prefs> prefs);

  GameOptions options_;
  std::shared_ptr<LogSink> logSink_;
  std::shared_ptr<ContentSet> content_;
  std::shared_ptr<NavMeshCache> meshes_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<sdk::AdsPlatform> ads_;
  int runs_ = 0;
};

// The build list of the game, in order.
std::vector<SceneEntry> buildList(std::shared_ptr<const ContentSet> content, std::shared_ptr<NavMeshCache> meshes);

}  // namespace sp
