/*
 * Checks analytics from both ends: the calls go in through GameEngineAnalytics, and the results
 * are read back from the local service's file or from the captured log. The profile's switches
 * decide which of the two is used, and a test that needs other switches must place its profile
 * before the first call of Instance. The remaining tests fix the text of events: CleanEventPart
 * makes outside text fit for one part of a path, and GameEngineAnalyticsEvents builds whole paths
 * with it.
 */
#include "framework/core/GameEngineGameProfile.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineAnalyticsEvents.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace {

// Gives the tests a way to set the switches and to read back what was sent.
class AnalyticsTest : public EngineTest {
 protected:
  /// A development profile with these switches, placed before analytics is made.
  GameEngineGameProfileBase* Profile(bool disable, bool debugLog, bool debugBuild) {
    auto* p = Widget::Create("GameProfile")->AddComponent<GameEngineGameProfileBase>();
    p->disableAnalytics = disable;
    p->debugAnalytics = debugLog;
    p->isDebugBuild = debugBuild;
    return p;
  }
  std::vector<nlohmann::json> Lines() {
    std::vector<nlohmann::json> out;
    std::string text;
    // A file that cannot be read gives an empty list, and the tests below take that as proof that
    // nothing was sent.
    if (!Files::ReadText(Paths::PersistentData() / "analytics.jsonl", text)) return out;
    std::istringstream in(text);
    // Each line has to be a complete JSON value of its own; parse throws on a broken one, which
    // fails the test.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
};

}  // namespace

// Runs without a profile of its own, so it also shows that sending is on by default.
TEST_F(AnalyticsTest, EveryKindOfEventReachesTheLocalService) {
  GameEngineAnalytics* a = GameEngineAnalytics::Instance();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->analyticsService.Get(), nullptr);
  a->DesignEvent("Moregames:Show");
  a->DesignEvent("Ad:Rewarded:Complete:Location:MenuLevel", 2.5f);
  a->ProgressEvent("Level_3");
  a->SetCustomDimension(2, "Paid");
  auto lines = Lines();
  // Asserted, because the lines are indexed below and a shorter list would be read past its end.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["kind"], "design");
  EXPECT_EQ(lines[0]["eventId"], "Moregames:Show");
  // Without a value the key is left out altogether and not written as 0, so a reader can tell the
  // two apart.
  EXPECT_FALSE(lines[0].contains("value"));
  // 2.5 is exact in binary, so the float passed in equals the double compared here.
  EXPECT_EQ(lines[1]["value"], 2.5);
  EXPECT_EQ(lines[2]["kind"], "progression");
  // ProgressEvent takes only the name; the status is filled in for the caller.
  EXPECT_EQ(lines[2]["status"], "Complete");
  EXPECT_EQ(lines[2]["eventId"], "Level_3");
  EXPECT_EQ(lines[3]["kind"], "dimension");
  EXPECT_EQ(lines[3]["index"], 2);
  EXPECT_EQ(lines[3]["value"], "Paid");
}

TEST_F(AnalyticsTest, SwitchedOffNothingIsLoggedOrSent) {
  // Logging is asked for as well, to show that the disabling switch wins over it: nothing is sent
  // and nothing appears in the log.
  Profile(true, true, false);
  LogCapture log;
  GameEngineAnalytics* a = GameEngineAnalytics::Instance();
  a->DesignEvent("App:Start:Version:1.0.0");
  a->DesignEvent("X", 1);
  a->ProgressEvent("Level_1");
  a->SetCustomDimension(1, "v");
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineAnalytics"), 0);
  EXPECT_EQ(a->customDimension01, "v");  // kept, not sent
}

TEST_F(AnalyticsTest, ADebugBuildLogsButSendsNothing) {
  Profile(false, true, true);
  LogCapture log;
  GameEngineAnalytics* a = GameEngineAnalytics::Instance();
  EXPECT_EQ(a->analyticsService.Get(), nullptr);  // no service in a debug build
  // There is no service to hand these calls to, so they must get by without one and end in the log
  // alone.
  a->DesignEvent("Newsfeed:Show:Spring");
  a->DesignEvent("Ad:Value", 1.5f);
  a->ProgressEvent("Level_2");
  a->SetCustomDimension(3, "x");
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineAnalytics: DesignEvent: Newsfeed:Show:Spring"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineAnalytics: DesignEvent: Ad:Value -> 1.5"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineAnalytics: ProgressEvent: Level_2"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineAnalytics: SetCustomDimension3 -> x"), 1);
  EXPECT_TRUE(Lines().empty());
}

// The second "same" is not written again, and the indexes 4 and 0 neither write a line nor change
// a field, which leaves one line for four calls.
TEST_F(AnalyticsTest, ACustomDimensionIsSentOncePerValueAndOnlyForOneToThree) {
  GameEngineAnalytics* a = GameEngineAnalytics::Instance();
  a->SetCustomDimension(2, "same");
  a->SetCustomDimension(2, "same");
  a->SetCustomDimension(4, "ignored");
  a->SetCustomDimension(0, "ignored");
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(a->customDimension02, "same");
  EXPECT_EQ(a->customDimension01, "");
  EXPECT_EQ(a->customDimension03, "");
}

