/*
 * Load requests are only noted when made; applyPending() carries them out at the end of the frame.
 * A direct load leaves its index in pendingIndex_, while a background load leaves an AsyncLoad in
 * async_ and grows its scene in staged_. Both finish in switchTo(), which unloads the active scene
 * and wakes the new one. The persistent scene stays through every switch.
 */
#include "engine/scene_manager.h"

#include "engine/engine.h"

namespace sp {

namespace {
constexpr const char* kPersistentSceneName = "DontDestroyOnLoad";
constexpr float kDataReadyProgress = 0.9f;
}  // namespace

// Both first scenes carry index -1, the mark of a scene outside the build list, which reload()
// refuses.
SceneManager::SceneManager(Engine& engine)
    : engine_(engine),
      persistent_(std::make_unique<Scene>(engine, kPersistentSceneName, -1)),
      active_(std::make_unique<Scene>(engine, "", -1)) {
  persistent_->goLive();
  active_->goLive();
}

SceneManager::~SceneManager() {
  unloadAll();
}

void SceneManager::setBuildList(std::vector<SceneEntry> entries) {
  buildList_ = std::move(entries);
}

int SceneManager::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool SceneManager::load(std::string_view name) {
  const int index = indexOf(name);
  if (index < 0) {
    engine_.log().error("Scene '" + std::string(name) + "' cannot be loaded: it is not in the build list");
    return false;
  }
  return load(index);
}

bool SceneManager::load(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    engine_.log().error("Scene with build index " + std::to_string(buildIndex) +
                        " cannot be loaded: the build list has " + std::to_string(buildList_.size()) + " scenes");
    return false;
  }
  pendingIndex_ = buildIndex;
  return true;
}

bool SceneManager::reload() {
  if (active_->buildIndex() < 0) {
    engine_.log().error("The current scene cannot be reloaded: it is not from the build list");
    return false;
  }
  return load(active_->buildIndex());
}

std::shared_ptr<AsyncLoad> SceneManager::loadAsync(std::string_view name) {
  const int index = indexOf(name);
  if (index < 0) {
    engine_.log().error("Scene '" + std::string(name) + "' cannot be loaded: it is not in the build list");
    return nullptr;
  }
  auto op = std::make_shared<AsyncLoad>();
  op->name_ = std::string(name);
  op->index_ = index;
  async_ = op;
  // Drops a scene half built for an earlier background load; applyPending() would otherwise go on
  // with its stages under the new load.
  staged_.reset();
  return op;
}

std::unique_ptr<Scene> SceneManager::build(int index) {
  const SceneEntry& entry = buildList_[static_cast<std::size_t>(index)];
  auto scene = std::make_unique<Scene>(engine_, entry.name, index);
  scene->beginBuild();
  if (entry.build) entry.build(*scene);
  // The scene still sleeps after this, because it is not live until switchTo() calls goLive().
  scene->endBuild();
  return scene;
}

void SceneManager::switchTo(int index, std::unique_ptr<Scene> prebuilt) {
  active_->unloadAll();
  active_.reset();
  if (prebuilt) {
    active_ = std::move(prebuilt);
  } else {
    active_ = build(index);
    while (active_->runBuildStage()) {
    }
  }
  active_->goLive();
}

void SceneManager::applyPending() {
  if (pendingIndex_ >= 0) {
    const int index = pendingIndex_;
    // Cleared before the switch, so that a load asked for by code running during it is kept for
    // the next call.
    pendingIndex_ = -1;
    if (async_) {  // a direct load replaces a background one
      async_.reset();
      staged_.reset();
    }
    switchTo(index, nullptr);
    return;
  }
  if (!async_) return;
  if (!staged_) {
    staged_ = build(async_->index_);
  } else if (!staged_->runBuildStage()) {
    // Moved out first for the same reason: a loadAsync() made while the new scene wakes must not
    // be overwritten or lost.
    auto op = std::move(async_);
    switchTo(op->index_, std::move(staged_));
    op->progress_ = 1.0f;
    op->done_ = true;
    return;
  }
  // The builder's own part counts as one stage.
  const auto done = static_cast<float>(staged_->buildStagesDone() + 1);
  const auto left = static_cast<float>(staged_->buildStagesLeft());
  // With two added stages the calls report 0.9 * 1/3 = 0.3, then 0.6, then 0.9; the call after
  // that finds no stage left and switches.
  async_->progress_ = left > 0 ? kDataReadyProgress * done / (done + left) : kDataReadyProgress;
}

void SceneManager::unloadAll() {
  staged_.reset();
  if (active_) active_->unloadAll();
  if (persistent_) persistent_->unloadAll();
}

}  // namespace sp
