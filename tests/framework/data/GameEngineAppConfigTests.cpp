/*
 * Runs the remote configuration service against a local HTTP server and checks when it asks, what
 * it accepts, and what readers see before, during and after a request. The usual path is to start
 * the service through the application core, step frames until the request has ended, and then
 * compare the current document, the stored install type, the server's hit count and the logged
 * events. An arrival puts a whole new document in place and raises the downloaded event, while a
 * response that does not load does neither. Tests move the stored request date back to get past
 * the hourly limit instead of waiting.
 */
#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/GameEngineStorage.h"
#include "platform/core/Widget.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/net/WebRequest.h"
#include "tests/support/StorageFixture.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sstream>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The children go into the root dictionary without escaping, so callers pass well-formed pairs of
// a key and a value.
std::string Plist(const std::string& dictChildren) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + dictChildren + "</dict></plist>";
}

// It has no Game/SecondsReward, which the shipped document sets to 30, so a test can tell a
// replacement from a merge. The true under Pricing is what turns the install type into FREE.
const std::string kGoodConfig = Plist(
    "<key>Game</key><dict><key>Level</key><dict><key>Level_5</key><dict>"
    "<key>TimeLeft</key><real>150</real></dict></dict></dict>"
    "<key>Pricing</key><dict><key>AppIsFreeOnAppStore</key><true/></dict>");
// Shares no key with the good document, so either one can be recognised by what it lacks.
const std::string kOtherConfig = Plist("<key>Marker</key><string>second</string>");
const std::string kCaptivePortal = "<!DOCTYPE html><html><body><form>Log in to the hotel Wi-Fi</form></body></html>";

class AppConfigTest : public EngineTest {
 protected:
  // A test that needs another answer serves the same path again, which replaces this one.
  void SetUp() override { server.Serve("/config.plist", kGoodConfig, "application/xml"); }

  /// A build configuration whose configuration address is `url`.
  void UseAddress(const std::string& url) { WriteBuildSettingsWithConfigAddress(env, url); }
  /// Makes the service through the application core, as the game does.
  GameEngineAppConfig* Start(const std::string& path = "/config.plist") {
    // The address has to be in place before the core starts, because the service sends its first
    // request while it is being made.
    UseAddress(server.Url(path));
    GameEngine::Initialize();
    return GameEngineAppConfig::Instance();
  }
  /// Steps frames while a request is under way (real time bounded).
  void Settle(GameEngineAppConfig* c) {
    // Frames must be stepped because an arrival is handed over on the main thread, and the short
    // sleep leaves time to the other threads. After ten seconds this returns even if the request
    // is still under way, so callers check the outcome themselves. With no request running it just
    // steps two frames.
    auto end = SteadyClock::now() + std::chrono::seconds(10);
    env.Step();
    while (c->isDownloading && SteadyClock::now() < end) {
      env.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    env.Step();
  }
  void Resume() {
    // Only the change from paused to running counts as a resume, so both calls are needed.
    engine().SetApplicationPaused(true);
    engine().SetApplicationPaused(false);
  }
  void LastRequestSecondsAgo(double seconds) {
    // Overwrites the date the hourly limit is measured from. A negative argument puts it in the
    // future: -86400 gives this time tomorrow.
    GameEngineStorage::Instance()->plist.setDate("AppConfigLastDownloadDate", DateTime::Now().AddSeconds(-seconds));
  }
  /// The design events sent so far that begin with "App:AppConfig".
  std::vector<std::string> ConfigEvents() {
    std::vector<std::string> out;
    std::string text;
    // With no log yet there are no events, which is an empty list and not a failure.
    if (!Files::ReadText(Paths::PersistentData() / "analytics.jsonl", text)) return out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      std::string id = j.value("eventId", "");
      // Searching backwards from position 0 can match only at the start, so this is a test for the
      // prefix. Lines without an event id give an empty string and drop out.
      if (id.rfind("App:AppConfig", 0) == 0) out.push_back(id);
    }
    return out;
  }
  // Reads the stored text, not the value held in memory. An empty result means that nothing was
  // stored, which differs from a stored "UNKNOWN".
  std::string InstallType() { return GameEngineStorage::Instance()->plist.getString("InstallType", ""); }

  TestHttpServer server;
};

