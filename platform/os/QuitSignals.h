#pragma once
// Ctrl+C (SIGINT) and SIGTERM end the game the way the window's close button does: the
// signal only raises a flag, and at the start of the next frame the engine is asked to quit,
// so every component's OnApplicationQuit runs (the save game writes what a delayed save still
// held) before the process ends.

#include "platform/core/EngineSystem.h"

#include <memory>

class Engine;

class QuitSignals : public EngineSystem {
 public:
  /// Installs the handlers for SIGINT and SIGTERM (once per process) and returns the system
  /// that turns a received signal into Engine::Quit; add it to the engine.
  static std::unique_ptr<QuitSignals> Install(Engine& engine);
  /// Whether a quit signal has arrived since the handlers were installed.
  static bool Received();
  /// Forgets a received signal (tests).
  static void Clear();

  void BeginFrame() override;

 private:
  explicit QuitSignals(Engine& engine) : engine_(engine) {}
  Engine& engine_;
};
