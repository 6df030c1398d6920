#pragma once
// A running engine whose app configuration comes from a local server, with the newsfeed made
// through the application core as in the game, a fake wall clock, and helpers to give the
// newsfeed another configuration and to wait for its pictures.

#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/monetization/GameEngineExternalLink.h"
#include "framework/monetization/GameEngineNewsfeed.h"
#include "framework/monetization/GameEngineNewsfeedMenu.h"
#include "platform/image/PictureCodec.h"
#include "platform/render/Screen.h"
#include "tests/support/StorageFixture.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

inline std::string PlistDoc(const std::string& dictChildren) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + dictChildren + "</dict></plist>";
}

/// PNG bytes of a `w` x `h` picture in one colour.
inline std::string PngOf(int w, int h, Rgba32 colour = {200, 40, 40, 255}) {
  auto bytes = PictureCodec::EncodePng(Picture(w, h, colour));
  return std::string(bytes.begin(), bytes.end());
}

class NewsfeedTest : public EngineTest {
 protected:
  /// One enabled feed named "Promo" whose landscape picture is `landscapeUrl` cached as
  /// `landscapeName`, shown everywhere but "Game".
  std::string Feed(const std::string& landscapeUrl, const std::string& landscapeName = "promo-land.png",
                   const std::string& extraEntry = "") {
    return "<dict><key>Enabled</key><true/><key>Name</key><string>Promo</string>"
           "<key>Link</key><string>https://store.example/promo</string>"
           "<key>ImageLocalFileNameLandscape</key><string>" +
           landscapeName + "</string><key>ImageURLLandscape</key><string>" + landscapeUrl + "</string>" + extraEntry +
           "</dict>";
  }
  std::string Config(const std::string& feeds, const std::string& extra = "") {
    return PlistDoc(
        "<key>Newsfeed</key><dict><key>Enabled</key><true/>"
        "<key>ShowLocations</key><string>All</string><key>HideLocations</key><string>Game</string>"
        "<key>ShowEverySeconds</key><integer>3600</integer>" +
        extra + "<key>Feeds</key><array>" + feeds + "</array></dict>");
  }

  void SetUp() override {
    Screen::SetSize(1280, 720);
    GameEngineNewsfeed::clock = [this] { return now; };
    GameEngineExternalLink::allowLoopbackHttp = true;
    GameEngineExternalLink::opener = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    server.Serve("/land.png", PngOf(64, 36), "image/png");
    server.Serve("/config.plist", PlistDoc(""), "application/xml");
    WriteBuildSettingsWithConfigAddress(env, server.Url("/config.plist"));
    GameEngine::Initialize();
    newsfeed = GameEngineNewsfeed::Instance();
    ASSERT_NE(newsfeed, nullptr);
    RunUntil([] { return GameEngineAppConfig::Instance()->hasDownloaded; });
  }
  void TearDown() override {
    GameEngineNewsfeed::clock = nullptr;
    GameEngineExternalLink::allowLoopbackHttp = false;
    GameEngineExternalLink::opener = nullptr;
  }

  /// Steps frames until `done` holds (real time bounded).
  void RunUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
      env.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  /// Gives the newsfeed `plist` as a newly arrived configuration.
  void Arrive(const std::string& plist) {
    auto doc = std::make_shared<GameEnginePropertyList>();
    ASSERT_TRUE(doc->LoadFromString(plist));
    GameEngineAppConfig::Instance()->appConfig = doc;
    newsfeed->OnAppConfigDownloaded();
  }
  /// Waits until no picture download runs.
  void SettleDownloads() {
    RunUntil([this] { return !newsfeed->imageIsDownloadingLandscape && !newsfeed->imageIsDownloadingPortrait; });
  }
  /// Closes an open overlay at once (as its close button does after its wait).
  void CloseOverlay() {
    if (GameEngineNewsfeedMenu* menu = newsfeed->gameEngineNewsFeedMenu.Get()) {
      menu->Restore();
      Destroy(menu->widget());
    }
    env.Step();
  }
  /// An install long ago, so the first-showing delay never holds unless a test says so.
  void InstalledMinutesAgo(double minutes) {
    GameEngineStorage::Instance()->installDate = now.AddSeconds(-minutes * 60);
  }

  TestHttpServer server;
  GameEngineNewsfeed* newsfeed = nullptr;
  DateTime now = *DateTime::FromUtc(2026, 3, 1, 12, 0, 0);
  std::vector<std::string> opened;
};
