/*
 * Puts the ads layer through a test ad network and a test clock, and checks what is shown, which
 * analytics events go out and what state stays behind. The usual order is Start, then Configure
 * with a property list, then At to announce a location, after which the network's showing list or
 * banner is read. Minutes or a new value of now moves the time, so that limits can be met exactly.
 * Rewarded videos report back through the static OnRewardedComplete hook, which some tests fill,
 * call or inspect themselves. Some tests also call the adapter's start and finish callbacks
 * directly.
 */
#include "framework/core/GameEngineMenu.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/monetization/GameEngineAds.h"
#include "platform/core/Log.h"
#include "tests/framework/monetization/AdsFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

// Shows at MenuLevel, hides at Game and sets no pacing. In the ad removal tests an interstitial
// missing at MenuLevel therefore means that ads are switched off, not that the location or the
// spacing held it back.
const std::string kShowAtLevel = AdsConfig("MenuLevel", "Game", "");

}  // namespace

// Blanks inside a name are dropped as well as those around it, so " Menu Level " matches
// MenuLevel. Entries are compared whole: MenuMainX does not match MenuMain. An empty location
// matches neither "Game" nor the blank entries of ",,".
TEST(GameEngineAdsLocations, ListsIgnoreBlanksAndCaseAndAllMatchesEverything) {
  struct Case {
    const char* list;
    const char* location;
    bool contains;
  };
  const Case cases[] = {
      {"menumain, Game", "MenuMain", true},
      {"menumain, Game", "Game", true},
      {"menumain, Game", "MenuLevel", false},
      {" Menu Level ", "MenuLevel", true},
      {"All", "Anything", true},
      {"MenuMain,ALL", "Game", true},
      {"", "MenuMain", false},
      {",,", "", false},
      {"MenuMainX", "MenuMain", false},
      {"Game", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameEngineAds::LocationListContains(c.list, c.location), c.contains) << c.list << " / " << c.location;
}

// Ties go to the even number: 5400 s is 1.5 hours and gives 2, but 9000 s is 2.5 hours and gives 2
// as well. The unit is chosen before rounding, so 3599 s reads "60 minutes" and not "1 hour". Zero
// is raised to one minute.
TEST(GameEngineAdsTexts, TimeTextsRoundToTheNearestHourOrMinute) {
  const std::pair<double, const char*> cases[] = {
      {10800, "3 hours"}, {5400, "2 hours"}, {9000, "2 hours"}, {3600, "1 hour"}, {3599, "60 minutes"},
      {150, "2 minutes"}, {90, "2 minutes"}, {59, "1 minute"},  {60, "1 minute"}, {0, "1 minute"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(GameEngineAds::GetTimeStringFor(seconds), text) << seconds;
}

// MenuLevel is on the hide list and Options is on neither list, so both stay empty. MenuMain
// matches the entry "menumain" in spite of its case, and the events carry the spelling given to
// At, not the one in the list.
TEST_F(AdsTest, AnInterstitialShowsOnlyAtALocationOfTheShowListAndNotOfTheHideList) {
  Start();
  Configure(AdsConfig("menumain, Game", "MenuLevel", ""));
  At("MenuLevel");
  EXPECT_TRUE(AdNetwork::Get().showing().empty());
  At("Options");
  EXPECT_TRUE(AdNetwork::Get().showing().empty());
  At("MenuMain");
  EXPECT_TRUE(Showing(kInterstitial));
  // The Show event comes from the adapter's start callback, so the network gets a step before the
  // events are compared.
  env.Step();
  EXPECT_EQ(Events(), (std::vector<std::string>{"Ad:Interstitial:Request:Location:MenuMain",
                                                "Ad:Interstitial:Show:Location:MenuMain"}));
}

// The lists are judged before the network is asked: a refused location leaves no Request event
// either.
TEST_F(AdsTest, AHideListOfAllWinsOverAShowListOfAll) {
  Start();
  Configure(AdsConfig("All", "All", ""));
  for (const char* l : {"MenuMain", "Game", "MenuLevel"}) At(l);
  EXPECT_TRUE(AdNetwork::Get().showing().empty());
  EXPECT_TRUE(Events().empty());
}

// The install type is read from storage again at each location change. Changing the field between
// two calls of At is therefore enough, without another Start or Configure.
TEST_F(AdsTest, OnlyAFreeInstallSeesAdsAndTheBannerIsHiddenOtherwise) {
  const std::string config = AdsConfig("All", "", "",
                                       "<key>ShowLocationsBanner</key><string>All</string>"
                                       "<key>BannerAdsEnabled</key><true/>");
  Start(InstallType::PAID);
  Configure(config);
  // Capturing begins after Start and Configure, so the counts below cover only what the calls of
  // At log.
  LogCapture log;
  At("MenuMain");
  EXPECT_TRUE(AdNetwork::Get().showing().empty());
  EXPECT_FALSE(AdNetwork::Get().IsBannerShown());
  // One location change gives one line, although both the interstitial and the banner are turned
  // down for the same reason.
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineAds: Don't show ads because of install type PAID"), 1);
  GameEngineStorage::Instance()->appFirstInstallType = InstallType::UNKNOWN;
  At("Game");
  EXPECT_EQ(log.Count(LogLevel::Info, "Don't show ads because of install type UNKNOWN"), 1);
  GameEngineStorage::Instance()->appFirstInstallType = InstallType::FREE;
  At("MenuMain");
  EXPECT_TRUE(Showing(kInterstitial));
  EXPECT_TRUE(AdNetwork::Get().IsBannerShown());
}

TEST_F(AdsTest, TheFirstInterstitialWaitsForMinutesAfterTheInstall) {
  // The install is 29 minutes old at this point, one short of the 30 that the configuration asks
  // for.
  Start(InstallType::FREE, 29);
  Configure(AdsConfig("MenuLevel", "", "<key>FirstInterstitialAfterMinutes</key><integer>30</integer>"));
  EXPECT_TRUE(ads->ShouldPaceInterstitial());
  Minutes(1);  // exactly 30 minutes: no longer too early
  EXPECT_FALSE(ads->ShouldPaceInterstitial());
  At("MenuLevel");
  EXPECT_TRUE(Showing(kInterstitial));
}

// The spacing runs from the moment an ad closes. With 2.5 minutes required, 2 minutes are too few,
// and the further 0.5 meets the limit exactly, which is enough. The value is a fraction, so
// reading it as a whole number would break the test.
TEST_F(AdsTest, InterstitialsKeepTheirSpacingFromTheLastOneThatClosed) {
  Start();
  Configure(AdsConfig("MenuLevel", "", "<key>OneInterstitialPerMinutes</key><real>2.5</real>"));
  // The first of a run is never held back by the spacing.
  At("MenuLevel");
  // Asserted because the rest of the test needs a first ad that can be watched and closed.
  ASSERT_TRUE(Showing(kInterstitial));
  WatchToTheEnd();
  EXPECT_EQ(ads->lastInterstitialAd, now);
  Minutes(2);
  At("MenuLevel");
  EXPECT_TRUE(AdNetwork::Get().showing().empty());
  Minutes(0.5);
  At("MenuLevel");
  EXPECT_TRUE(Showing(kInterstitial));
}

// This limit counts from the start of the run, unlike FirstInterstitialAfterMinutes, which counts
// from the install. At 1.99 minutes the ad is held back; the further 0.01 reaches the limit of 2.
TEST_F(AdsTest, TheFirstInterstitialOfARunWaitsForMinutesAfterTheStart) {
  Start();
  Configure(AdsConfig("MenuLevel", "", "<key>FirstInterstitialAfterMinutesAfterStart</key><integer>2</integer>"));
  Minutes(1.99);
  At("MenuLevel");
  EXPECT_TRUE(AdNetwork::Get().showing().empty());
  Minutes(0.01);
  At("MenuLevel");
  EXPECT_TRUE(Showing(kInterstitial));
}

TEST_F(AdsTest, AnInterstitialClosedEarlyStillStartsTheSpacing) {
  Start();
  AdNetwork::Get().settings.interstitialCloseSeconds = 0;
  Configure(AdsConfig("MenuLevel", "", "<key>OneInterstitialPerMinutes</key><real>3</real>"));
  At("MenuLevel");
  env.Step();
  // The network reports anything but a finished ad: the clock moves all the same.
  auto* adapter = dynamic_cast<GameEngineAdsAdapterVideoAds*>(ads->adapter.get());
  // A different adapter type would make the cast give null, so the test stops here before the
  // pointer is used.
  ASSERT_NE(adapter, nullptr);
  adapter->OnVideoAdsDidFinish(kInterstitial, AdShowResult::Skipped);
  EXPECT_EQ(ads->lastInterstitialAd, now);
  // No time has passed since the close, and 0 is less than the 3 minutes configured.
  EXPECT_TRUE(ads->ShouldPaceInterstitial());
}

// Bad configurations: missing, negative or unreadable values act as the defaults (no
// spacing), the keys around them are still read, and nothing fails.
struct BadConfigCase {
  // Describes the case in failure output and also forms the test's name once its spaces are
  // removed.
  const char* what;
  // Raw keys for the pacing part of the configuration; empty means that no pacing key is given.
  std::string pacing;
  // Raw keys for a "Pricing" dictionary. When this is empty the whole dictionary is left out, not
  // added without content.
  std::string pricing;
  // GoogleTest finds this function by argument-dependent lookup. Without it, a failure would print
  // the parameter as raw bytes.
  friend void PrintTo(const BadConfigCase& c, std::ostream* os) { *os << c.what; }
};

class AdsBadConfigTest : public AdsTest, public ::testing::WithParamInterface<BadConfigCase> {};

// Each case puts its bad values next to good ones. The show list and the banner keys must still
// take effect, and the pricing fields must hold their defaults of 3 videos and 10800 seconds even
// when the configuration gives text for them.
TEST_P(AdsBadConfigTest, FallsBackToTheDefaultsAndReadsEveryOtherKey) {
  const BadConfigCase& c = GetParam();
  Start();
  const std::string banner =
      "<key>ShowLocationsBanner</key><string>MenuLevel</string><key>BannerAdsEnabled</key><true/>";
  std::string plist = AdsConfig("MenuLevel", "", c.pacing, banner);
  // The pricing dictionary goes in just before "Ads", as its neighbour and not inside it. The key
  // has to be present in the text: if find returned npos, insert would throw std::out_of_range.
  if (!c.pricing.empty())
    plist.insert(plist.find("<key>Ads</key>"), "<key>Pricing</key><dict>" + c.pricing + "</dict>");
  // These two are subscribed after Start, so the counter shows whether an earlier handler of the
  // event broke off while dealing with the bad values.
  GameEngine::locationChangedEvent.Subscribe([](const std::string&) {});
  int heard = 0;
  GameEngine::locationChangedEvent.Subscribe([&heard](const std::string&) { ++heard; });
  Configure(plist);
  EXPECT_EQ(ads->videosToWatch, 3);
  EXPECT_EQ(ads->videosWatchDisableForSeconds, 10800);
  // Every interstitial wanted is shown, one after the other, as without pacing.
  for (int i = 0; i < 3; ++i) {
    At("MenuLevel");
    EXPECT_TRUE(Showing(kInterstitial)) << i;
    WatchToTheEnd();
  }
  EXPECT_TRUE(AdNetwork::Get().IsBannerShown());
  // Three calls of At make three; Configure raises no location change of its own.
  EXPECT_EQ(heard, 3);  // later subscribers of the location still hear every change
}

// The value of -1e30 minutes is far beyond what a 64-bit tick count can hold, so that case covers
// overflow in the time arithmetic as well as the sign. The text values cover failed conversion,
// for pacing and pricing separately.
INSTANTIATE_TEST_SUITE_P(
    Pacing, AdsBadConfigTest,
    ::testing::Values(BadConfigCase{"missing", "", ""},
                      BadConfigCase{"negative", "<key>OneInterstitialPerMinutes</key><real>-1</real>", ""},
                      BadConfigCase{"very negative",
                                    "<key>OneInterstitialPerMinutes</key><real>-1e30</real>"
                                    "<key>FirstInterstitialAfterMinutes</key><integer>-5</integer>"
                                    "<key>FirstInterstitialAfterMinutesAfterStart</key><integer>-5</integer>",
                                    ""},
                      BadConfigCase{"not a number",
                                    "<key>OneInterstitialPerMinutes</key><string>abc</string>"
                                    "<key>FirstInterstitialAfterMinutes</key><string>soon</string>",
                                    ""},
                      BadConfigCase{"pricing not a number", "",
                                    "<key>VideoWatchAmountRequired</key><string>abc</string>"
                                    "<key>VideoWatchRemoveAdsForSeconds</key><string>long</string>"}),
    [](const ::testing::TestParamInfo<BadConfigCase>& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "not a number" becomes
      // "notanumber". The names must still differ from each other once the spaces are gone, since
      // duplicates are rejected.
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (*p != ' ') name.push_back(*p);
      return name;
    });

// A value that cannot be converted is treated differently from a missing key: the field keeps the
// 3 from the first configuration and does not go back to its default. The keys after it are still
// applied.
TEST_F(AdsTest, AValueThatDoesNotConvertKeepsItsFieldAndIsLogged) {
  Start();
  Configure(AdsConfig("MenuLevel", "", "<key>OneInterstitialPerMinutes</key><real>3</real>"));
  // Starts after the good configuration, so that the single warning can only belong to the second
  // one.
  LogCapture log;
  Configure(AdsConfig("MenuMain", "", "<key>OneInterstitialPerMinutes</key><string>abc</string>"));
  EXPECT_EQ(ads->pacingOneInterstitialAdPerMinute, 3);  // kept
  EXPECT_EQ(ads->showLocations, "MenuMain");            // read after it
  EXPECT_EQ(log.Count(LogLevel::Warning, "OneInterstitialPerMinutes"), 1);
}

// This matters when only part of a configuration is sent. Leaving one key out of a dictionary that
// is present clears it, so Game disappears from the hide list, while leaving out the whole
// dictionary changes nothing in it.
TEST_F(AdsTest, AMissingKeyInAPresentDictionaryResetsItAndAMissingDictionaryKeepsAll) {
  Start();
  Configure(AdsConfig("MenuLevel", "Game", "<key>OneInterstitialPerMinutes</key><real>3</real>"));
  Configure(AdsPlist("<key>Other</key><true/>"));  // no "Ads": everything stays
  EXPECT_EQ(ads->showLocations, "MenuLevel");
  EXPECT_EQ(ads->pacingOneInterstitialAdPerMinute, 3);
  Configure(AdsPlist("<key>Ads</key><dict><key>ShowLocations</key><string>Game</string></dict>"));
  EXPECT_EQ(ads->showLocations, "Game");
  EXPECT_EQ(ads->hideLocations, "");                    // missing inside "Ads": its default
  EXPECT_EQ(ads->pacingOneInterstitialAdPerMinute, 3);  // no "Pacing": kept
}

// ---------------------------------------------------------------------------------------
// Rewarded videos

TEST_F(AdsTest, ARewardedVideoWatchedToTheEndRunsBothCallbacksOnce) {
  Start();
  int finished = 0;
  // Collects every outcome in order, so a second call would show up as an extra entry and not just
  // overwrite the first.
  std::vector<GameEngineAdsRewardedVideoResult> done;
  ads->ShowRewardedVideo(
      nullptr, "AddTime", [&] { ++finished; }, [&](GameEngineAdsRewardedVideoResult r) { done.push_back(r); });
  ASSERT_TRUE(Showing(kRewarded));
  AdNetwork::Get().Close();  // cannot be closed before the end
  // Gives the network time to act on the Close above; the reward must still be unpaid afterwards.
  env.Step(3);
  EXPECT_EQ(finished, 0);
  WatchToTheEnd();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(done, std::vector<GameEngineAdsRewardedVideoResult>{GameEngineAdsRewardedVideoResult::Finished});
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"Ad:Rewarded:Request:Location:AddTime", "Ad:Rewarded:Show:Location:AddTime",
                                      "Ad:Rewarded:Complete:Location:AddTime"}));
  EXPECT_EQ(ads->lastInterstitialAd, DateTime::MinValue());  // rewarded videos move no pacing clock
  // Calls the completion a second time by hand, as a repeated report from the network would. The
  // reward must not be paid twice.
  ads->RewardedInterstitialComplete(true);                   // the hook ran and is gone
  EXPECT_EQ(finished, 1);
}

