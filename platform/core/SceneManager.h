#pragma once
// Scenes by name and index (the build list: 0 "Menu", then "Level_1".."Level_N"), loading
// at the end of the frame or in the background with held-back activation.

#include "platform/core/Routine.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Engine;
class Scene;
class Widget;

/// A background scene load. progress stops at 0.9 until allowSceneActivation is set.
class SceneLoadOperation : public AsyncOperation {
 public:
  bool allowSceneActivation = true;
  bool isDone() const override { return done_; }
  float progress() const override { return progress_; }
  /// Empty unless the load failed.
  const std::string& error() const { return error_; }
  const std::string& sceneName() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  int index_ = -1;
  int step_ = 0;
  float progress_ = 0;
  bool done_ = false;
  std::string error_;
  std::unique_ptr<struct StagedScene> staged_;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  // Static access for game code.
  static SceneManager& Get();

  /// The build list from content (scene 0 first).
  const std::vector<std::string>& buildList() const { return buildList_; }
  int sceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }
  /// Build index of a scene name; -1 when it is not in the build list.
  int BuildIndexOf(const std::string& name) const;

  Scene* activeScene() const { return active_.get(); }
  Scene& dontDestroyOnLoadScene() { return *persistent_; }
  /// The scenes whose objects run: the active one and the one kept across loads.
  std::vector<Scene*> RunningScenes() const;

  /// Loads at the end of this frame; the current scene is destroyed then.
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  /// Loads in the background over the next frames.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
  /// Loads at once (start-up, tools, tests). Returns an error text, empty on success;
  /// on failure the current scene stays.
  std::string LoadSceneNow(const std::string& name);
  /// Replaces the active scene by a new empty one.
  Scene* CreateEmptyScene(const std::string& name);

  /// Called by the engine at the end of every frame.
  void ProcessLoads();
  void ReloadBuildList();

 private:
  bool Stage(SceneLoadOperation& op);
  void Activate(SceneLoadOperation& op);
  std::string NameOf(int buildIndex) const;

  Engine& engine_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::vector<std::string> buildList_;
  std::vector<std::shared_ptr<SceneLoadOperation>> loads_;
};
