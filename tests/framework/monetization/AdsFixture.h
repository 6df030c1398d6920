#pragma once
// An engine with the ads service on the local ad network, a fake UTC clock, a free install
// made `installedMinutesAgo` before the clock's start and a configuration given as text.

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineGameProfile.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/monetization/GameEngineAds.h"
#include "framework/monetization/GameEngineAdsAdapterVideoAds.h"
#include "platform/ads/AdNetwork.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "tests/support/StorageFixture.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

inline std::string AdsPlist(const std::string& dictChildren) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + dictChildren + "</dict></plist>";
}

/// "Ads" with the given show lists and pacing entries (each "<key>..</key><..>").
inline std::string AdsConfig(const std::string& show, const std::string& hide, const std::string& pacing,
                             const std::string& more = "") {
  return AdsPlist("<key>Ads</key><dict><key>ShowLocations</key><string>" + show +
                  "</string><key>HideLocations</key><string>" + hide + "</string>" + more +
                  (pacing.empty() ? "" : "<key>Pacing</key><dict>" + pacing + "</dict>") + "</dict>");
}

class AdsTest : public EngineTest {
 protected:
  static constexpr const char* kInterstitial = "video";
  static constexpr const char* kRewarded = "rewardedVideo";
  static constexpr const char* kBanner = "banner";

  AdsTest() { UseGameId("test-game"); }

  /// The build configuration's network ids, with `gameId` as the game id.
  void UseGameId(const std::string& gameId) {
    nlohmann::json settings = {{"name", "GameEngineBuildSettings"},
                               {"components",
                                {{{"type", "GameEngineBuildSettings"},
                                  {"activeConfigurationName", "Test"},
                                  {"storageKey", kShippedStorageKey},
                                  {"configurations",
                                   {{{"configurationName", "Test"},
                                     {"gameVersion", "1.0.0"},
                                     {"appConfigFile", ""},
                                     {"videoAds_GameID", gameId},
                                     {"videoAds_PlacementInterstitial", kInterstitial},
                                     {"videoAds_PlacementRewarded", kRewarded},
                                     {"videoAds_PlacementBanner", kBanner}}}}}}}};
    env.WriteContent("templates/GameEngineBuildSettings.json", settings.dump());
  }

  void TearDown() override { GameEngineAds::clock = nullptr; }

  /// Starts the core with the ads service; `debugAds` logs its decisions.
  GameEngineAds* Start(InstallType install = InstallType::FREE, double installedMinutesAgo = 24 * 60,
                       bool debugAds = true) {
    GameEngineAds::clock = [this] { return now; };
    profile = Widget::Create("GameProfile")->AddComponent<GameEngineGameProfileBase>();
    profile->debugAds = debugAds;
    AdNetwork::Get().settings.readySeconds = 0;
    GameEngineStorage* storage = GameEngineStorage::Instance();
    storage->appFirstInstallType = install;
    storage->installDate = now.AddSeconds(-installedMinutesAgo * 60);
    GameEngine::Initialize();
    ads = GameEngineAds::Instance();
    env.Step(2);  // the placements become ready
    return ads;
  }
  /// Makes `plist` the configuration and tells the service.
  void Configure(const std::string& plist) {
    auto doc = std::make_shared<GameEnginePropertyList>();
    ASSERT_TRUE(doc->LoadFromString(plist));
    GameEngineAppConfig::Instance()->appConfig = doc;
    ads->OnAppConfigDownloaded();
  }
  void Minutes(double m) { now = now.AddSeconds(m * 60); }
  void At(const std::string& location) { GameEngine::Instance()->location(location); }
  /// Plays the ad on screen to its end: closes the card, or watches the video out.
  void WatchToTheEnd() {
    for (int i = 0; i < 2000 && !AdNetwork::Get().showing().empty(); ++i) {
      env.Step();
      AdNetwork::Get().Close();
    }
    env.Step(2);
  }
  bool Showing(const char* placement) { return AdNetwork::Get().showing() == placement; }
  /// The design events sent so far that begin with `prefix`.
  std::vector<std::string> Events(const std::string& prefix = "Ad:") {
    std::vector<std::string> out;
    std::string text;
    if (!Files::ReadText(Paths::PersistentData() / "analytics.jsonl", text)) return out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      std::string id = nlohmann::json::parse(line).value("eventId", "");
      if (id.rfind(prefix, 0) == 0) out.push_back(id);
    }
    return out;
  }

  DateTime now = *DateTime::FromUtc(2026, 3, 10, 12, 0, 0);
  GameEngineGameProfileBase* profile = nullptr;
  GameEngineAds* ads = nullptr;
};