TEST_F(AdsTest, ASkippedVideoIsAbortedAndEarnsNothing) {
  Start();
  int finished = 0;
  std::vector<GameEngineAdsRewardedVideoResult> done;
  ads->ShowRewardedVideo(
      nullptr, "AddTime", [&] { ++finished; }, [&](GameEngineAdsRewardedVideoResult r) { done.push_back(r); });
  env.Step(2);
  // Unlike Close, Skip does end a rewarded video before its end. The steps that follow let the
  // result travel back through the adapter, where it becomes Aborted for the caller and a Skipped
  // event for analytics.
  AdNetwork::Get().Skip();
  env.Step(2);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(done, std::vector<GameEngineAdsRewardedVideoResult>{GameEngineAdsRewardedVideoResult::Aborted});
  EXPECT_EQ(Events().back(), "Ad:Rewarded:Skipped:Location:AddTime");
}

TEST_F(AdsTest, WithoutAVideoTheMenuSaysSoAndTheOutcomeIsNoVideo) {
  AdNetwork::Get().settings.noFill = true;
  Start();
  // The menu builds its spinner from a template, so a minimal one has to exist before the video is
  // asked for.
  env.WriteContent("templates/GameEnginePanelSpinner.json",
                   R"({"name":"GameEnginePanelSpinner","components":[{"type":"GameEnginePanelSpinner"}]})");
  auto* menu = Widget::Create("MenuSummary")->AddComponent<GameEngineMenu>();
  int finished = 0;
  std::vector<GameEngineAdsRewardedVideoResult> done;
  // The answer comes back inside this call: NoVideo is already in the list below without a single
  // step of the environment.
  ads->ShowRewardedVideo(
      menu, "AddTime", [&] { ++finished; }, [&](GameEngineAdsRewardedVideoResult r) { done.push_back(r); });
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(done, std::vector<GameEngineAdsRewardedVideoResult>{GameEngineAdsRewardedVideoResult::NoVideo});
  EXPECT_TRUE(menu->IsSpinnerActive());
  EXPECT_FLOAT_EQ(menu->spinnerTimeout, 2);
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"Ad:Rewarded:Request:Location:AddTime", "Ad:Rewarded:Miss:Location:AddTime"}));
  // No video is on its way, so a hook left here would have nothing to complete it.
  EXPECT_FALSE(GameEngineAds::OnRewardedComplete);
}

