/*
 * Checks how the social services answer in a build where no real service stands behind them. Each
 * test takes one service from its Instance(), calls it as the game would, and reads back return
 * values, public fields, log entries or a written file. The answers differ by service: the
 * leaderboards leave their login callbacks uncalled, the social login calls back inside the call
 * with negative results, and sharing really writes a picture. Push notifications depend on the
 * build settings, so that test replaces the settings template before it first asks for the
 * service.
 */
#include "framework/core/GameEngine.h"
#include "framework/monetization/GameEngineFacebook.h"
#include "framework/monetization/GameEngineGameCenter.h"
#include "framework/monetization/GameEnginePushNotification.h"
#include "framework/monetization/GameEngineRecord.h"
#include "framework/monetization/GameEngineSharing.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <stb_image.h>

namespace {
// Fixture whose helper replaces the build settings template with a single active configuration
// that differs only in its push switch. Call the helper before the first Instance() of the push
// service, so that the service is made under the new settings.
class SocialTest : public EngineTest {
 protected:
  void PushSupported(bool supported) {
    env.WriteContent(
        "templates/GameEngineBuildSettings.json",
        std::string(R"({"name": "GameEngineBuildSettings", "components": [{"type": "GameEngineBuildSettings",
                         "activeConfigurationName": "T", "configurations": [{"configurationName": "T",
                         "IsPushNotificationSupported": )") +
            (supported ? "true" : "false") + "}]}]}");
  }
};
}  // namespace

TEST_F(SocialTest, LeaderboardsAnswerNotAvailable) {
  GameEngineGameCenter* gc = GameEngineGameCenter::Instance();
  bool called = false;
  // Neither callback runs, for success or failure, so a caller must not wait here for an answer.
  gc->Authenticate([&] { called = true; }, [&] { called = true; });
  EXPECT_FALSE(called);
  EXPECT_FALSE(gc->IsAuthenticated());
  EXPECT_FALSE(gc->GetLeaderboardScores().has_value());  // none before the first load
  EXPECT_FALSE(gc->GetLocalPlayerName());
  EXPECT_FALSE(gc->GetAvatarURL());
  LogCapture log;
  // A load counts as done even with nothing behind it: the scores go from no value to an empty
  // list, and the arguments are kept in the order top scores, friends, players around the local
  // one.
  gc->LoadLeaderboardScores("critters.leaderboard.time", 10, 5, 3);
  EXPECT_EQ(log.Count(LogLevel::Info, "### LoadLeaderboardScores : critters.leaderboard.time"), 1);
  ASSERT_TRUE(gc->GetLeaderboardScores().has_value());
  EXPECT_TRUE(gc->GetLeaderboardScores()->empty());
  EXPECT_EQ(gc->_leaderboardID, "critters.leaderboard.time");
  EXPECT_EQ(gc->_amountTopScores, 10);
  EXPECT_EQ(gc->_amountFriends, 5);
  EXPECT_EQ(gc->_amountPlayerCentered, 3);
  // A row made without a user name carries a placeholder instead of an empty text.
  GameEngineGameCenter::GameEngineLeaderboardScore row(1, "id", 99);
  EXPECT_EQ(row.userName, "???");
}

TEST_F(SocialTest, ScoresGoOnlyToLeaderboardsTheBuildNames) {
  GameEngineGameCenter* gc = GameEngineGameCenter::Instance();
  // Three leaderboards make 0 to 2 the valid indexes, so 1 passes, 5 lies past the end and -1
  // checks the lower bound.
  ASSERT_EQ(GameEngine::buildConfiguration()->leaderboards.size(), 3u);
  LogCapture log;
  gc->SubmitScore(100, 1);
  gc->SubmitScore(100, 5);
  gc->SubmitScore(100, -1);
  gc->UnlockAchievement(9);  // validated silently
  EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineGameCenter: Can't submit to leaderboard index 5, not set"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineGameCenter: Can't submit to leaderboard index -1, not set"), 1);
  // The total of two shows that neither the accepted score nor the achievement logged anything.
  EXPECT_EQ(log.Entries().size(), 2u);
}

TEST_F(SocialTest, TheSocialLoginCallsBackAtOnceWithNegativeResults) {
  GameEngineFacebook* fb = GameEngineFacebook::Instance();
  EXPECT_FALSE(fb->isUserLoggedIn());
  EXPECT_FALSE(fb->HasUserFriendsPemission());
  std::vector<std::string> calls;
  fb->Init([&](bool ok) { calls.push_back(std::string("init ") + (ok ? "1" : "0")); });
  // Adding the three flags gives 0 only when each one is false.
  fb->LogIn(false, [&](bool a, bool b, bool c) { calls.push_back("login " + std::to_string(a + b + c)); });
  fb->RefreshFacebookAccessToken(true, [&](std::optional<std::string> token, bool a, bool b) {
    calls.push_back(std::string("token ") + (token ? "some" : "none") + std::to_string(a + b));
  });
  fb->GetFriendsList([&](const std::vector<std::string>* friends) { calls.push_back(friends ? "friends" : "none"); });
  // No frame is stepped before this comparison, so it holds only if each callback ran inside its
  // own call. The friends callback gets a null pointer, which is not the same as an empty list.
  EXPECT_EQ(calls, (std::vector<std::string>{"init 0", "login 0", "token none0", "none"}));
  fb->Init(nullptr);  // the core's call without a callback
  fb->cancelledInSession = true;
  fb->ResetCancelState();
  EXPECT_FALSE(fb->cancelledInSession);
}

TEST_F(SocialTest, SharingAPictureLeavesOneFileWithTheLatestPicture) {
  GameEngineSharing* sharing = GameEngineSharing::Instance();
  EXPECT_FALSE(sharing->IsSupported());
  // Four bytes a pixel, red, green, blue, alpha: 16 bytes for the 2 x 2 picture and 12 for the 3 x
  // 1 one.
  std::vector<std::uint8_t> red(2 * 2 * 4, 0), blue(3 * 1 * 4, 0);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
  for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = 255, blue[i + 3] = 255;
  EXPECT_TRUE(sharing->ShareTexture2D("s", "t", 2, 2, red));
  EXPECT_TRUE(sharing->ShareTexture2D("s", "t", 3, 1, blue));
  // 3 x 3 pixels need 36 bytes and blue holds 12. The refused call must also leave the earlier
  // file alone, since a 3 x 1 picture is read back below.
  EXPECT_FALSE(sharing->ShareTexture2D("s", "t", 3, 3, blue));  // too few pixels
  std::string png;
  ASSERT_TRUE(Files::ReadText(GameEngineSharing::ShareImagePath(), png));
  int w = 0, h = 0, n = 0;
  // The last argument asks for four channels whatever the file holds, so pixels[2] is the blue
  // value of the first pixel.
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                                static_cast<int>(png.size()), &w, &h, &n, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(pixels[2], 255);
  stbi_image_free(pixels);
}

TEST_F(SocialTest, PushNotificationsStayOffWhereTheBuildHasNone) {
  GameEnginePushNotification* push = GameEnginePushNotification::Instance();  // the shipped build: none
  EXPECT_FALSE(push->IsInvoking("UpdateDeviceToken"));
  push->RegisterPushNotifications();
  EXPECT_FALSE(push->pushNotificationsEnabled);
  EXPECT_FALSE(push->ArePushNotificationEnabled());
}

TEST_F(SocialTest, PushNotificationsWhereSupportedAskForATokenThatNeverComes) {
  PushSupported(true);
  GameEnginePushNotification* push = GameEnginePushNotification::Instance();
  EXPECT_TRUE(push->IsInvoking("UpdateDeviceToken"));
  env.engine().RunSeconds(2.1);
  push->RegisterPushNotifications();
  // The flag records that registration was asked for, while the method below also needs a token.
  EXPECT_TRUE(push->pushNotificationsEnabled);
  EXPECT_FALSE(push->ArePushNotificationEnabled());  // no token
  EXPECT_TRUE(push->scheduledNotifications.empty());
}

TEST_F(SocialTest, ScreenRecordingIsNotSupported) {
  GameEngineRecord* rec = GameEngineRecord::Instance();
  int events = 0;
  // The event is static and the handler refers to a local variable, so the Clear at the end must
  // run before that variable goes away.
  GameEngineRecord::onRecordStarted.Subscribe([&] { ++events; });
  rec->simulateEditor = true;  // only an editor simulates recording
  rec->StartRecording();
  EXPECT_FALSE(rec->IsRecordingSupported());
  EXPECT_FALSE(rec->IsRecording());
  EXPECT_FALSE(rec->IsPaused());
  EXPECT_FALSE(rec->PlayLastRecording());
  EXPECT_FALSE(rec->ShowSharingDialog());
  EXPECT_EQ(events, 0);
  LogCapture log;
  rec->OnReadyForRecording(true);
  rec->OnReadyForRecording(false);
  // Read after the call with false and still true, so the flag does not mirror the last answer.
  // Only the log tells the two answers apart.
  EXPECT_TRUE(rec->readyForRecording);
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineRecord: Recording supported on this device"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineRecord: Recording NOT supported on this device"), 1);
  GameEngineRecord::onRecordStarted.Clear();
}
