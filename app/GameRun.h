#pragma once
// One run of the game, from the checked command line to the exit status, in named steps:
// settings for the whole program, the engine, the window (or a headless run), the level
// tools (trace, replay, stop at the end), the start scene, the frame loop and the report.
// A step that fails ends the run with status 2 and one line saying why.

#include "app/CommandLine.h"

#include <chrono>
#include <memory>
#include <string>

class Engine;
class GameWindow;
class LevelRunner;

class GameRun {
 public:
  explicit GameRun(const CommandLine& options);
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  /// Runs the game; returns the process's exit status.
  int Run();

 private:
  /// Folders, screen and reading limits, which hold for the whole program.
  void ApplySettings();
  void ListScenes();
  // Each of the following returns what went wrong, or nothing.
  /// The files the run writes from its start can be written.
  std::string CheckOutputs();
  std::string OpenWindow();
  std::string CheckSafeArea();
  std::string AddLevelTools();
  std::string LoadStartScene();
  /// --print-stars: the stored stars, then the run ends.
  std::string PrintStars();
  std::string RunFrames();
  /// One frame of RunFrames; false once the run is over.
  bool RunFrame(int frames, bool realTime, bool fixedTime);
  /// Frames to run; -1: until the window is closed.
  int FrameBudget() const;
  /// The closing lines on the console.
  std::string Report();

  const CommandLine& options_;
  bool screenshot_ = false;
  bool headless_ = false;
  std::unique_ptr<Engine> engine_;
  GameWindow* window_ = nullptr;
  LevelRunner* runner_ = nullptr;
  int framesRun_ = 0;
  double wallSeconds_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
  /// Why the frame loop stopped early, or nothing.
  std::string failure_;
};
