/*
 * Checks which features a build configuration reports on an Android TV and elsewhere, how
 * per-platform values resolve, and how the build settings are read from their JSON template. The
 * feature getters combine a configuration's own flags with a static device check that the tests
 * replace, so that check is shared state and is cleared after each test. The template tests write
 * their file first and then ask for the settings, from which the active configuration reaches
 * GameEngineConfiguration.
 */
#include "framework/core/GameEngineBuildConfiguration.h"
#include "framework/core/GameEngineBuildSettings.h"
#include "framework/core/GameEngineConfiguration.h"
#include "framework/core/PlatformSpecific.h"
#include "platform/core/Log.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

// Switches the ordinary flags on, so that a getter answering false on a TV can only do so because
// of the device check.
GameEngineBuildConfiguration Everything() {
  GameEngineBuildConfiguration c;
  c.IsMoreGamesSupported = c.IsTouchSupported = c.IsMouseSupported = c.IsKeyboardSupported = true;
  c.IsPatchDownloadSupported = c.IsVideoSupported = c.IsRatingSupported = c.IsLeaderboardSupported = true;
  c.IsAchievementSupported = c.IsShareSupported = c.IsWebBrowserSupported = c.IsAudioSettingSupported = true;
  c.IsCameraAccessSupported = c.IsFacebookSDKSupported = c.IsPushNotificationSupported = true;
  // Kept off, unlike the ordinary Facebook flag, so the test can tell which of the two a TV reads.
  c.IsFacebookSDK_TVSupported = false;
  return c;
}

class BuildConfigurationTest : public EngineTest {
 protected:
  // The check is static and would otherwise still report a TV in the tests that follow.
  void TearDown() override { GameEngineBuildConfiguration::isAndroidTV = nullptr; }
};

}  // namespace

TEST_F(BuildConfigurationTest, AnAndroidTvSwitchesTheTouchAndStoreFeaturesOff) {
  GameEngineBuildConfiguration c = Everything();
  EXPECT_TRUE(c.moreGamesSupported() && c.touchSupported() && c.isShareSupported() && c.isFacebookSDKSupported());
  // The configuration is not rebuilt: its getters ask the device check on each call, so the same
  // object now answers differently.
  GameEngineBuildConfiguration::isAndroidTV = [] { return true; };
  EXPECT_FALSE(c.moreGamesSupported());
  EXPECT_FALSE(c.touchSupported());
  EXPECT_FALSE(c.mouseSupported());
  EXPECT_FALSE(c.keyboardSupported());
  EXPECT_FALSE(c.videosSupported());
  EXPECT_FALSE(c.ratingSupported());
  EXPECT_FALSE(c.leaderboardsSupported());
  EXPECT_FALSE(c.isShareSupported());
  EXPECT_FALSE(c.isWebBrowserSupported());
  EXPECT_FALSE(c.isFacebookSDKSupported());  // the TV flag
  EXPECT_TRUE(c.achievementsSupported());
  EXPECT_TRUE(c.supportsPatchDownload());
  EXPECT_TRUE(c.audioSettingSupported());
  EXPECT_TRUE(c.cameraAccessSupported());
  EXPECT_TRUE(c.isPushNotificationSupported());

  // Copy takes the device-dependent flags as reported here.
  GameEngineBuildConfiguration copy;
  // Has to run while the check still reports a TV. The touch flag of c is true, but the copy
  // stores the getter's answer, false.
  copy.Copy(c);
  // The TV is gone before the checks, which read the plain fields: the copy keeps what was
  // reported when it was made.
  GameEngineBuildConfiguration::isAndroidTV = nullptr;
  EXPECT_FALSE(copy.IsTouchSupported);
  EXPECT_TRUE(copy.IsAchievementSupported);
  EXPECT_TRUE(copy.IsPatchDownloadSupported);
  EXPECT_FALSE(copy.IsShareSupported);  // not copied at all
}

TEST_F(BuildConfigurationTest, PerPlatformValuesReportTheAndroidValue) {
  PlatformSpecificString s;
  s.fallback = "x";
  EXPECT_EQ(s.Get(), "x");
  s.iOS = "ios";
  // An iOS value does not count here; without an Android value the fallback still stands.
  EXPECT_EQ(s.Get(), "x");
  s.Set("droid");
  EXPECT_EQ(s.Get(), "droid");
  PlatformSpecificBool b;
  b.iOS = true;
  b.overrideInsideEditor = true;
  b.overrideInsideEditorValue = true;  // this build never runs inside an editor
  EXPECT_FALSE(b.Get());
  PlatformSpecificInt i;
  i.Set(5);
  EXPECT_EQ(i.android, 5);
}

TEST_F(BuildConfigurationTest, TheBuildSettingsLoadFromTheirTemplate) {
  env.WriteContent("templates/GameEngineBuildSettings.json", R"({"name": "GameEngineBuildSettings", "components": [
      {"type": "GameEngineBuildSettings", "activeConfigurationName": "B",
       "configurations": [{"configurationName": "A"},
                          {"configurationName": "B", "buildTarget": "Amazon", "leaderboards": ["x", ""],
                           "gameConfiguration": {"dummy": true}}]}]})");
  GameEngineBuildSettings* settings = GameEngineBuildSettings::getTemplate();
  ASSERT_NE(settings, nullptr);
  // The active configuration is picked by name: B is chosen although A comes first in the list.
  const GameEngineBuildConfiguration* active = settings->GetActiveConfiguration();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->buildTarget, BrightforgeBuildTarget::Amazon);
  // The empty entry is kept, so the positions in the list stay as written.
  EXPECT_EQ(active->leaderboards, (std::vector<std::string>{"x", ""}));
  EXPECT_TRUE(active->gameConfiguration.dummy);
  EXPECT_EQ(active->gameVersion, Version::Game());  // defaults where the file is silent
  // Capturing starts before Instance() is called, or the line logged there would be missed.
  LogCapture log;
  GameEngineConfiguration* c = GameEngineConfiguration::Instance();
  EXPECT_EQ(c->buildConfiguration.configurationName, "B");
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineConfiguration: Active build configuration: B"), 1);
}

TEST_F(BuildConfigurationTest, AnUnknownFieldInAConfigurationIsAnError) {
  // The misspelt key makes the whole template fail to load instead of being skipped, and the error
  // gives the path to it, indices included.
  env.WriteContent("templates/GameEngineBuildSettings.json", R"({"name": "GameEngineBuildSettings", "components": [
      {"type": "GameEngineBuildSettings", "configurations": [{"configurationName": "A", "gameVersio": "1"}]}]})");
  LogCapture log;
  EXPECT_EQ(GameEngineBuildSettings::getTemplate(), nullptr);
  EXPECT_TRUE(log.Contains("/components/0/configurations/0/gameVersio: unknown field"));
}
