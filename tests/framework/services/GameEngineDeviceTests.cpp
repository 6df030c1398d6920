/*
 * Checks what the device services report about the machine: platform and TV mode, screen size and
 * scale, safe area, and whether a network route exists. Most tests start their own engine with
 * chosen options, load an empty scene and then ask the service. Some answers are settled when the
 * service is made or first asked, so options, environment and templates have to be in place before
 * that. Others, such as the safe area, follow the screen from frame to frame.
 */
#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineBuildConfiguration.h"
#include "framework/services/GameEngineDevice.h"
#include "framework/services/GameEngineDeviceSimulation.h"
#include "framework/services/GameEngineInternetReachability.h"
#include "framework/services/GameEngineSafeArea.h"
#include "platform/core/Widget.h"
#include "platform/os/DeviceOptions.h"
#include "platform/os/NetworkReachability.h"
#include "platform/render/Screen.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

EngineOptions TelevisionMode(bool on) {
  EngineOptions o;
  o.televisionMode = on;
  return o;
}

EngineOptions SafeArea(SafeAreaInsets insets) {
  EngineOptions o;
  o.safeArea = insets;
  return o;
}

// Fixture that leaves starting the engine to each test, because the options under test must be
// known at that point. Start() builds the engine and Load() gives it an empty scene.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
    // A variable left in the shell that runs the tests would otherwise turn a desktop into a TV.
    unsetenv("CRITTERS_TV");
  }
  void TearDown() override {
    // The engine goes first; then the screen density and route tables, which outlive it, are put
    // back for the next test.
    env.reset();
    Screen::SetDpi(96);
    NetworkReachability::SetRouteTables({}, {});
  }
  // The width and height given here replace those in the options. A test that starts a second
  // engine resets env first, because the new engine is built before the assignment would free the
  // old one.
  void Start(EngineOptions o = {}, int width = 1280, int height = 720) {
    o.screenWidth = width;
    o.screenHeight = height;
    env = std::make_unique<TestEngine>(o);
  }
  void Load() { env->LoadSceneText("Empty", R"({"objects": []})"); }
  std::unique_ptr<TestEngine> env;
};

TEST_F(DeviceTest, ADesktopIsLinuxAndNoTV) {
  Start();
  Load();
  GameEngineDevice* d = GameEngineDevice::Instance();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->widget()->name, "GameEngineDevice");  // a new empty object
  EXPECT_EQ(d->platform, Platform::Linux);
  EXPECT_EQ(d->platformName, "linux");
  EXPECT_EQ(d->platformReadableName, "Linux");
  EXPECT_TRUE(d->didCheckAndroidTV);
  EXPECT_FALSE(d->IsAndroidTV());
  EXPECT_EQ(d->nativeResolution, Vector2(1280, 720));  // the virtual screen headless
  EXPECT_TRUE(GameEngineDevice::HasWebCam());
  // Checks that the hook itself is set before the next line calls it.
  ASSERT_TRUE(GameEngine::isAmazonPlatform);
  EXPECT_FALSE(GameEngine::isAmazonPlatform());
}

TEST_F(DeviceTest, CouchModeIsATVThatHidesTheTouchOnlyFeatures) {
  // Two ways into TV mode: the first pass uses the engine option, the second the environment
  // variable with the option off.
  for (int way = 0; way < 2; ++way) {
    if (way == 1) setenv("CRITTERS_TV", "1", 1);
    Start(TelevisionMode(way == 0));
    Load();
    GameEngineDevice* d = GameEngineDevice::Instance();
    EXPECT_TRUE(d->IsAndroidTV()) << way;
    EXPECT_EQ(d->platformName, "linuxtv");
    EXPECT_EQ(d->platformReadableName, "LinuxTV");
    // What the application core's features report on a TV.
    GameEngineBuildConfiguration config;
    // Each feature is switched on in the configuration, so a false below comes from the TV and not
    // from the settings.
    config.IsTouchSupported = config.IsMoreGamesSupported = config.IsAchievementSupported = true;
    EXPECT_FALSE(config.touchSupported());
    EXPECT_FALSE(config.moreGamesSupported());
    EXPECT_TRUE(config.achievementsSupported());
    env.reset();
    unsetenv("CRITTERS_TV");
  }
  // The answer is cached: a change of the environment later does not change it.
  Start();
  Load();
  GameEngineDevice* d = GameEngineDevice::Instance();
  // Set after the service has already been asked for, so it must have no effect.
  setenv("CRITTERS_TV", "1", 1);
  EXPECT_FALSE(d->IsAndroidTV());
  unsetenv("CRITTERS_TV");
}