TEST_F(AdsTest, ANewRequestReplacesTheEarlierHookOnlyWhenItShowsAVideo) {
  Start();
  // Three parties compete for one static hook: third stands for a stale one, first belongs to the
  // video that is shown, and second to a request made while the screen is taken.
  int first = 0, second = 0, third = 0;
  std::vector<GameEngineAdsRewardedVideoResult> secondDone;
  // A hook left from a request whose video never ended is replaced by the next one.
  GameEngineAds::OnRewardedComplete = [&](bool) { ++third; };
  ads->ShowRewardedVideo(
      nullptr, "MainMenu", [&] { ++first; }, nullptr);
  // While that video is on screen no other can be shown: this request is answered at once
  // and the video on screen keeps its own hook.
  ads->ShowRewardedVideo(
      nullptr, "AddTime", [&] { ++second; }, [&](GameEngineAdsRewardedVideoResult r) { secondDone.push_back(r); });
  // Ends the MainMenu video. Only its own hook may run, so first is the one counter that moves,
  // and second must not be paid for a video it did not start.
  WatchToTheEnd();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(third, 0);
  EXPECT_EQ(secondDone, std::vector<GameEngineAdsRewardedVideoResult>{GameEngineAdsRewardedVideoResult::NoVideo});
}

// After a network error the caller hears no outcome during these steps. The hook is static and
// outlives the call; a later request that shows a video replaces it, as in the test before.
TEST_F(AdsTest, AnErrorOfTheNetworkLeavesThePendingHookInstalled) {
  Start();
  AdNetwork::Get().settings.error = true;
  bool called = false;
  ads->ShowRewardedVideo(nullptr, "AddTime", nullptr, [&](GameEngineAdsRewardedVideoResult) { called = true; });
  env.Step(3);
  EXPECT_FALSE(called);
  EXPECT_TRUE(GameEngineAds::OnRewardedComplete);
}

