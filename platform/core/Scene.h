#pragma once
// A loaded scene: owns its objects. The engine keeps the active scene, the scene of objects
// kept across loads, and scenes that are only built but never run (templates, staging).

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

class Widget;

class Scene {
 public:
  Scene(std::string name, int buildIndex, bool running);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  /// Running scenes wake their objects and get frame calls; others only hold objects.
  bool running() const { return running_; }
  const std::vector<Widget*>& roots() const { return roots_; }
  size_t objectCount() const { return widgets_.size(); }
  /// Scene-wide settings from the scene file's "settings" member (sky, light, fog...),
  /// read by the systems that need them.
  nlohmann::json settings = nlohmann::json::object();

  /// Destroys every object at once (OnDisable/OnDestroy when running).
  void Clear();

 private:
  friend class Widget;
  friend class Transform;
  friend class Engine;
  friend class SceneManager;
  void Adopt(std::unique_ptr<Widget> w);
  std::unique_ptr<Widget> Release(Widget* w);
  void AddRoot(Widget* w, int index = -1);
  void RemoveRoot(Widget* w);

  std::string name_;
  int buildIndex_;
  bool running_;
  std::vector<std::unique_ptr<Widget>> widgets_;
  std::vector<Widget*> roots_;
};
