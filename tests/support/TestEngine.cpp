/*
 * Gives each test engine a new temporary folder with content and data below it, and removes it at
 * the end. Content is written into the folder that the engine searches first, and a scene given as
 * text is written there before it is loaded by name.
 */
#include "tests/support/TestEngine.h"

#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/render/Screen.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

fs::path MakeTempRoot() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  fs::path base = fs::temp_directory_path() / "critters-tests";
  fs::create_directories(base);
  for (;;) {
    fs::path p = base / ("t" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                         std::to_string(rd() % 100000));
    // The result is false when the folder already exists, so a taken name leads to another try
    // with the next counter value.
    if (fs::create_directory(p)) return p;
  }
}

EngineOptions Prepare(EngineOptions o, const fs::path& root, bool builtIn) {
  o.dataDir = (root / "data").string();
  o.contentDirs.insert(o.contentDirs.begin(), (root / "content").string());
  o.builtInContent = builtIn;
  return o;
}

}  // namespace

TestEngine::TestEngine(EngineOptions options, bool builtInContent) : root_(MakeTempRoot()) {
  fs::create_directories(root_ / "content");
  fs::create_directories(root_ / "data");
  Paths::SetDataDir(dataDir().string());
  // The size is read here because options is moved from two lines below.
  Screen::SetSize(options.screenWidth, options.screenHeight);
  Screen::SetSafeArea({});
  engine_ = std::make_unique<Engine>(Prepare(std::move(options), root_, builtInContent));
}

TestEngine::~TestEngine() {
  // The engine ends first, while its folder and data path still stand.
  engine_.reset();
  Paths::SetDataDir({});
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void TestEngine::WriteContent(const std::string& relative, const std::string& text) {
  fs::path p = contentDir() / relative;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  // The engine is already running when a test writes its build list, so the list has to be read
  // again.
  if (relative == "build.json") engine_->scenes().ReloadBuildList();
}

void TestEngine::LoadScene(const std::string& name) {
  std::string error = engine_->scenes().LoadSceneNow(name);
  // A failed ASSERT leaves only this function; the calling test carries on.
  ASSERT_TRUE(error.empty()) << error;
}

void TestEngine::LoadSceneText(const std::string& name, const std::string& json) {
  WriteContent("scenes/" + name + ".json", json);
  LoadScene(name);
}

EngineTest::EngineTest() {
  if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
}
