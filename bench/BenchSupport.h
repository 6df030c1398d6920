#pragma once
// What the benchmarks set up alike: a throw-away folder of their own and an engine whose save
// game, caches and extra content live in it. Each folder is unique to its process and object
// (benchmarks run side by side never meet) and is removed afterwards; nothing touches the
// user's real folders.
//
//   BenchEngine bench(options);               // started at once
//   BenchEngine bench;                        // or: content first, then the engine
//   bench.WriteContent("scenes/Crowd.json", text);
//   Engine& engine = bench.Start(options);

#include "platform/core/Engine.h"

#include <filesystem>
#include <memory>
#include <string>

/// A new empty folder below the system's temporary folder, removed with the object.
class BenchFolder {
 public:
  BenchFolder();
  ~BenchFolder();
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// An engine with its data folder (`dataDir()`, also the process's data folder while it
/// runs) and a content folder searched before the built-in content (`contentDir()`).
class BenchEngine {
 public:
  /// The folders only; Start makes the engine.
  BenchEngine();
  /// The folders and the engine.
  explicit BenchEngine(EngineOptions options);
  ~BenchEngine();
  BenchEngine(const BenchEngine&) = delete;
  BenchEngine& operator=(const BenchEngine&) = delete;

  /// Starts the engine with `options`, its data and content folders set to this one's.
  Engine& Start(EngineOptions options = {});
  /// Starts an engine with only this folder's content and a virtual screen of `width` x
  /// `height` pixels (also the current screen size).
  Engine& StartOnScreen(int width, int height);
  /// The started engine.
  Engine& engine() { return *engine_; }
  Engine* operator->() { return engine_.get(); }

  const std::filesystem::path& root() const { return folder_.path(); }
  std::filesystem::path contentDir() const { return root() / "content"; }
  std::filesystem::path dataDir() const { return root() / "data"; }
  /// Writes a file below the content folder ("scenes/A.json", "templates/B.json").
  void WriteContent(const std::string& relative, const std::string& text) const;

 private:
  BenchFolder folder_;
  std::unique_ptr<Engine> engine_;
};