// ---------------------------------------------------------------------------------------
// The adapter

TEST_F(AdsTest, TheAdapterMapsTheNetworksCallbacks) {
  Start();
  auto* adapter = dynamic_cast<GameEngineAdsAdapterVideoAds*>(ads->adapter.get());
  ASSERT_NE(adapter, nullptr);
  int shown = 0, hidden = 0;
  GameEngineAds::OnShowInterstitial.Subscribe([&] { ++shown; });
  GameEngineAds::OnHideInterstitial.Subscribe([&] { ++hidden; });
  // No request is made here, so the tags that requests would leave behind are set by hand. The
  // events below take their locations from them.
  ads->requestedTagInterstitial = "MenuLevel";
  ads->requestedTagRewarded = "AddTime";
  // A placement that is neither of the two: nothing.
  adapter->OnVideoAdsDidStart("somethingElse");
  adapter->OnVideoAdsDidFinish("somethingElse", AdShowResult::Finished);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(hidden, 0);
  EXPECT_TRUE(Events().empty());
  // Start and finish of each kind.
  adapter->OnVideoAdsDidStart(kInterstitial);
  adapter->OnVideoAdsDidFinish(kInterstitial, AdShowResult::Failed);
  adapter->OnVideoAdsDidStart(kRewarded);
  adapter->OnVideoAdsDidFinish(kRewarded, AdShowResult::Failed);
  // Both kinds of video raise the same pair of events, so one interstitial and one rewarded video
  // give 2 each.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(hidden, 2);
  // Set by the end of the interstitial, even though it failed. The end of a rewarded video does
  // not touch this clock.
  EXPECT_EQ(ads->lastInterstitialAd, now);
  // The two kinds report failure differently: the interstitial sends nothing beyond its Show
  // event, while the rewarded video that failed is counted as Skipped.
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"Ad:Interstitial:Show:Location:MenuLevel", "Ad:Rewarded:Show:Location:AddTime",
                                      "Ad:Rewarded:Skipped:Location:AddTime"}));
}