TEST_F(AppConfigTest, ADownloadedDocumentIsOfferedToEveryReader) {
  auto* c = Start();
  // The request is already under way before a single frame has been stepped.
  EXPECT_TRUE(c->isDownloading);
  EXPECT_FALSE(c->hasDownloaded);
  // Until it arrives, the shipped document.
  EXPECT_EQ(c->appConfig->getInt("Game/SecondsReward", 0), 30);
  Settle(c);
  EXPECT_TRUE(c->hasDownloaded);
  EXPECT_FALSE(c->isDownloading);
  EXPECT_EQ(c->appConfig->getFloat("Game/Level/Level_5/TimeLeft", 0), 150.0f);
  // A path that is missing from the document gives back the caller's default.
  EXPECT_EQ(c->appConfig->getFloat("Game/Level/Level_9/TimeLeft", 77), 77.0f);
  EXPECT_EQ(c->appConfig->getInt("Game/SecondsReward", -1), -1);  // replaced whole
  EXPECT_EQ(InstallType(), "FREE");
  EXPECT_EQ(server.Hits("/config.plist"), 1);
  EXPECT_EQ(ConfigEvents(),
            (std::vector<std::string>{"App:AppConfig:Download:Request:App Start", "App:AppConfig:Download:Success"}));
  EXPECT_TRUE(GameEngineStorage::Instance()->plist.ContainsKey("AppConfigLastDownloadDate"));
}

TEST_F(AppConfigTest, TheAddressCarriesTheCacheBreakingQueryOnce) {
  auto* c = Start();
  const std::string prefix = server.Url("/config.plist") + "?nocache=";
  ASSERT_EQ(c->appConfigFile.rfind(prefix, 0), 0u) << c->appConfigFile;
  double sent = std::stod(c->appConfigFile.substr(prefix.size()));
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The number is local wall-clock time in seconds, not plain epoch time: two hours east of UTC it
  // is 7200 more than std::time gives. Five seconds allow for the start itself.
  EXPECT_NEAR(sent, static_cast<double>(now) + static_cast<double>(local.tm_gmtoff), 5.0);
  Settle(c);
  EXPECT_EQ(server.LastQuery("/config.plist").rfind("nocache=", 0), 0u);
}

TEST_F(AppConfigTest, AnAddressWithAQueryStillGetsTheCacheBreakingQuery) {
  auto* c = Start("/config.plist?v=2");
  EXPECT_NE(c->appConfigFile.find("?v=2?nocache="), std::string::npos) << c->appConfigFile;
}

TEST_F(AppConfigTest, AStartWithoutNetworkIsFollowedByARequestAtTheNextResume) {
  server.ServeStatus("/config.plist", 500);
  int calls = 0;
  // The event is static, so it can be subscribed to before the service exists, and the failed
  // first request is covered as well.
  GameEngineAppConfig::appConfigDownloadedEvent.Subscribe([&] { ++calls; });
  auto* c = Start();
  Settle(c);
  EXPECT_FALSE(c->hasDownloaded);
  EXPECT_EQ(c->lastError, "HTTP/1.1 500 Internal Server Error");
  // A failed request decides nothing about the install; that waits for a document that loads.
  EXPECT_EQ(InstallType(), "UNKNOWN");
  server.Serve("/config.plist", kGoodConfig);
  Resume();  // no 3600-second wait before the first arrival
  Settle(c);
  EXPECT_TRUE(c->hasDownloaded);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(server.Hits("/config.plist"), 2);
  EXPECT_EQ(ConfigEvents(),
            (std::vector<std::string>{"App:AppConfig:Download:Request:App Start",
                                      "App:AppConfig:Download:Fail:HTTP/1.1 500 Internal Server Error",
                                      "App:AppConfig:Download:Request:App Resume", "App:AppConfig:Download:Success"}));
}

TEST_F(AppConfigTest, AfterAnArrivalResumesAskOnlyOnceAnHourHasPassed) {
  auto* c = Start();
  Settle(c);
  // The last request is only moments old, so this resume sends nothing and the hit count stays at
  // 1.
  Resume();
  Settle(c);
  EXPECT_EQ(server.Hits("/config.plist"), 1);
  // 1800 seconds is inside the 3600-second limit, while the 3660 further down is past it.
  LastRequestSecondsAgo(30 * 60);
  Resume();
  Settle(c);
  EXPECT_EQ(server.Hits("/config.plist"), 1);
  LastRequestSecondsAgo(61 * 60);
  Resume();
  Settle(c);
  EXPECT_EQ(server.Hits("/config.plist"), 2);
  // A last request in the future (the clock was set back) holds nothing back.
  LastRequestSecondsAgo(-24 * 3600);
  Resume();
  Settle(c);
  EXPECT_EQ(server.Hits("/config.plist"), 3);
}