// A colon separates the parts of an event path, so a colon in outside text would shift the parts
// after it. Runs of colons, white space and control characters become one space, the ends are
// trimmed, and text with nothing left becomes "Unknown".
TEST_F(AnalyticsTest, OutsideTextCannotAddPartsToAnEventPath) {
  struct Case {
    std::string in, out;
  };
  // The limit is 64 bytes, not characters. In the case with 63 letters and a two-byte character
  // the total is 65, and a cut at 64 would leave half a character, so the whole character is
  // dropped.
  const std::vector<Case> cases = {
      {"MenuLevel", "MenuLevel"},
      {"Couldn't resolve host: example.com", "Couldn't resolve host example.com"},
      {"a:b::c", "a b c"},
      {"  line\nbreak\t\x01 ", "line break"},
      {"", "Unknown"},
      {":::", "Unknown"},
      {std::string(100, 'x'), std::string(64, 'x')},
      {std::string(63, 'x') + "\xC3\xBC", std::string(63, 'x')},  // no half character
      {"Ümlaut", "Ümlaut"},
  };
  for (const auto& c : cases) EXPECT_EQ(GameEngineAnalytics::CleanEventPart(c.in), c.out) << c.in;

  GameEngineAnalytics* a = GameEngineAnalytics::Instance();
  // Only the outside part is cleaned. DesignEvent passes the path on as it stands, so whoever
  // builds a path has to clean each foreign part before joining it.
  a->DesignEvent("App:AppConfig:Download:Fail:" + GameEngineAnalytics::CleanEventPart("HTTP error: 404"));
  a->DesignEvent("Newsfeed:Error:ImageFetchFailed:Unknown Error");  // fixed names stay as they are
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["eventId"], "App:AppConfig:Download:Fail:HTTP error 404");
  EXPECT_EQ(lines[1]["eventId"], "Newsfeed:Error:ImageFetchFailed:Unknown Error");
}

// Free text is cleaned inside these builders, so "Spring:Sale" becomes "Spring Sale", while
// slashes and dots stay. The replacement for empty text depends on the event: a location becomes
// "Unknown", a failed image fetch "Unknown Error".
TEST(AnalyticsEventsTest, EveryEventNameIsExact) {
  using E = GameEngineAnalyticsEvents;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {E::AppStart("1.2.0"), "App:Start:Version:1.2.0"},
      {E::AppInstall("1.2.0", true), "App:Install:Version:1.2.0:Free"},
      {E::AppInstall("1.2.0", false), "App:Install:Version:1.2.0:Paid"},
      {E::AppConfigDownloadRequest("App Start"), "App:AppConfig:Download:Request:App Start"},
      {E::AppConfigDownloadRequest("App Resume"), "App:AppConfig:Download:Request:App Resume"},
      {E::AppConfigDownloadSuccess(), "App:AppConfig:Download:Success"},
      {E::AppConfigDownloadFail("Couldn't connect: refused"), "App:AppConfig:Download:Fail:Couldn't connect refused"},
      {E::AdInterstitialRequest("MenuMain"), "Ad:Interstitial:Request:Location:MenuMain"},
      {E::AdInterstitialMiss("Game"), "Ad:Interstitial:Miss:Location:Game"},
      {E::AdInterstitialShow("Game"), "Ad:Interstitial:Show:Location:Game"},
      {E::AdRewardedRequest(""), "Ad:Rewarded:Request:Location:Unknown"},
      {E::AdRewardedMiss("MenuLevel"), "Ad:Rewarded:Miss:Location:MenuLevel"},
      {E::AdRewardedShow("MenuLevel"), "Ad:Rewarded:Show:Location:MenuLevel"},
      {E::AdRewardedComplete("MenuLevel"), "Ad:Rewarded:Complete:Location:MenuLevel"},
      {E::AdRewardedSkipped("MenuLevel"), "Ad:Rewarded:Skipped:Location:MenuLevel"},
      {E::NewsfeedShow("Spring:Sale"), "Newsfeed:Show:Spring Sale"},
      {E::NewsfeedClick("Spring"), "Newsfeed:Click:Spring"},
      {E::NewsfeedErrorWrongOrientation(), "Newsfeed:Error:WrongOrientation"},
      {E::NewsfeedErrorImageFetchFailed("HTTP/1.1 404"), "Newsfeed:Error:ImageFetchFailed:HTTP/1.1 404"},
      {E::NewsfeedErrorImageFetchFailed(""), "Newsfeed:Error:ImageFetchFailed:Unknown Error"},
      {E::MoregamesShow(), "Moregames:Show"},
      {E::MoregamesClick("Critters 2: Return"), "Moregames:Click:Critters 2 Return"},
  };
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
}