TEST_F(AdsTest, WithoutAGameIdNothingIsAskedOfTheNetworkAndNoEventIsSent) {
  // Has to come before Start, because the adapter judges the id while it is being set up.
  UseGameId("");
  LogCapture log;
  Start();
  auto* adapter = dynamic_cast<GameEngineAdsAdapterVideoAds*>(ads->adapter.get());
  ASSERT_NE(adapter, nullptr);
  EXPECT_FALSE(adapter->isReady);
  EXPECT_EQ(log.Count(LogLevel::Error, "GameEngineAdsAdapterVideoAds: GameID not set"), 1);
  EXPECT_FALSE(AdNetwork::Get().IsInitialized());
  EXPECT_FALSE(ads->ShowInterstitial("MainMenu"));
  // Begins with a different value, so that NoVideo below can only have come from the callback.
  GameEngineAdsRewardedVideoResult result = GameEngineAdsRewardedVideoResult::Finished;
  ads->ShowRewardedVideo(nullptr, "MainMenu", nullptr, [&](GameEngineAdsRewardedVideoResult r) { result = r; });
  EXPECT_EQ(result, GameEngineAdsRewardedVideoResult::NoVideo);
  EXPECT_TRUE(Events().empty());
}

TEST_F(AdsTest, TheNetworkStartsWithThePlayersConsentAndHearsAChange) {
  Start();
  AdNetwork& network = AdNetwork::Get();
  EXPECT_EQ(network.gameId(), "test-game");
  // Not asked yet: not personalised.
  EXPECT_FALSE(ads->adsConsentAsked());
  EXPECT_EQ(network.MetaData("gdpr", "consent"), "false");
  // One call does three things: it tells the running network, marks the question as asked and
  // writes the choice to storage.
  ads->adsConsentPersonalised(true);
  EXPECT_EQ(network.MetaData("gdpr", "consent"), "true");
  EXPECT_TRUE(ads->adsConsentAsked());
  EXPECT_TRUE(GameEngineStorage::Instance()->plist.getBool(GameEngineAds::kAdsConsentPersonalised, false));
  ads->adsConsentPersonalised(false);
  EXPECT_EQ(network.MetaData("gdpr", "consent"), "false");
}