TEST_F(AppConfigTest, ALateSubscriberIsCalledAtOnceExactlyOnce) {
  auto* c = Start();
  int early = 0, late = 0;
  GameEngineAppConfig::appConfigDownloadedEvent.Subscribe([&] { ++early; });
  EXPECT_EQ(early, 0);
  Settle(c);
  EXPECT_EQ(early, 1);
  // Something has already arrived, so Subscribe itself makes the call, before any further frame.
  // The early subscriber came before the arrival and had to wait for it.
  auto handle = GameEngineAppConfig::appConfigDownloadedEvent.Subscribe([&] { ++late; });
  EXPECT_EQ(late, 1);
  env.Step(3);
  EXPECT_EQ(late, 1);
  // Both hear the next arrival; an unsubscribed or destroyed owner hears nothing.
  Widget* owner = Widget::Create("owner");
  int owned = 0;
  GameEngineAppConfig::appConfigDownloadedEvent.Subscribe([&] { ++owned; }, owner);
  EXPECT_EQ(owned, 1);
  // Both ways of leaving, a destroyed owner and an explicit Unsubscribe, happen before the next
  // arrival, so that arrival can show that neither is called.
  DestroyImmediate(owner);
  GameEngineAppConfig::appConfigDownloadedEvent.Unsubscribe(handle);
  LastRequestSecondsAgo(7200);
  // A direct call obeys the hourly limit too, which is why the date was moved back first.
  c->CheckForDownload("App Resume");
  Settle(c);
  EXPECT_EQ(early, 2);
  EXPECT_EQ(late, 1);
  EXPECT_EQ(owned, 1);
}

TEST_F(AppConfigTest, AResponseThatDoesNotLoadKeepsTheDocumentAndIsNoArrival) {
  // Before any arrival: a portal page with status 200.
  server.Serve("/config.plist", kCaptivePortal, "text/html");
  int calls = 0;
  GameEngineAppConfig::appConfigDownloadedEvent.Subscribe([&] { ++calls; });
  auto* c = Start();
  Settle(c);
  EXPECT_FALSE(c->hasDownloaded);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(InstallType(), "UNKNOWN");  // not decided from a page that is no configuration
  // Subscribing after the failed load makes no call, so that response was not remembered as an
  // arrival.
  int late = 0;
  GameEngineAppConfig::appConfigDownloadedEvent.Subscribe([&] { ++late; });
  EXPECT_EQ(late, 0);

  // The next resume asks again at once, and the good document arrives.
  server.Serve("/config.plist", kGoodConfig);
  Resume();
  Settle(c);
  ASSERT_TRUE(c->hasDownloaded);
  EXPECT_EQ(InstallType(), "FREE");
  EXPECT_EQ(calls, 1);
  // Held so that the checks below can compare pointers: the service must still offer this very
  // object, not an equal copy.
  auto good = c->appConfig;

  // After an arrival: a cut-off document and an empty answer keep the good one.
  for (const std::string& bad : {kOtherConfig.substr(0, kOtherConfig.size() - 10), std::string()}) {
    // The cut-off text loses its last ten characters and ends in "</dic". Its Marker entry is
    // complete by then, yet must not show up, so a document counts only when all of it loads.
    server.Serve("/config.plist", bad);
    LastRequestSecondsAgo(7200);
    Resume();
    Settle(c);
    EXPECT_EQ(c->appConfig, good);
    EXPECT_EQ(c->appConfig->getFloat("Game/Level/Level_5/TimeLeft", 0), 150.0f);
    EXPECT_FALSE(c->appConfig->ContainsKey("Marker"));
  }
  EXPECT_EQ(calls, 1);
  // The portal page at start, the good document at the first resume, and the two bad ones make
  // four.
  EXPECT_EQ(server.Hits("/config.plist"), 4);
  std::vector<std::string> events = ConfigEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "App:AppConfig:Download:Success"), 1);
  // The portal page, the cut-off document and the empty answer: each reached the service with
  // status 200 and failed only at loading.
  EXPECT_EQ(std::count(events.begin(), events.end(), "App:AppConfig:Download:Fail:Configuration does not load"), 3);
}

