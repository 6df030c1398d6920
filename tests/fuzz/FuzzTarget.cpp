/*
 * Keeps the target list that static initializers fill, and lends the targets one engine, built on
 * first demand over a per-process temporary folder.
 */
#include "tests/fuzz/FuzzTarget.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/files/Paths.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

// A function-local static is ready for the first registration, whatever order the source files
// initialize in.
std::vector<FuzzTargetInfo>& FuzzTargets() {
  static std::vector<FuzzTargetInfo> targets;
  return targets;
}

int RegisterFuzzTarget(const char* name, FuzzEntry entry) {
  FuzzTargets().push_back({name, entry});
  return static_cast<int>(FuzzTargets().size());
}

void QuietFuzzLog() {
  static const bool once = [] {
    Log::SetConsoleEnabled(false);
    return true;
  }();
  (void)once;
}

namespace {

/// The engine and its data folder, removed when the process ends normally.
struct FuzzWorld {
  FuzzWorld() {
    QuietFuzzLog();
    // The process id keeps parallel runs out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("critters-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Paths::SetDataDir(dir.string());
    EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    engine = std::make_unique<Engine>(o);
  }
  ~FuzzWorld() {
    // Members are destroyed only after this body, so the engine is ended here, while its folder
    // still exists.
    engine.reset();
    std::error_code ec;
    // With an error_code a failed removal does not throw out of the destructor, which would
    // terminate.
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
};

}  // namespace

Engine& FuzzEngine() {
  static FuzzWorld world;
  return *world.engine;
}