TEST_F(DeviceTest, AnAmazonBuildIsTheAmazonPlatformAndNeverATV) {
  // TV mode is asked for on purpose: the build target has to win over it.
  Start(TelevisionMode(true));
  // Written before the scene loads and the configuration is first read. The name of the active
  // configuration must match the one in the list.
  env->WriteContent("templates/GameEngineBuildSettings.json", R"({"name": "GameEngineBuildSettings", "components": [
      {"type": "GameEngineBuildSettings", "activeConfigurationName": "Amazon",
       "configurations": [{"configurationName": "Amazon", "buildTarget": "Amazon"}]}]})");
  Load();
  ASSERT_TRUE(GameEngine::buildConfiguration());
  ASSERT_EQ(GameEngine::buildConfiguration()->buildTarget, BrightforgeBuildTarget::Amazon);
  GameEngineDevice* d = GameEngineDevice::Instance();
  EXPECT_FALSE(d->IsAndroidTV());
  // The name stays that of the system, while the platform value follows the build target.
  EXPECT_EQ(d->platformName, "linux");
  EXPECT_EQ(d->platform, Platform::Amazon);  // that store's build
  EXPECT_TRUE(GameEngine::isAmazonPlatform());
}

TEST_F(DeviceTest, ScreenConversions) {
  struct Case {
    int width;
    float factor;
  };
  // The factor is 1136 divided by the screen width, so 2272 gives 0.5. The height plays no part in
  // these rows.
  for (const Case& c : {Case{1136, 1.0f}, Case{2272, 0.5f}, Case{568, 2.0f}}) {
    Screen::SetSize(c.width, 640);
    EXPECT_FLOAT_EQ(GameEngineDevice::screenScaleFactor(), c.factor) << c.width;
  }
  Screen::SetSize(1280, 720);
  // The expected point fits a reference of 1920 x 1080, not the 1136 wide one above: 640 * 1.5 =
  // 960 and 180 * 1.5 = 270.
  Vector2 p(640, 180);
  GameEngineDevice::ScreenToReference(p);
  EXPECT_FLOAT_EQ(p.x, 960);
  EXPECT_FLOAT_EQ(p.y, 270);
}

TEST_F(DeviceTest, TheDiagonalNeedsKnownDotsPerInch) {
  Start();
  Screen::SetDpi(96);
  // 1280 / 96 is 13.33 inches and 720 / 96 is 7.5, which gives a diagonal of about 15.3.
  EXPECT_NEAR(GameEngineDevice::GetDiagonalSizeInInches(), std::sqrt(13.3333f * 13.3333f + 7.5f * 7.5f), 1e-3);
  // Zero would divide to infinity, a negative density has no meaning, and NaN fails every ordered
  // comparison, so a plain test for zero would miss it.
  for (float dpi : {0.0f, -10.0f, NAN}) {
    Screen::SetDpi(dpi);
    LogCapture log;
    EXPECT_EQ(GameEngineDevice::GetDiagonalSizeInInches(), 0.0f);  // not infinity
    EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineDevice: the screen's dots per inch are unknown"), 1);
  }
}

TEST_F(DeviceTest, SafeAreaOptionsParseFourInsets) {
  struct Case {
    const char* text;
    bool ok;
    SafeAreaInsets insets;
  };
  // The insets run left, top, right, bottom. The refused rows cover a wrong count, text, a
  // negative number, an empty field among four, an empty option, and 1e40, which is more than a
  // float can hold.
  const Case cases[] = {
      {"80,0,40,10", true, {80, 0, 40, 10}},
      {"0,0,0,0", true, {}},
      {"12.5,0,0,0", true, {12.5f, 0, 0, 0}},
      {"80,0,40", false, {}},
      {"80,0,40,10,5", false, {}},
      {"a,0,0,0", false, {}},
      {"-1,0,0,0", false, {}},
      {"80,,0,0", false, {}},
      {"", false, {}},
      {"1e40,0,0,0", false, {}},
  };
  for (const Case& c : cases) {
    SafeAreaInsets got;
    std::string error;
    EXPECT_EQ(DeviceOptions::ParseSafeArea(c.text, got, error), c.ok) << c.text;
    if (c.ok)
      EXPECT_EQ(got, c.insets) << c.text;
    else
      EXPECT_FALSE(error.empty()) << c.text;
  }
  // Opposite insets must leave some screen between them: 600 + 600 is below 1280, 640 + 640 leaves
  // nothing, and 400 + 400 is more than 720.
  EXPECT_TRUE(DeviceOptions::Fits({600, 0, 600, 0}, 1280, 720));
  EXPECT_FALSE(DeviceOptions::Fits({640, 0, 640, 0}, 1280, 720));
  EXPECT_FALSE(DeviceOptions::Fits({0, 400, 0, 400}, 1280, 720));
}