// ---------------------------------------------------------------------------------------
// Banner

TEST_F(AdsTest, AForcedHiddenBannerStaysHiddenUntilItIsGivenBack) {
  Start();
  Configure(AdsConfig("", "", "",
                      "<key>ShowLocationsBanner</key><string>MenuMain</string>"
                      "<key>BannerAdsEnabled</key><true/>"));
  int changes = 0;
  GameEngineAds::OnAdBannerChanged.Subscribe([&] { ++changes; });
  ads->ForceHideBanner(true);
  At("MenuMain");
  EXPECT_FALSE(AdNetwork::Get().IsBannerShown());
  // What the location wants is kept apart from the forced hiding. That is how
  // ForceHideBanner(false) can bring the banner back without another location change.
  EXPECT_TRUE(ads->bannerShouldBeVisible);
  ads->ForceHideBanner(false);
  EXPECT_TRUE(AdNetwork::Get().IsBannerShown());
  // Only requires that listeners were told at all; how many notices are sent is left open.
  EXPECT_GT(changes, 0);
  At("Game");  // not in the list
  EXPECT_FALSE(AdNetwork::Get().IsBannerShown());
  ads->ForceHideBanner(true);
  ads->ForceHideBanner(false);  // nothing wanted: nothing comes back
  EXPECT_FALSE(AdNetwork::Get().IsBannerShown());
}

