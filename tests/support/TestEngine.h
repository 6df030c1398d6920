#pragma once
// A running engine for tests, with its own temporary data folder and content folder (searched
// before the built-in content), removed again when the test ends. Never touches the user's
// real folders.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class TestEngine {
 public:
  /// `builtInContent` false: only the test's own content folder is searched.
  explicit TestEngine(EngineOptions options = {}, bool builtInContent = true);
  ~TestEngine();
  TestEngine(const TestEngine&) = delete;
  TestEngine& operator=(const TestEngine&) = delete;

  Engine& engine() { return *engine_; }
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path contentDir() const { return root_ / "content"; }
  std::filesystem::path dataDir() const { return root_ / "data"; }

  /// Writes a file below the test's content folder ("scenes/A.json", "templates/B.json").
  void WriteContent(const std::string& relative, const std::string& text);
  /// Loads a scene at once; fails the test on error.
  void LoadScene(const std::string& name);
  /// Writes "scenes/<name>.json" and loads it.
  void LoadSceneText(const std::string& name, const std::string& json);
  void Step(int frames = 1) { engine_->RunFrames(frames); }

 private:
  std::filesystem::path root_;
  std::unique_ptr<Engine> engine_;
};

/// Fixture with a TestEngine; the console stays quiet unless CRITTERS_TEST_LOG is set.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  TestEngine env;
  Engine& engine() { return env.engine(); }
};