TEST_F(AppConfigTest, AFailedRequestKeepsTheDocumentAndEachArrivalReplacesItWhole) {
  auto* c = Start();
  Settle(c);
  // This keeps the first document alive after the service has moved on, as a reader in the middle
  // of its work would.
  auto first = c->appConfig;
  server.ServeStatus("/config.plist", 500);
  LastRequestSecondsAgo(7200);
  Resume();
  Settle(c);
  EXPECT_EQ(c->appConfig, first);
  server.Serve("/config.plist", kOtherConfig);
  LastRequestSecondsAgo(7200);
  Resume();
  Settle(c);
  EXPECT_EQ(c->appConfig->getString("Marker", ""), "second");
  EXPECT_FALSE(c->appConfig->ContainsKey("Game"));                       // replaced, not combined
  EXPECT_EQ(first->getFloat("Game/Level/Level_5/TimeLeft", 0), 150.0f);  // an old reader keeps old values
}

TEST_F(AppConfigTest, OneRequestAtATimeAndASilentServerEndsAtTheTimeout) {
  SilentServer silent;
  // Set before the start, because the first request goes out with it. It is far below the ten
  // seconds that Settle waits, so the request ends by its own timeout.
  WebRequest::settings().timeoutSeconds = 0.3;
  UseAddress(silent.Url("/config.plist"));
  GameEngine::Initialize();
  auto* c = GameEngineAppConfig::Instance();
  EXPECT_TRUE(c->isDownloading);
  c->CheckForDownload("App Resume");  // under way: nothing
  Settle(c);
  EXPECT_FALSE(c->isDownloading);
  EXPECT_FALSE(c->hasDownloaded);
  EXPECT_NE(c->lastError.find("timed out"), std::string::npos) << c->lastError;
  // One request and one failure. The second CheckForDownload neither sent nor logged anything.
  EXPECT_EQ(ConfigEvents().size(), 2u);
}

TEST_F(AppConfigTest, AnEmptyAddressIsABuildErrorAndTheServiceGoesOn) {
  // Captured before the service is made, because the error is logged while it is being made.
  LogCapture log;
  UseAddress("");
  auto* c = GameEngineAppConfig::Instance();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "GameEngineAppConfig: Invalid or empty appConfigFile"), 1);
  Settle(c);
  EXPECT_FALSE(c->hasDownloaded);
  EXPECT_FALSE(c->lastError.empty());
}

TEST_F(AppConfigTest, AnArrivalFromTheNetworkIsKeptForTheNextStartUnlessItIsLarge) {
  auto* c = Start();
  Settle(c);
  ASSERT_TRUE(c->hasDownloaded);
  std::string kept;
  ASSERT_TRUE(Files::ReadText(GameEngineAppConfig::KeptCopyPath(), kept));
  // The copy is the response text exactly as received, not a document written out again.
  EXPECT_EQ(kept, kGoodConfig);

  // Larger than what a start reads at once: used, and the older kept copy goes.
  std::string large = "<key>Marker</key><string>large</string>";
  // The children alone grow past the limit, so the wrapped document is larger still. Each key
  // carries the current length, which only grows, so no key occurs twice.
  while (large.size() <= GameEngineAppConfig::kMaxKeptBytes)
    large += "<key>Filler" + std::to_string(large.size()) + "</key><string>some text of a large configuration</string>";
  server.Serve("/config.plist", Plist(large));
  LastRequestSecondsAgo(7200);
  Resume();
  Settle(c);
  EXPECT_EQ(c->appConfig->getString("Marker", ""), "large");
  // If the older copy stayed, the next start would read a document older than the one last in use.
  EXPECT_FALSE(Files::Exists(GameEngineAppConfig::KeptCopyPath()));
}