TEST_F(AdsTest, TheBannerWaitsForMinutesAfterTheInstallAndNeedsToBeEnabled) {
  // The install is 4 minutes old, so the one minute added below makes exactly the 5 required, and
  // that is enough.
  Start(InstallType::FREE, 4);
  Configure(AdsConfig("", "", "<key>BannerHiddenUntilMinutes</key><integer>5</integer>",
                      "<key>ShowLocationsBanner</key><string>MenuMain</string>"
                      "<key>BannerAdsEnabled</key><true/>"));
  At("MenuMain");
  EXPECT_FALSE(AdNetwork::Get().IsBannerShown());
  Minutes(1);
  At("MenuMain");
  EXPECT_TRUE(AdNetwork::Get().IsBannerShown());
  Configure(AdsConfig("", "", "",
                      "<key>ShowLocationsBanner</key><string>MenuMain</string>"
                      "<key>BannerAdsEnabled</key><false/>"));
  EXPECT_FALSE(AdNetwork::Get().IsBannerShown());  // decided again for the current location
}

// ---------------------------------------------------------------------------------------
// Ad removal

TEST_F(AdsTest, ThreeWatchedVideosSwitchAdsOffForThreeHours) {
  Start();
  Configure(kShowAtLevel);
  // The configuration has no pricing, so the text comes from the defaults: 3 videos, and 10800 s /
  // 3600 = 3 hours.
  EXPECT_EQ(ads->adsRemoveVideoText(), "Watch 3 videos to disable Ads for 3 hours");
  EXPECT_EQ(ads->adsDisabledRemainingTime(), "0 hours");
  ads->AdsRemoveVideoWatched();
  ads->AdsRemoveVideoWatched();
  // Two of three are counted, which leaves 1, and the noun changes to the singular.
  EXPECT_EQ(ads->adsRemoveVideoText(), "Watch 1 video to disable Ads for 3 hours");
  int statusChanges = 0;
  GameEngineAds::OnAdStatusChanged.Subscribe([&] { ++statusChanges; });
  ads->AdsRemoveVideoWatched();
  EXPECT_EQ(statusChanges, 1);
  // The count starts over once the ad-free time is earned, so the next one needs the full three
  // again.
  EXPECT_EQ(ads->videosWatched, 0);
  EXPECT_TRUE(ads->adsDisabledTemporarly());
  EXPECT_EQ(ads->adsRemoveVideoText(), "Ads disabled for 3 hours");
  ads->AdsRemoveVideoWatched();  // while ads are off it does not count
  EXPECT_EQ(ads->videosWatched, 0);
  At("MenuLevel");
  EXPECT_TRUE(AdNetwork::Get().showing().empty());
  // 180 minutes are the 10800 seconds granted, so the clock now stands exactly on the end.
  Minutes(180);
  EXPECT_FALSE(ads->adsDisabledTemporarly());  // exactly the end: on again
  At("MenuLevel");
  EXPECT_TRUE(Showing(kInterstitial));
}

