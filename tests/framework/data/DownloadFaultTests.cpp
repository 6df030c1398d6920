// Downloads that go wrong, against a server on 127.0.0.1: garbage, a 500, a server that
// accepts and never answers, a response of 1 GiB, a redirect loop, and a picture that is not
// a picture. Whichever it is, the game goes on with its previous or shipped configuration,
// picture requests answer "none", and nothing is written outside the download cache (nor in
// it, for a download that failed).

#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/GameEngineDownload.h"
#include "framework/data/GameEngineStorage.h"
#include "platform/files/Paths.h"
#include "platform/net/WebRequest.h"
#include "tests/support/StorageFixture.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

using SteadyClock = std::chrono::steady_clock;

const std::string kFaultConfig =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Game</key><dict><key>Level</key>"
    "<dict><key>Level_5</key><dict><key>TimeLeft</key><real>140</real></dict></dict></dict></dict></plist>";

struct Fault {
  const char* name;  ///< also the server path, with "-" for blanks
  std::function<void(TestHttpServer&, const std::string& path)> serve;
};

const std::vector<Fault>& Faults() {
  static const std::vector<Fault> faults = {
      {"garbage",
       [](TestHttpServer& s, const std::string& p) { s.Serve(p, std::string("\x89\x01garbage\xff<plist", 15)); }},
      {"status 500", [](TestHttpServer& s, const std::string& p) { s.ServeStatus(p, 500); }},
      {"never answers", [](TestHttpServer&, const std::string&) {}},  // served by the SilentServer
      {"1 GiB", [](TestHttpServer& s, const std::string& p) { s.ServeChunked(p, std::size_t{1} << 30); }},
      {"redirect loop", [](TestHttpServer& s, const std::string& p) { s.ServeRedirect(p, s.Url(p)); }},
      {"not a picture",
       [](TestHttpServer& s, const std::string& p) {
         s.Serve(p, "<!DOCTYPE html><html><body>Log in to the Wi-Fi</body></html>", "image/png");
       }},
  };
  return faults;
}

/// Every file below `folder` with its size and change time.
std::map<fs::path, std::pair<std::uintmax_t, fs::file_time_type>> FileStamps(const fs::path& folder) {
  std::map<fs::path, std::pair<std::uintmax_t, fs::file_time_type>> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file()) out[it->path()] = {it->file_size(), it->last_write_time()};
  return out;
}

class DownloadFaultTest : public EngineTest {
 protected:
  DownloadFaultTest() {
    // Short limits keep the silent server's case quick.
    WebRequest::settings().connectTimeoutSeconds = 2;
    WebRequest::settings().timeoutSeconds = 0.6;
  }

  void UseAddress(const std::string& url) { WriteBuildSettingsWithConfigAddress(env, url); }

  /// Steps frames until `done` holds (or 10 s of real time); false when it never did.
  bool StepUntil(const std::function<bool()>& done) {
    auto end = SteadyClock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (SteadyClock::now() > end) return false;
      env.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  TestHttpServer server;
  SilentServer silent;
};

}  // namespace

TEST_F(DownloadFaultTest, TheGameGoesOnWithItsPreviousOrDefaultValuesAndWritesNothingOutsideTheCache) {
  server.Serve("/good.plist", kFaultConfig, "application/xml");
  auto path = [](const Fault& f) {
    std::string p = std::string("/") + f.name;
    for (char& c : p)
      if (c == ' ') c = '-';
    return p;
  };
  for (const auto& f : Faults()) f.serve(server, path(f));
  auto url = [&](const Fault& f) {
    return std::string(f.name) == "never answers" ? silent.Url("/config") : server.Url(path(f));
  };

  // The first start meets the first fault: defaults. Each later fault comes at a resume an
  // hour after the last request, after one good download: the previous values stay.
  UseAddress(url(Faults().front()));
  GameEngine::Initialize();
  GameEngineAppConfig* config = GameEngineAppConfig::Instance();
  ASSERT_NE(config, nullptr);
  const fs::path data = Paths::PersistentData();
  const fs::path cache = data / "GameEngineDownloadCache";
  for (std::size_t i = 0; i < Faults().size(); ++i) {
    const Fault& f = Faults()[i];
    SCOPED_TRACE(f.name);
    const bool first = i == 0;
    if (!first) {
      config->appConfigFile = server.Url("/good.plist");
      GameEngineStorage::Instance()->plist.setDate("AppConfigLastDownloadDate", DateTime::Now().AddSeconds(-7200));
      config->CheckForDownload("App Resume");
      ASSERT_TRUE(StepUntil([&] { return !config->isDownloading; }));
      ASSERT_EQ(config->appConfig->getFloat("Game/Level/Level_5/TimeLeft", 120), 140) << config->lastError;
      config->appConfigFile = url(f);
      GameEngineStorage::Instance()->plist.setDate("AppConfigLastDownloadDate", DateTime::Now().AddSeconds(-7200));
    }
    const auto before = FileStamps(data);

    if (!first) config->CheckForDownload("App Resume");
    bool bytesDone = false, imageDone = false, gotBytes = false;
    std::shared_ptr<Texture> picture = std::make_shared<Texture>();
    GameEngineDownload::Instance()->Download(url(f), [&](const std::vector<std::uint8_t>* b, const std::string*) {
      bytesDone = true;
      gotBytes = b != nullptr;
    });
    GameEngineDownload::Instance()->DownloadImage(
        url(f),
        [&](std::shared_ptr<Texture> t) {
          imageDone = true;
          picture = std::move(t);
        },
        false, "fault.png");
    const std::uint64_t framesBefore = engine().clock().frameCount;
    ASSERT_TRUE(StepUntil([&] { return !config->isDownloading && bytesDone && imageDone; })) << "a request never ended";
    env.Step(3);
    EXPECT_GT(engine().clock().frameCount, framesBefore);  // frames went on meanwhile
    if (std::string(f.name) != "never answers") {
      EXPECT_GE(server.Hits(path(f)), 3);  // the configuration, the bytes and the picture asked it
    }

    // Previous values, or the shipped ones on a first start.
    EXPECT_EQ(config->appConfig->getFloat("Game/Level/Level_5/TimeLeft", 120), first ? 150 : 140);
    EXPECT_EQ(picture, nullptr) << "a picture from a fault";
    if (std::string(f.name) == "garbage" || std::string(f.name) == "not a picture") {
      EXPECT_TRUE(gotBytes);  // bytes did arrive; they just are no configuration or picture
    } else {
      EXPECT_FALSE(gotBytes);
    }

    // Nothing written outside the cache, nor in it. The store and the analytics log are the
    // game's own (the date of the last request, the download events).
    for (const auto& [file, stamp] : FileStamps(data)) {
      if (file.filename() == "gameData.plist" || file.filename() == "analytics.jsonl") continue;
      auto was = before.find(file);
      EXPECT_TRUE(was != before.end() && was->second == stamp) << "written: " << file;
    }
    EXPECT_FALSE(fs::exists(cache / "fault.png"));
  }
}