TEST(AppConfigStartTest, TheKeptCopyIsReadAtOnceAtStartAndIsNoArrival) {
  struct Case {
    const char* name;
    std::string kept;  ///< empty: none
    float timeLeft;    ///< Level_5's time right after the service is made
  };
  // 42 differs from the shipped 150, so the value alone tells which document was read.
  const Case cases[] = {
      {"kept",
       Plist("<key>Game</key><dict><key>Level</key><dict><key>Level_5</key><dict><key>TimeLeft</key>"
             "<real>42</real></dict></dict></dict>"),
       42},
      {"damaged: the shipped one", "<plist><dict><key>Game</key>", 150},
      {"none: the shipped one", "", 150},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case needs a first start of its own, so the engine is made inside the loop and not by a
    // fixture.
    TestEngine run;
    TestHttpServer offline;
    offline.ServeStatus("/config.plist", 500);
    // An empty text means that no file is written at all, not that an empty one is.
    if (!k.kept.empty()) {
      ASSERT_TRUE(Files::WriteText(GameEngineAppConfig::KeptCopyPath(), k.kept));
    }
    WriteBuildSettingsWithConfigAddress(run, offline.Url("/config.plist"));
    LogCapture log;
    GameEngine::Initialize();
    auto* c = GameEngineAppConfig::Instance();
    ASSERT_NE(c, nullptr);
    // No frame has been stepped yet, so this value can only come from a document read while the
    // service was made.
    EXPECT_EQ(c->appConfig->getFloat("Game/Level/Level_5/TimeLeft", 0), k.timeLeft);
    // Only the damaged copy warns: it falls back to 150 and had text. A good copy gives 42, and a
    // missing one is no reason for a warning.
    EXPECT_EQ(log.Count(LogLevel::Warning, "kept configuration"), k.timeLeft == 150 && !k.kept.empty() ? 1 : 0);
    int called = 0;
    // A document read from the kept copy is in use by now, yet subscribing makes no call, because
    // only a finished download counts as an arrival.
    GameEngineAppConfig::appConfigDownloadedEvent.Subscribe([&] { ++called; });
    for (int i = 0; i < 10000 && c->isDownloading; ++i) run.Step();
    EXPECT_FALSE(c->isDownloading);
    EXPECT_FALSE(c->hasDownloaded);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(GameEngineStorage::Instance()->plist.getString("InstallType", ""), "UNKNOWN");
    EXPECT_EQ(c->appConfig->getFloat("Game/Level/Level_5/TimeLeft", 0), k.timeLeft);  // a failed request keeps it
  }
}

TEST_F(AppConfigTest, AnInstallTypeAnswerOfTheWrongKindDecidesNothing) {
  auto* c = Start();
  // The arrival at start also decides the install type, so it has to be over before the cases
  // reset it.
  Settle(c);
  GameEngineStorage* storage = GameEngineStorage::Instance();
  struct Case {
    const char* value;  ///< the element under Pricing/AppIsFreeOnAppStore; empty: none
    const char* installType;
  };
  const Case cases[] = {
      {"<dict/>", "UNKNOWN"},
      {"<array><true/></array>", "UNKNOWN"},
      {"<date>2024-03-05T13:30:00Z</date>", "UNKNOWN"},
      {"<true/>", "FREE"},
      {"<false/>", "PAID"},
      {"", "PAID"},  // no answer at all counts as a paid install
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    storage->plist.setString("InstallType", "UNKNOWN");
    // The stored text and the value in memory are both reset, since the arrival at start has made
    // them FREE. The leading :: is needed because the fixture's method InstallType hides the type
    // of that name.
    storage->appFirstInstallType = ::InstallType::UNKNOWN;
    // Testing the first character tells an empty value, for which the key is left out altogether,
    // from one that supplies an element.
    std::string pricing = *k.value ? std::string("<key>AppIsFreeOnAppStore</key>") + k.value : std::string();
    GameEnginePropertyList config;
    ASSERT_TRUE(config.LoadFromString(Plist("<key>Pricing</key><dict>" + pricing + "</dict>")));
    LogCapture log;
    storage->OnAppConfigDownloaded(config);
    EXPECT_EQ(InstallType(), k.installType);
    EXPECT_EQ(InstallTypeName(storage->appFirstInstallType), std::string(k.installType));
    // The log line goes with a decision: one for FREE or PAID, none while the type stays UNKNOWN.
    EXPECT_EQ(log.Count(LogLevel::Info, "mark game as"), std::string(k.installType) == "UNKNOWN" ? 0 : 1);
  }
  // Undecided, the next configuration that answers decides.
  storage->plist.setString("InstallType", "UNKNOWN");
  GameEnginePropertyList wrongKind, answer;
  ASSERT_TRUE(wrongKind.LoadFromString(Plist("<key>Pricing</key><dict><key>AppIsFreeOnAppStore</key><dict/></dict>")));
  ASSERT_TRUE(answer.LoadFromString(kGoodConfig));
  // The first call leaves the type UNKNOWN, as the <dict/> case above shows, so the second can
  // still decide it.
  storage->OnAppConfigDownloaded(wrongKind);
  storage->OnAppConfigDownloaded(answer);
  EXPECT_EQ(InstallType(), "FREE");
}

