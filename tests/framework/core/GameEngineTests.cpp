/*
 * Drives the application core inside a test engine and checks what it does at start, on location
 * and screen changes, on a resume, for the rating prompt, for links and on quit. Recorder services
 * registered before any test runs append to one shared list, so the start order, and which
 * services were awake at each place, can be compared as plain strings. The fixture turns that
 * recording on for the length of a test and resets the static handlers afterwards, because they
 * outlive a single test. A test that needs another build configuration writes it before it first
 * asks the core for anything.
 */
#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineFacebook.h"
#include "framework/monetization/GameEngineGameCenter.h"
#include "framework/monetization/GameEngineRecord.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Version.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/os/RatingPrompt.h"
#include "platform/os/SystemBrowser.h"
#include "platform/render/Screen.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Service = GameEngine::Service;

// The recorders stay registered for the whole process, so this flag keeps them silent when a core
// starts outside this fixture.
bool gRecording = false;
std::vector<std::string> gOrder;

/// Records each place of the start order as it is reached, with what exists by then.
int Record(Service place, const char* name) {
  // The lambda runs long after this call has returned, so it captures by value. `name` is only a
  // pointer, which holds because the callers pass string literals.
  return GameEngine::RegisterService(place, [place, name] {
    if (!gRecording) return;
    std::string entry = name;
    if (place == Service::SocialLogin && GameEngineFacebook::IsAwake()) entry += "+facebook";
    if (place == Service::Analytics && GameEngineAnalytics::IsAwake()) entry += "+analytics";
    // The expected order has no entry with this suffix, so a storage service that wakes before its
    // own place makes the comparison fail and says why.
    if (place == Service::AppConfig && GameEngineStorage::IsAwake()) entry += "+storage(too early)";
    // At its own place the real service is up before the recorder runs, which is why
    // "storage+storage" is the expected entry.
    if (place == Service::Storage && GameEngineStorage::IsAwake()) entry += "+storage";
    if (place == Service::Leaderboards && GameEngineGameCenter::IsAwake()) entry += "+gamecenter";
    if (place == Service::ScreenRecording && GameEngineRecord::IsAwake()) entry += "+record";
    gOrder.push_back(entry);
  });
}

// The initialisers run during static initialisation, so the recorders are registered before the
// first test makes a core. The array only gives the calls a place to stand; its values are not
// read.
[[maybe_unused]] const int kRecorders[] = {
    Record(Service::DevelopmentProfile, "profile"),
    Record(Service::DownloadCache, "cache"),
    Record(Service::SocialLogin, "social"),
    Record(Service::Analytics, "analytics"),
    Record(Service::AppConfig, "appconfig"),
    Record(Service::Storage, "storage"),
    Record(Service::DeviceInformation, "device"),
    Record(Service::Quality, "quality"),
    Record(Service::Ads, "ads"),
    Record(Service::Leaderboards, "leaderboards"),
    Record(Service::Newsfeed, "newsfeed"),
    Record(Service::Audio, "audio"),
    Record(Service::AppConfigDownloadedSubscription, "subscription"),
    Record(Service::Input, "input"),
    Record(Service::ScreenRecording, "recording"),
    Record(Service::Autoplay, "autoplay"),
};

class GameEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    gOrder.clear();
    gRecording = true;
    // The prompt keeps its state in statics. Beginning a new run keeps a launch from an earlier
    // test from standing in for this test's first one.
    RatingPrompt::BeginNewRun();
    RatingPrompt::SetClock(nullptr);
    RatingPrompt::SetShowHandler(nullptr);
  }
  void TearDown() override {
    gRecording = false;
    // The tests install lambdas that capture their locals by reference. One left in a static would
    // be called after those locals are gone.
    GameEngine::checkForAppConfigDownload = nullptr;
    GameEngine::isAmazonPlatform = nullptr;
    SystemBrowser::SetOpener(nullptr);
    RatingPrompt::SetClock(nullptr);
    RatingPrompt::SetShowHandler(nullptr);
  }
  // Both arguments are pasted into the JSON text as they are: `configurations` must be a complete
  // JSON array, and `active` must need no escaping.
  void UseBuildSettings(const std::string& configurations, const std::string& active) {
    env.WriteContent("templates/GameEngineBuildSettings.json",
                     R"({"name": "GameEngineBuildSettings", "components": [{"type": "GameEngineBuildSettings",
                         "activeConfigurationName": ")" +
                         active + R"(", "storageKey": "Qm7r!Xe4_pV8,,tL0zN6$wB3&hY9^cA5",
                         "configurations": )" +
                         configurations + "}]}");
  }
};

}  // namespace

