/*
 * Runs the game around an Engine that can be dropped and made anew. The constructor loads the
 * content and opens the log file and the store, then start builds an engine on that store,
 * attaches the ads and applies the options; launch loads the first scene. restart carries the
 * store over to a new engine and reuses the content, the meshes and the log sink.
 */
#include "game/game.h"

#include "ads/sdk/ads_platform.h"
#include "core/data_dir.h"
#include "engine/camera.h"
#include "game/language.h"
#include "game/scenes/scene_builders.h"
#include "game/sounds.h"

namespace sp {

std::vector<SceneEntry> buildList(std::shared_ptr<const ContentSet> content, std::shared_ptr<NavMeshCache> meshes) {
  // The builders hold their own shared pointers, so the content and the meshes live as long as the
  // scene list does.
  auto with = [content](void (*build)(Scene&, const ContentSet&)) {
    return [content, build](Scene& s) { build(s, *content); };
  };
  auto level = [content, meshes](int mode) {
    return [content, meshes, mode](Scene& s) { buildLevelScene(s, *content, *meshes, mode); };
  };
  // The main menu must stay first, because launch loads index 0.
  std::vector<SceneEntry> list{{scenes::MainMenu, with(&buildMainMenu)},
                               {scenes::LevelSelection, with(&buildLevelSelection)},
                               {scenes::Loading, with(&buildLoading)}};
  for (const scenes::ModeScene& s : scenes::kLevelScenes) list.push_back({std::string(s.name), level(s.mode)});
  return list;
}

Game::Game(GameOptions options)
    : options_(std::move(options)),
      content_(ContentSet::load(dataDir())),
      meshes_(std::make_shared<NavMeshCache>(content_, navBakeDir(), buildNavRebake())) {
  // There is no engine log yet, so the failure is kept and reported after start.
  std::string logFileError;
  if (options_.logFile) {
    const auto& lf = *options_.logFile;
    logSink_ = LogFile::open(lf.dir, lf.name, lf.limits, logFileError);
  }
  std::unique_ptr<Prefs> prefs;
  // What opening the store finds goes into the game's log once it exists; the engine
  // points the store at its own log for everything later.
  Log openLog;
  // openStore wins over storeFile; with neither, the engine gets a null store.
  if (options_.openStore)
    prefs = options_.openStore(openLog);
  else if (options_.storeFile)
    prefs = Prefs::openFile(*options_.storeFile, openLog);
  start(std::move(prefs));
  if (!logFileError.empty()) engine_->log().warning(logFileError + "; the game goes on without its log file");
  // Where the content came from, for a report from an installed game.
  if (logSink_)
    engine_->log().info("content from " + dataDir().string() + ", navigation meshes from " + navBakeDir().string());
  for (const auto& e : openLog.entries()) engine_->log().write(e.level, e.text);
}

Game::~Game() {
  // The ads were built on a reference to the engine, so they go first.
  ads_.reset();
  engine_.reset();
}

void Game::start(std::unique_ptr<Prefs> prefs) {
  ++runs_;
  EngineOptions eo;
  eo.prefs = std::move(prefs);
  // Each start moves the seed on by one, so a restart does not repeat the seed of the run before.
  eo.seed = options_.seed + static_cast<std::uint64_t>(runs_ - 1);
  if (options_.makeApp) eo.app = options_.makeApp(eo.seed);
  engine_ = std::make_unique<Engine>(std::move(eo));
  engine_->log().setEcho(options_.logEcho);
  // Set before the content errors are logged, so that they reach the log file too.
  engine_->log().setSink(logSink_);
  if (options_.date) engine_->app().setLocalDate(*options_.date);
  if (options_.offline) engine_->app().setReachability(Reachability::NotReachable);
  ads_ = std::make_unique<sdk::AdsPlatform>(*engine_);
  engine_->audio().click = sounds::click();
  for (const auto& e : content_->errors) engine_->log().error(e);
  content_->language = std::string(chosenLanguage(engine_->prefs(), options_.locale, engine_->log()));
  // Corrects the shared language as well, so that it names what the screens really show.
  if (content_->language != content::kEnglish && !content_->translations.contains(content_->language)) {
    engine_->log().warning("the texts of '" + content_->language + "' could not be read; the screens show English");
    content_->language = std::string(content::kEnglish);
  }
  engine_->scenes().setBuildList(buildList(content_, meshes_));
}

void Game::launch() {
  engine_->scenes().load(0);
}

void Game::restart() {
  // A new process keeps only the store (and the device: date and reachability).
  std::unique_ptr<Prefs> prefs = engine_->takePrefs();
  // Date and reachability live in the old engine's app and must be read before the reset.
  const Date date = engine_->app().localDate();
  const Reachability reach = engine_->app().reachability();
  ads_.reset();
  engine_.reset();
  start(std::move(prefs));
  // start has just applied the options again; the values saved above replace them before the first
  // scene loads.
  options_.date = date;
  engine_->app().setLocalDate(date);
  engine_->app().setReachability(reach);
  launch();
}

}  // namespace sp