TEST_F(AppConfigTest, TheDocumentIsSwappedInAndAnnouncedOnTheMainThread) {
  std::thread::id heardOn;
  std::shared_ptr<const GameEnginePropertyList> heard;
  auto* c = Start();
  GameEngineAppConfig::appConfigDownloadedEvent.Subscribe([&] {
    heardOn = std::this_thread::get_id();
    heard = GameEngineAppConfig::Instance()->appConfig;
  });
  auto shipped = c->appConfig;
  // The weak pointer watches the shipped document without keeping it alive. Dropping `shipped`
  // next leaves no reference in the test that could hold it.
  std::weak_ptr<const GameEnginePropertyList> old = shipped;
  shipped.reset();
  Settle(c);
  EXPECT_EQ(heardOn, std::this_thread::get_id());
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->getFloat("Game/Level/Level_5/TimeLeft", 0), 150.0f);
  // The subscriber read the document from inside the event and got the new one, so the swap comes
  // before the announcement.
  EXPECT_EQ(heard, c->appConfig);
  // The replaced document is freed on the worker, in the order of its jobs: once the next
  // document has been read, it is gone.
  server.Serve("/config.plist", kOtherConfig);
  LastRequestSecondsAgo(7200);
  Resume();
  Settle(c);
  EXPECT_TRUE(old.expired());
}

TEST(ShippedAppConfigTest, AFreshInstallReadsTheShippedConfigurationOffline) {
  TestEngine env;
  GameEngine::Initialize();
  auto* c = GameEngineAppConfig::Instance();
  ASSERT_NE(c, nullptr);
  // No build settings are written here, so this is the address the game ships with. A local file
  // gets the cache-breaking query as well.
  EXPECT_EQ(c->appConfigFile.rfind("file://config/AppConfig.plist?nocache=", 0), 0u) << c->appConfigFile;
  auto end = SteadyClock::now() + std::chrono::seconds(10);
  while (!c->hasDownloaded && SteadyClock::now() < end) env.Step();
  ASSERT_TRUE(c->hasDownloaded) << c->lastError;
  const GameEnginePropertyList& d = *c->appConfig;
  for (int n = 1; n <= 5; ++n) {
    const std::string level = "Game/Level/Level_" + std::to_string(n);
    // Every level has its four times, each star needing more time left than the next.
    const float left = d.getFloat(level + "/TimeLeft", 0), gold = d.getFloat(level + "/TimeGold", 0),
                silver = d.getFloat(level + "/TimeSilver", 0), bronze = d.getFloat(level + "/TimeBronze", 0);
    EXPECT_GT(left, gold) << level;
    EXPECT_GT(gold, silver) << level;
    EXPECT_GT(silver, bronze) << level;
    EXPECT_GT(bronze, 0) << level;
  }
  EXPECT_EQ(d.getInt("Game/SecondsReward", 0), 30);
  EXPECT_TRUE(d.getBool("Game/AllowLevelUnlock", false));
  EXPECT_TRUE(d.getBool("Pricing/AppIsFreeOnAppStore", false));
  EXPECT_EQ(d.getInt("Pricing/VideoWatchAmountRequired", 0), 3);
  EXPECT_EQ(d.getInt("Pricing/VideoWatchRemoveAdsForSeconds", 0), 10800);
  ASSERT_TRUE(d.getPropertyList("Ads"));
  EXPECT_EQ(d.getFloat("Ads/Pacing/OneInterstitialPerMinutes", 0), 3.0f);
  EXPECT_TRUE(d.getBool("Ads/BannerAdsEnabled", false));
  // The newsfeed shows one entry whose pictures ship with the game.
  EXPECT_TRUE(d.getBool("Newsfeed/Enabled", false));
  auto feeds = d.GetValueForPath("Newsfeed/Feeds", std::nullopt);
  // The kind is checked before std::get, which throws when the value holds another one.
  ASSERT_TRUE(feeds && std::holds_alternative<std::shared_ptr<PlistArray>>(*feeds));
  EXPECT_EQ(std::get<std::shared_ptr<PlistArray>>(*feeds)->items.size(), 1u);
  EXPECT_EQ(d.getFloat("Newsfeed/CloseButtonDelay", 0), 2000.0f);
  EXPECT_EQ(d.getInt("Newsfeed/Pacing/FirstNewsfeedAfterMinutes", 0), 30);
  // Reading the local file counts as an arrival, so the install type is decided without a network.
  EXPECT_EQ(GameEngineStorage::Instance()->appFirstInstallType, InstallType::FREE);
  // A local file is read at start anyway: it is not kept.
  EXPECT_FALSE(Files::Exists(GameEngineAppConfig::KeptCopyPath()));
}

}  // namespace
