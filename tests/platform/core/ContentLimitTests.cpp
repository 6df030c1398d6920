// Every reader of content holds to the document limit while it reads: a scene, template,
// asset, text resource or build list far larger than the limit is refused with the limit in
// the message, after reading little more than the limit (the process's own count of bytes
// read tells).

#include "platform/core/Engine.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Material.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

class ContentLimitTest : public EngineTest {
 protected:
  static constexpr std::size_t kLimit = std::size_t{1} << 20;
  ContentLimitTest() { ParseLimits::maxDocumentBytes = kLimit; }
  ~ContentLimitTest() override { ParseLimits::Reset(); }
  /// Puts a file of 64 times the limit (sparse: it takes no disk) at `relative`.
  void Huge(const std::string& relative) {
    const fs::path p = env.contentDir() / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p).put('{');
    fs::resize_file(p, 64 * kLimit);
  }
  /// Bytes this process has read from files so far.
  static std::size_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::size_t value = 0;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    return 0;
  }
};

}  // namespace

TEST_F(ContentLimitTest, AHugeContentFileIsRefusedAfterReadingNoMoreThanTheLimit) {
  const std::string tooLarge = "the file is larger than 1048576 bytes";
  struct Case {
    const char* file;
    std::function<std::string()> load;  ///< the error
  };
  Resources& resources = engine().resources();
  const Case cases[] = {
      {"scenes/Huge.json", [&] { return engine().scenes().LoadSceneNow("Huge"); }},
      {"templates/Huge.json",
       [&] {
         std::string error;
         EXPECT_EQ(resources.LoadTemplateOrError("Huge", error), nullptr);
         return error;
       }},
      {"materials/Huge.json",
       [&] {
         std::string error;
         EXPECT_EQ(resources.LoadAsset(typeid(Material), "Huge", error), nullptr);
         return error;
       }},
      {"text/huge.csv",
       [&] {
         std::string error;
         EXPECT_EQ(resources.LoadAsset(typeid(TextAsset), "huge", error), nullptr);
         return error;
       }},
      {"build.json",
       [&] {
         LogCapture log;
         engine().scenes().ReloadBuildList();
         EXPECT_TRUE(engine().scenes().buildList().empty());
         EXPECT_EQ(log.Count(LogLevel::Error, "; the build list is empty"), 1);
         return log.Entries().empty() ? std::string() : log.Entries().back().message;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Huge(c.file);
    const std::size_t before = BytesRead();
    const std::string error = c.load();
    EXPECT_LT(BytesRead() - before, 2 * kLimit);
    EXPECT_NE(error.find(fs::path(c.file).filename().string()), std::string::npos) << error;
    EXPECT_NE(error.find(tooLarge), std::string::npos) << error;
  }
}