TEST_F(GameEngineTest, StartUpBringsTheServicesUpInOrder) {
  GameEngine* core = GameEngine::Instance();
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(gOrder,
            (std::vector<std::string>{"profile", "cache", "social+facebook", "analytics+analytics", "appconfig",
                                      "storage+storage", "device", "quality", "ads", "leaderboards+gamecenter",
                                      "newsfeed", "audio", "subscription", "input", "recording+record", "autoplay"}));
  EXPECT_EQ(Time::targetFrameRate(), 60);
  EXPECT_EQ(Time::sleepTimeout(), -1);
  ASSERT_NE(GameEngine::buildConfiguration(), nullptr);
  EXPECT_EQ(GameEngine::buildConfiguration()->configurationName, "GooglePlay");
  // The start event is the first event of the run.
  std::string events;
  // The log holds one JSON object per line, so only the text before the first line break is
  // parsed. With no line break, find gives npos and the whole text is taken.
  ASSERT_TRUE(Files::ReadText(Paths::PersistentData() / "analytics.jsonl", events));
  auto first = nlohmann::json::parse(events.substr(0, events.find('\n')));
  EXPECT_EQ(first["eventId"], "App:Start:Version:" + std::string(Version::Game())) << events;
  EXPECT_TRUE(Files::Exists(Paths::PersistentData() / "gameData.plist"));
}

TEST_F(GameEngineTest, TheShippedConfigurationHasRealValues) {
  const GameEngineBuildConfiguration* c = GameEngine::buildConfiguration();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->gameVersion, Version::Game());                // the game's own version
  EXPECT_EQ(c->videoAds_GameID, "figurine-critters-local");  // the local ad network's game
  EXPECT_FALSE(c->videoAds_PlacementRewarded.empty());
  EXPECT_EQ(c->leaderboards.size(), 3u);  // the summary submits to leaderboards 0, 1 and 2
  EXPECT_EQ(c->achievements.size(), 5u);  // achievements 0 to 4 are unlocked by level and summary
  EXPECT_FALSE(c->bundleID.empty());
  EXPECT_TRUE(c->ratingSupported());
  ASSERT_NE(GameEngine::gameConfiguration(), nullptr);
}

TEST_F(GameEngineTest, ABuildWithoutAnActiveConfigurationLogsEachTimeItIsAskedFor) {
  UseBuildSettings(R"([{"configurationName": "A"}])", "Missing");
  LogCapture log;
  EXPECT_EQ(GameEngine::buildConfiguration(), nullptr);
  EXPECT_EQ(GameEngine::gameConfiguration(), nullptr);
  // One error for each of the two calls: asking for the game configuration reports the missing
  // build configuration too, and the first report does not silence the second.
  EXPECT_EQ(
      log.Count(LogLevel::Error, "GameEngine: Build error. No configuration active or missing. Built with: 'Missing'"),
      2);
}

TEST_F(GameEngineTest, TheFirstConfigurationWithTheActiveNameWins) {
  UseBuildSettings(R"([{"configurationName": "B", "gameVersion": "3"}, {"configurationName": "A", "gameVersion": "1"},
                       {"configurationName": "A", "gameVersion": "2"}])",
                   "A");
  // The search passes over "B", stops at the first "A" and gives version "1"; the second "A" with
  // version "2" is not reached.
  ASSERT_NE(GameEngine::buildConfiguration(), nullptr);
  EXPECT_EQ(GameEngine::buildConfiguration()->gameVersion, "1");
}

TEST_F(GameEngineTest, EverySetOfTheLocationRaisesTheEvent) {
  GameEngine* core = GameEngine::Instance();
  std::vector<std::string> seen;
  GameEngine::locationChangedEvent.Subscribe([&](const std::string& l) { seen.push_back(l); });
  core->location("MenuMain");
  core->location("MenuMain");
  core->location("Game");
  EXPECT_EQ(seen, (std::vector<std::string>{"MenuMain", "MenuMain", "Game"}));
  EXPECT_EQ(core->location(), "Game");
}

TEST_F(GameEngineTest, ASubscriberOwnedByADestroyedObjectIsDropped) {
  GameEngine* core = GameEngine::Instance();
  Widget* w = Widget::Create("Listener");
  int calls = 0;
  GameEngine::locationChangedEvent.Subscribe([&](const std::string&) { ++calls; }, w);
  core->location("A");
  // Destroyed at once rather than at the end of a frame, so the owner is already gone when the
  // next location is set.
  DestroyImmediate(w);
  core->location("B");
  EXPECT_EQ(calls, 1);
}

TEST_F(GameEngineTest, AScreenChangeIsReportedWithinATenthOfASecondOncePerChange) {
  GameEngine::Initialize();
  int changes = 0;
  GameEngine::screenPropertiesChanged.Subscribe([&] { ++changes; });
  // The size found at start is no change, so several checks in a row report nothing.
  env.engine().RunSeconds(0.3);
  EXPECT_EQ(changes, 0);
  Screen::SetSize(720, 1280);  // rotated
  // Just over a tenth of a second, so that one check is sure to fall into this stretch.
  env.engine().RunSeconds(0.11);
  EXPECT_EQ(changes, 1);
  // Further checks see the same 720 by 1280. The count stays at 1 because each check compares with
  // the size last reported, not with the one at start.
  env.engine().RunSeconds(0.5);
  EXPECT_EQ(changes, 1);
  Screen::SetSize(800, 1280);
  env.engine().RunSeconds(0.11);
  EXPECT_EQ(changes, 2);
}

