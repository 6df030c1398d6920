/*
 * Gives each benchmark a temporary folder and an engine that keeps its data there. The folder
 * outlives the engine: the destructor ends the engine first, and the folder member is removed
 * after that.
 */
#include "bench/BenchSupport.h"

#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/render/Screen.h"

#include <unistd.h>

#include <atomic>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

fs::path NewFolder() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("critters-bench-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(counter++) + "-" + std::to_string(rd() % 100000));
    // create_directory returns false for a folder that already exists, so a name in use leads to
    // another attempt and never to a shared folder.
    if (fs::create_directory(p)) return p;
  }
  throw std::runtime_error("BenchFolder: no new folder below " + fs::temp_directory_path().string());
}

}  // namespace

BenchFolder::BenchFolder() : path_(NewFolder()) {}

BenchFolder::~BenchFolder() {
  // With an error code remove_all reports a failed removal without throwing, which would end the
  // program in a destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

BenchEngine::BenchEngine() {
  fs::create_directories(contentDir());
  fs::create_directories(dataDir());
}

BenchEngine::BenchEngine(EngineOptions options) : BenchEngine() { Start(std::move(options)); }

BenchEngine::~BenchEngine() {
  if (!engine_) return;
  engine_.reset();
  Paths::SetDataDir({});
}

Engine& BenchEngine::Start(EngineOptions options) {
  // Ends a previous engine before the new one is built, so the two never exist together.
  engine_.reset();
  Paths::SetDataDir(dataDir().string());
  options.dataDir = dataDir().string();
  options.contentDirs.insert(options.contentDirs.begin(), contentDir().string());
  engine_ = std::make_unique<Engine>(std::move(options));
  return *engine_;
}

Engine& BenchEngine::StartOnScreen(int width, int height) {
  EngineOptions o;
  o.builtInContent = false;
  o.screenWidth = width;
  o.screenHeight = height;
  Start(o);
  Screen::SetSize(width, height);
  return *engine_;
}

void BenchEngine::WriteContent(const std::string& relative, const std::string& text) const {
  const fs::path file = contentDir() / relative;
  // Makes subfolders such as "scenes" on demand, so callers need not create them.
  fs::create_directories(file.parent_path());
  if (!Files::WriteText(file, text)) throw std::runtime_error("BenchEngine: cannot write " + file.string());
}