TEST_F(DeviceTest, TheSafeAreaIsTheWholeScreenUnlessANotchIsSimulated) {
  Start();
  Load();
  GameEngineDevice::Initialize();
  // The result is in reference units of 1136 x 640, not in the 1280 x 720 pixels of the screen.
  EXPECT_EQ(GameEngineSafeArea::GetSafeArea(), (Rect{0, 0, 1136, 640}));
  env.reset();

  // 80 pixels on the left, 40 on the right and 72 at the bottom of a 1280 x 720 screen.
  Start(SafeArea({80, 0, 40, 72}));
  Load();
  GameEngineDevice::Initialize();
  // Position, then size, with y counted from the bottom: 1280 - 80 - 40 = 1160 wide and 720 - 72 =
  // 648 high.
  EXPECT_EQ(Screen::safeArea(), (Rect{80, 72, 1160, 648}));
  Rect ref = GameEngineSafeArea::GetSafeArea();
  // Each axis is scaled on its own: 80 * 1136 / 1280 = 71 across and 72 * 640 / 720 = 64 upwards.
  EXPECT_NEAR(ref.x, 71, 1e-3);
  EXPECT_NEAR(ref.xMax(), 1100.5f, 1e-3);
  EXPECT_NEAR(ref.y, 64, 1e-3);
  EXPECT_NEAR(ref.yMax(), 640, 1e-3);
  // Followed when the window is resized; one that no longer fits gives the whole screen.
  Screen::SetSize(1000, 500);
  env->Step();
  // The insets keep their pixels in the new window: 1000 - 120 = 880 and 500 - 72 = 428.
  EXPECT_EQ(Screen::safeArea(), (Rect{80, 72, 880, 428}));
  LogCapture log;
  Screen::SetSize(100, 500);
  // Left and right together take 120 of 100 pixels, so the insets cannot fit. Three frames run to
  // show that the warning comes once and not in each frame.
  env->Step(3);
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 100, 500}));
  EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineDevice: the safe area does not fit"), 1);
}

TEST_F(DeviceTest, TheSimulationRemovesItself) {
  Start();
  Load();
  GameEngineDeviceSimulation* sim = GameEngineDeviceSimulation::Instance();
  ASSERT_TRUE(sim);
  // Read before the step, because the object removes itself in its first frame and the pointer
  // must not be used afterwards.
  EXPECT_FLOAT_EQ(sim->safeAreaIPhoneX.width, 1040);  // read from its template
  env->Step();
  EXPECT_FALSE(GameEngineDeviceSimulation::IsAwake());
  EXPECT_EQ(Widget::Find("GameEngineDeviceSimulation(Clone)"), nullptr);
}

TEST_F(DeviceTest, RouteTablesCountOnlyRoutesOnInterfacesThatAreUp) {
  // The lowest bit of the hexadecimal flags marks a route as up: eth0 has 0003, wlan0 has 0000.
  // The set passed with the table names the interfaces that are up, and a route needs both.
  const std::string v4 =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n"
      "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
      "wlan0\t0002A8C0\t00000000\t0000\t0\t0\t600\t00FFFFFF\t0\t0\t0\n";
  EXPECT_TRUE(NetworkReachability::HasIPv4Route(v4, {"eth0"}));
  EXPECT_FALSE(NetworkReachability::HasIPv4Route(v4, {"wlan0"}));  // its route is down
  EXPECT_FALSE(NetworkReachability::HasIPv4Route(v4, {}));         // eth0 is not up
  EXPECT_FALSE(NetworkReachability::HasIPv4Route(v4, {"lo"}));     // loopback never counts
  // One fe80 link-local route, one ff00 multicast route and the loopback address, none of which
  // leads beyond the local network.
  const std::string v6 =
      "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 "
      "00000100 00000001 00000000 00000001 eth0\n"
      "ff000000000000000000000000000000 08 00000000000000000000000000000000 00 00000000000000000000000000000000 "
      "00000100 00000001 00000000 00000001 eth0\n"
      "00000000000000000000000000000001 80 00000000000000000000000000000000 00 00000000000000000000000000000000 "
      "00000000 00000001 00000000 00000001 lo\n";
  EXPECT_FALSE(NetworkReachability::HasIPv6Route(v6, {"eth0"}));  // link-local and multicast only
  const std::string global =
      "20010db8000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 "
      "00000100 00000001 00000000 00000001 eth0\n";
  EXPECT_TRUE(NetworkReachability::HasIPv6Route(global, {"eth0"}));
}

TEST_F(DeviceTest, ReachabilityAnswersFalseWhenTheSystemCannotTell) {
  Start();
  Load();
  GameEngineInternetReachability* r = GameEngineInternetReachability::Instance();
  // Paths that cannot be opened stand for a system that gives no answer, which must come out as
  // false with one error logged.
  NetworkReachability::SetRouteTables("/nonexistent/route", "/nonexistent/ipv6_route");
  LogCapture log;
  EXPECT_FALSE(r->IsReachable());  // no exception
  EXPECT_TRUE(r->isInitializedAndroid);
  EXPECT_EQ(
      log.Count(LogLevel::Error, "GameEngineInternetReachability: cannot read the route table /nonexistent/route"), 1);
  // The system's own tables answer without a message, whatever the answer is.
  NetworkReachability::SetRouteTables({}, {});
  log.Clear();
  bool connected = false;
  std::string error;
  ASSERT_TRUE(NetworkReachability::Query(connected, error)) << error;
  // The real answer depends on the machine running the test, so it is compared with a direct query
  // and not with a fixed value.
  EXPECT_EQ(r->IsReachable(), connected);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