// The permanent switch is written to storage, and its text takes the place of the offer to watch
// videos.
TEST_F(AdsTest, AdsSwitchedOffForGoodStayOffAndSayWhy) {
  Start();
  Configure(kShowAtLevel);
  ads->adsDisabledPermanently(true);
  EXPECT_TRUE(GameEngineStorage::Instance()->plist.getBool(GameEngineAds::kAdsDisabledPermanently, false));
  EXPECT_FALSE(ads->adsActive());
  EXPECT_EQ(ads->adsRemoveVideoText(), "Ads disabled permanently");
  At("MenuLevel");
  EXPECT_TRUE(AdNetwork::Get().showing().empty());
}

// The ad-free time is measured on the UTC time line: a clock that jumps back an hour at the
// end of summer time neither lengthens it nor shortens it.
TEST_F(AdsTest, TheAdFreeTimeLastsThreeHoursAcrossAChangeOfSummerTime) {
  const char* oldTz = std::getenv("TZ");
  // The text is copied because the setenv below may invalidate the pointer from getenv. An empty
  // optional means that TZ was not set at all, which differs from being set to an empty string.
  const std::optional<std::string> saved = oldTz ? std::optional<std::string>(oldTz) : std::nullopt;
  setenv("TZ", "Europe/Berlin", 1);
  // Makes the C library take up the new TZ value.
  tzset();
  now = *DateTime::FromUtc(2026, 10, 25, 0, 30, 0);  // 02:30 summer time; at 01:00 UTC clocks go back
  Start();
  // From 00:30 UTC, 10800 seconds lead to 03:30 UTC. On the local clock that is 02:30 summer time
  // to 04:30 winter time, which looks like only two hours, so arithmetic on local time would end
  // at the wrong moment.
  ads->adsDisableTemporarlyForSeconds(10800);
  EXPECT_EQ(GameEngineStorage::Instance()->plist.getDate(GameEngineAds::kAdsDisabledUntil, DateTime()).ToIsoUtc(),
            "2026-10-25T03:30:00.0000000Z");
  EXPECT_EQ(ads->adsDisabledRemainingTime(), "3 hours");
  // One second before the end, ads are still off; the 2 seconds added next lead to 10801, one
  // second past it.
  now = now.AddSeconds(10799);
  EXPECT_TRUE(ads->adsDisabled());
  now = now.AddSeconds(2);
  EXPECT_FALSE(ads->adsDisabled());
  // The environment belongs to the whole process, so later tests would otherwise run in the Berlin
  // zone. The checks above are all EXPECT, which carry on after a failure; an ASSERT would return
  // early and skip this.
  if (saved)
    setenv("TZ", saved->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