TEST_F(GameEngineTest, AReturnFromPauseAsksForANewConfiguration) {
  GameEngine::Initialize();
  std::vector<std::string> reasons;
  // Set after the start, so the list holds only what the pause and the resume ask for.
  GameEngine::checkForAppConfigDownload = [&](const std::string& r) { reasons.push_back(r); };
  env.engine().SetApplicationPaused(true);
  EXPECT_TRUE(reasons.empty());
  env.engine().SetApplicationPaused(false);
  EXPECT_EQ(reasons, (std::vector<std::string>{"App Resume"}));
}

TEST_F(GameEngineTest, TheRatingPromptGetsTheGamesValuesAndDecidesItself) {
  GameEngine* core = GameEngine::Instance();
  double now = 1'700'000'000;
  // The clock reads `now` by reference, so the test moves time by changing the variable.
  RatingPrompt::SetClock([&] { return now; });
  std::vector<std::string> shown;
  RatingPrompt::SetShowHandler([&](const std::string& title, const std::string&) { shown.push_back(title); });
  core->AskToRateApp(false);  // first launch
  EXPECT_TRUE(shown.empty());
  RatingPrompt::BeginNewRun();
  now += 1800;
  core->AskToRateApp(false);  // second launch, but not an hour yet
  EXPECT_TRUE(shown.empty());
  // Now 3600 seconds after the first launch and in the second run, so both conditions hold and the
  // prompt appears.
  now += 1800;
  core->AskToRateApp(false);
  EXPECT_EQ(shown, (std::vector<std::string>{"Please support us and rate this game!"}));
  // 14400 seconds since the prompt, short of the 18000 that five hours make.
  now += 4 * 3600;
  core->AskToRateApp(false);  // five hours between prompts
  EXPECT_EQ(shown.size(), 1u);
  // This puts the clock 21600 seconds before the prompt. The negative difference must not pass for
  // a long wait.
  now -= 10 * 3600;  // a clock set back counts as no time
  core->AskToRateApp(false);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(GameEngineTest, OnAmazonNoRatingPromptIsShown) {
  UseBuildSettings(R"([{"configurationName": "Amazon", "buildTarget": "Amazon",
                        "appStoreURL": "https://www.amazon.com/x"}])",
                   "Amazon");
  GameEngine* core = GameEngine::Instance();
  int shown = 0, opened = 0;
  RatingPrompt::SetShowHandler([&](const std::string&, const std::string&) { ++shown; });
  RatingPrompt::SetClock([] { return 2'000'000'000.0; });
  // The comma expression counts the call and then answers true, as an opener that succeeded would.
  SystemBrowser::SetOpener([&](const std::string&) { return ++opened, true; });
  for (int run = 0; run < 3; ++run) {
    RatingPrompt::BeginNewRun();
    core->AskToRateApp(false);
    core->AskToRateApp(true);
  }
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(opened, 0);
  // Three runs with two requests each leave the count at 0: the request ends before the prompt
  // counts a launch.
  EXPECT_EQ(RatingPrompt::state().launches, 0);
}

TEST_F(GameEngineTest, RatingNowOpensTheStorePage) {
  GameEngine* core = GameEngine::Instance();
  std::vector<std::string> opened;
  SystemBrowser::SetOpener([&](const std::string& url) { return opened.push_back(url), true; });
  // Asking to rate now skips the launch and time conditions, so even a first launch opens the
  // page.
  core->AskToRateApp(true);
  EXPECT_EQ(opened, (std::vector<std::string>{GameEngine::buildConfiguration()->appStoreURL}));
}

TEST_F(GameEngineTest, OnlyWebAddressesOpenInTheBrowser) {
  std::vector<std::string> opened;
  SystemBrowser::SetOpener([&](const std::string& url) { return opened.push_back(url), true; });
  // The second address shows that the scheme is compared without regard to case.
  for (const char* url : {"https://example.com/a?b=c", "HTTP://example.com"})
    EXPECT_TRUE(SystemBrowser::OpenURL(url)) << url;
  // Each is refused on its own ground: another scheme, a leading dash that a command would read as
  // an option, no host, a blank, a line break, or shell text.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-oProxyCommand=x", "https://", "https://a b",
                          "https://x\n--flag", "sh -c 'rm -rf ~'"})
    EXPECT_FALSE(SystemBrowser::OpenURL(url)) << url;
  // Only the two accepted addresses reached the opener; the refused ones were stopped before it.
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(GameEngineTest, AffiliateLinksAreLoggedAndUnchanged) {
  GameEngine* core = GameEngine::Instance();
  LogCapture log;
  EXPECT_EQ(core->MakeAffiliateLink("https://example.com/game"), "https://example.com/game");
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngine: Affiliate link 'https://example.com/game'"), 1);
}

TEST_F(GameEngineTest, QuitEndsTheAppAndMarksItQuitting) {
  GameEngine::Initialize();
  // This only requests the end, so the test process goes on and can look at both flags.
  GameEngine::Quit();
  EXPECT_TRUE(env.engine().quitRequested());
  EXPECT_TRUE(GameEngine::isQuitting);
}
