#pragma once
// The build list and scene loading. Loads switch in at the end of the frame in which
// they were asked for. A background load reads the scene's data (builds it, asleep)
// over the ends of the next frames, one build stage at each (Scene::addBuildStage),
// reporting progress by the stages done up to 0.9 once the last is, and switches it
// in at the end of the frame after that, reporting 1.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sp {

class Engine;
class Scene;

struct SceneEntry {
  std::string name;
  std::function<void(Scene&)> build;
};

class AsyncLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  const std::string& sceneName() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  int index_ = -1;
  float progress_ = 0.0f;
  bool done_ = false;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  void setBuildList(std::vector<SceneEntry> entries);
  const std::vector<SceneEntry>& buildList() const { return buildList_; }
  int indexOf(std::string_view name) const;

  // Each returns false, with an error in the log, for a scene not in the build list.
  bool load(std::string_view name);
  bool load(int buildIndex);
  bool reload();
  std::shared_ptr<AsyncLoad> loadAsync(std::string_view name);

  Scene& active() { return *active_; }
  Scene& persistent() { return *persistent_; }
  bool loadPending() const { return pendingIndex_ >= 0 || async_ != nullptr; }

  // Engine only: at the end of the frame.
  void applyPending();
  void unloadAll();

 private:
  void switchTo(int index, std::unique_ptr<Scene> prebuilt);
  std::unique_ptr<Scene> build(int index);

  Engine& engine_;
  std::vector<SceneEntry> buildList_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> active_;
  int pendingIndex_ = -1;
  std::shared_ptr<AsyncLoad> async_;
  std::unique_ptr<Scene> staged_;
};

}  // namespace sp
