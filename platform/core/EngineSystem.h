#pragma once
// A subsystem of the engine that runs at fixed points of every frame (physics, animation,
// UI, rendering, audio, input). Systems register a factory once; each Engine makes its own.
//
// Frame order: BeginFrame (input) -> per physics step: FixedUpdate of components, then
// FixedStep -> Update -> delayed calls and routines -> Animate -> LateUpdate -> end-of-frame
// routines -> destroys -> Layout (UI) -> Render -> EndFrame.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Engine;
class Scene;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}
  /// One physics step of `dt` seconds, after every component's FixedUpdate.
  virtual void FixedStep(float /*dt*/) {}
  virtual void Animate() {}
  virtual void Layout() {}
  virtual void Render() {}
  virtual void EndFrame() {}
  /// Before a scene's objects are destroyed by a scene change.
  virtual void SceneUnloading(Scene&) {}
  virtual void SceneLoaded(Scene&) {}
  virtual void ApplicationPause(bool /*paused*/) {}
  virtual void ApplicationQuit() {}
};

struct SystemFactory {
  std::string name;
  int order;  // lower runs first within each phase
  std::function<std::unique_ptr<EngineSystem>(Engine&)> make;
};

/// Registers a system for every engine made afterwards; returns a dummy for static use.
int RegisterEngineSystem(std::string name, int order, std::function<std::unique_ptr<EngineSystem>(Engine&)> make);
const std::vector<SystemFactory>& EngineSystemFactories();
