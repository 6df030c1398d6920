/*
 * Checks how the quality service turns stored values, start options and scene loads into renderer
 * settings and a frame rate target. The order of calls matters: Start() makes the engine and its
 * store, a test then writes the values it wants, and the first Quality() creates the service,
 * which reads them, repairs or clamps them and fills in what is missing. From then on the tests
 * step or set values and look at both the store and the renderer's shared settings. The resolution
 * reaches the renderer only when a level loads, while the performance mode is applied in levels
 * and menus alike.
 */
#include "framework/data/GameEngineStorage.h"
#include "framework/services/GameEngineDevice.h"
#include "framework/services/GameEngineOnQuality.h"
#include "framework/services/GameEngineQuality.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

EngineOptions TelevisionOptions(bool on) {
  EngineOptions o;
  o.televisionMode = on;
  return o;
}

/// Each test starts its own engine, so it can choose the command line's device options and
/// what is stored before the quality service is made.
class QualityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The console stays quiet unless the variable is set; LogCapture still sees the messages the
    // tests look for.
    if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
    setenv("CRITTERS_STORAGE_KEY", "0123456789abcdef0123456789abcdef", 1);
    // A value left in the caller's shell would otherwise start the tests with the television
    // defaults.
    unsetenv("CRITTERS_TV");
    QualitySettings::Current() = QualitySettings::Preset(2);
  }
  void TearDown() override {
    // The engine goes first, while the storage key and the settings it ran with are still in
    // place.
    env.reset();
    unsetenv("CRITTERS_STORAGE_KEY");
    unsetenv("CRITTERS_TV");
    QualitySettings::Current() = QualitySettings::Preset(2);
  }

  // The options come by value because the two size arguments overwrite whatever size they held.
  // The scene loaded is a menu, so no render scale is applied yet.
  void Start(EngineOptions o = {}, int width = 1280, int height = 720) {
    o.screenWidth = width;
    o.screenHeight = height;
    // The new engine is built before the assignment destroys the old one. Tests that start several
    // in a loop therefore clear env at the end of each round, so that two never overlap.
    env = std::make_unique<TestEngine>(o);
    env->LoadSceneText("Menu2", R"({"objects": []})");
  }
  // The reference belongs to the running engine's storage, so fetch it again after each Start().
  GameEnginePropertyList& Store() { return GameEngineStorage::Instance()->plist; }
  // The first call creates the service, and what it should find in the store has to be written
  // before that.
  GameEngineQuality* Quality() { return GameEngineQuality::Instance(); }

  std::unique_ptr<TestEngine> env;
};

TEST_F(QualityTest, FirstStartTakesTheDesktopDefaultAndWritesBothKeys) {
  Start();
  // Proves that this really is a first start; with a stored level the default would not be chosen.
  ASSERT_FALSE(Store().ContainsKey("GraphicsQuality"));
  // Opened before the service is made, since the messages checked below are written while it
  // starts.
  LogCapture log;
  GameEngineQuality* q = Quality();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->widget()->name, "GameEngineQuality(Clone)");  // made from its template
  EXPECT_TRUE(log.Contains("GameEngineQuality: Native Resolution is 1280x720"));
  EXPECT_TRUE(log.Contains("GameEngineQuality: Default auto quality set to 2, resolution High"));
  // The fallback of -1 is no valid level, so a missing key cannot pass for a stored one.
  EXPECT_EQ(Store().getInt("GraphicsQuality", -1), 2);
  EXPECT_EQ(Store().getInt("GraphicsResolution", -1), 2);
  // The renderer's real settings: High with the desktop's four samples.
  EXPECT_EQ(QualitySettings::Current().level, 2);
  EXPECT_EQ(QualitySettings::Current().shadows, ShadowQuality::All);
  EXPECT_EQ(QualitySettings::Current().antiAliasing, 4);
  EXPECT_EQ(q->GetResolution(), QualityResolution::High);
}

TEST_F(QualityTest, CouchModeStartsWithTheTVDefaultsFromTheOptionOrTheEnvironment) {
  // One source is on at a time: the first round sets the option with the variable unset, the
  // second sets the variable with the option off. Each must be enough alone.
  for (bool viaEnvironment : {false, true}) {
    SCOPED_TRACE(viaEnvironment ? "CRITTERS_TV=1" : "--tv");
    if (viaEnvironment) setenv("CRITTERS_TV", "1", 1);
    Start(TelevisionOptions(!viaEnvironment));
    LogCapture log;
    Quality();
    EXPECT_TRUE(log.Contains("GameEngineQuality: Default auto quality set to 1, resolution Medium"));
    EXPECT_EQ(Store().getInt("GraphicsQuality", -1), 1);
    EXPECT_EQ(Store().getInt("GraphicsResolution", -1), 1);
    EXPECT_EQ(QualitySettings::Current().level, 1);
    EXPECT_EQ(QualitySettings::Current().shadows, ShadowQuality::HardOnly);
    EXPECT_EQ(QualitySettings::Current().antiAliasing, 0);
    EXPECT_TRUE(GameEngineDevice::Instance()->IsAndroidTV());
    env = nullptr;
    unsetenv("CRITTERS_TV");
  }
}

TEST_F(QualityTest, AStoredLevelIsKeptAndOnlyTheMissingResolutionIsChosen) {
  Start();
  // Only the level is stored. The resolution then takes the desktop default, 2, and does not
  // follow the stored 0.
  Store().setInt("GraphicsQuality", 0);
  LogCapture log;
  Quality();
  EXPECT_EQ(QualitySettings::Current().level, 0);
  EXPECT_EQ(QualitySettings::Current().shadows, ShadowQuality::Disable);
  EXPECT_EQ(Store().getInt("GraphicsQuality", -1), 0);  // not overwritten by the default
  EXPECT_EQ(Store().getInt("GraphicsResolution", -1), 2);
  EXPECT_TRUE(log.Contains("Default auto quality set to 0, resolution High"));
}

TEST_F(QualityTest, StoredValuesOutOfRangeAreClampedWithAWarning) {
  struct Case {
    int quality, resolution, mode;
    int expectQuality, expectResolution, expectMode;
  };
  // All three values too high, all three too low, and all three in range. For example 7 becomes 2
  // and -4 becomes 0, and the clamped level and resolution are written back.
  for (const Case& c : {Case{7, 9, 5, 2, 2, 2}, Case{-4, -3, -2, 0, 0, 0}, Case{1, 0, 1, 1, 0, 1}}) {
    SCOPED_TRACE(c.quality);
    Start();
    Store().setInt("GraphicsQuality", c.quality);
    Store().setInt("GraphicsResolution", c.resolution);
    Store().setInt("PerformanceMode", c.mode);
    LogCapture log;
    GameEngineQuality* q = Quality();
    EXPECT_EQ(QualitySettings::Current().level, c.expectQuality);
    EXPECT_EQ(static_cast<int>(q->GetResolution()), c.expectResolution);
    EXPECT_EQ(static_cast<int>(q->performanceMode), c.expectMode);
    EXPECT_EQ(Store().getInt("GraphicsQuality", -1), c.expectQuality);
    EXPECT_EQ(Store().getInt("GraphicsResolution", -1), c.expectResolution);
    // The level alone stands for all three values, which works because each case has either all of
    // them out of range or none. A case that mixes them would need its own count of warnings.
    const bool outOfRange = c.quality != c.expectQuality;
    EXPECT_EQ(log.Count(LogLevel::Warning, "is out of range"), outOfRange ? 3 : 0);
    EXPECT_FALSE(log.Contains("Default auto quality"));  // both were stored
    env = nullptr;
  }
}

TEST_F(QualityTest, StoredValuesOfTheWrongKindAreRepairedToTheirDefaultsWithAWarning) {
  auto dict = std::make_shared<GameEnginePropertyList>();
  dict->setInt("Inner", 1);
  // Text, a dictionary, an array and a date are no numbers at all. 1e30 is one, but it lies far
  // beyond what an int can hold, so it must be caught before it is converted.
  const std::vector<PlistValue> wrong = {PlistValue(std::string("High")), PlistValue(dict),
                                         PlistValue(std::make_shared<PlistArray>()), PlistValue(DateTime::Now()),
                                         PlistValue(1e30f)};
  const char* const keys[] = {"GraphicsQuality", "GraphicsResolution", "PerformanceMode"};
  for (const auto& w : wrong) {
    SCOPED_TRACE(GameEnginePropertyList::TextOf(w));
    Start();
    // The same wrong value goes under all three keys, so each key is tried with each kind.
    for (const char* key : keys) Store().Set(key, w);
    LogCapture log;
    GameEngineQuality* q = nullptr;
    // The pointer is declared outside because the macro wraps its statement in a block of its own.
    ASSERT_NO_THROW(q = Quality());
    ASSERT_NE(q, nullptr);
    for (const char* key : keys)
      EXPECT_EQ(log.Count(LogLevel::Warning,
                          fmt::format("GameEngineQuality: the stored {} is not a whole number; repaired to its default",
                                      key)),
                1);
    // Level and resolution as on a first start (the desktop's default), written again; the
    // frame-rate policy the default one.
    EXPECT_TRUE(log.Contains("Default auto quality set to 2, resolution High"));
    EXPECT_EQ(Store().getInt("GraphicsQuality", -1), 2);
    EXPECT_EQ(Store().getInt("GraphicsResolution", -1), 2);
    EXPECT_EQ(q->performanceMode, PerformanceMode::FullPerformance);
    // Unlike the other two keys, this one is not written again: the wrong value is removed and the
    // default holds without being stored.
    EXPECT_FALSE(Store().ContainsKey("PerformanceMode"));
    env = nullptr;
  }
}

TEST_F(QualityTest, SteppingWrapsAfterHighAndStartsFromTheClampedPreset) {
  Start();
  GameEngineQuality* q = Quality();
  int raised = 0;
  std::vector<int> order;
  GameEngineQuality::OnQualityChanged.Subscribe([&] { ++raised, order.push_back(1); });
  GameEngineQuality::OnQualityChanged.Subscribe([&] { order.push_back(2); });
  struct Case {
    int from, to;
  };
  // The level is clamped to 0..2 first, then raised by one, wrapping after 2. So 5 counts as 2 and
  // goes to 0, and -1 counts as 0 and goes to 1.
  for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 0}, Case{5, 0}, Case{-1, 1}}) {
    SCOPED_TRACE(c.from);
    QualitySettings::Current().level = c.from;  // a preset the renderer reports, even outside 0..2
    // Counts from zero in each case, so that every step must raise the event exactly once.
    raised = 0;
    q->NextQualityLevel(false);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.to);
    EXPECT_EQ(Store().getInt("GraphicsQuality", -1), c.to);
    EXPECT_EQ(raised, 1);
  }
  // The first two entries come from the first step and show that subscribers are called in the
  // order they subscribed.
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 2);
  // With the resolution: the same number for both, and the options menu's three steps.
  QualitySettings::Current().level = 0;
  q->NextQualityLevel(true);
  EXPECT_EQ(q->GetResolution(), QualityResolution::Medium);
  EXPECT_EQ(Store().getInt("GraphicsResolution", -1), 1);
  // Two more steps go from 1 to 2 and wrap to 0, which gives "Low", while the resolution stays
  // where the flagged step left it.
  q->NextQualityLevel(false);
  q->NextQualityLevel(false);
  EXPECT_EQ(GameEngineQuality::GetQualityLevelName(), "Low");
  EXPECT_EQ(q->GetResolution(), QualityResolution::Medium);  // untouched without the flag
}

TEST_F(QualityTest, LevelNamesAndTheClampedLevel) {
  Start();
  struct Case {
    int preset;
    const char* name;
    int clamped;
  };
  // Outside 0..2 the three views differ: for 5 the name is the number itself, the clamped level is
  // 2 and the enum still holds 5. Code that switches on the enum must therefore expect values
  // without a name.
  for (const Case& c :
       {Case{0, "Low", 0}, Case{1, "Medium", 1}, Case{2, "High", 2}, Case{5, "5", 2}, Case{-1, "-1", 0}}) {
    QualitySettings::Current().level = c.preset;
    EXPECT_EQ(GameEngineQuality::GetQualityLevelName(), c.name);
    EXPECT_EQ(GameEngineQuality::GetQualityLevel(), c.clamped);
    EXPECT_EQ(static_cast<int>(GameEngineQuality::GetQualityLevelEnum()), c.preset);
  }
}

TEST_F(QualityTest, RenderSizeNeverBelow640WideNorBeyondTheDisplay) {
  struct Case {
    Vector2 native;
    int step;
    Vector2 expected;
  };
  // The steps scale by 0.5, 0.75 and 1. 1024 x 600 at step 0 would be 512 wide, so it is raised to
  // 640 and the height follows: 600 × 640 / 1024 = 375. 600 x 400 is narrower than 640 already and
  // stays at its native size, as it does for the unknown steps 7 and -2.
  const Case cases[] = {
      {{1280, 720}, 0, {640, 360}},    {{1024, 600}, 0, {640, 375}},   {{1920, 1080}, 1, {1440, 810}},
      {{1920, 1080}, 2, {1920, 1080}}, {{600, 400}, 0, {600, 400}},    {{800, 480}, 1, {640, 384}},
      {{1280, 720}, 7, {1280, 720}},   {{1280, 720}, -2, {1280, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.native.x << "x" << c.native.y << " step " << c.step);
    Vector2 got = GameEngineQuality::RenderSize(c.native, static_cast<QualityResolution>(c.step));
    EXPECT_NEAR(got.x, c.expected.x, 1e-3);
    EXPECT_NEAR(got.y, c.expected.y, 1e-3);
  }
}

TEST_F(QualityTest, TheResolutionStepBecomesTheRenderScaleWhenALevelLoads) {
  Start();
  GameEngineQuality* q = Quality();
  q->SetResolution(QualityResolution::Low);
  EXPECT_FLOAT_EQ(QualitySettings::Current().renderScale, 1.0f);  // takes effect at the next level load
  env->LoadSceneText("Level_9", R"({"objects": []})");
  // Half of the 1280 wide display is 640, just at the lower limit, so the scale is exactly 0.5.
  EXPECT_FLOAT_EQ(QualitySettings::Current().renderScale, 0.5f);
  EXPECT_EQ(Screen::width(), 1280);  // the window keeps its size
  q->SetResolution(QualityResolution::High);
  env->LoadSceneText("Menu2", R"({"objects": []})");
  EXPECT_FLOAT_EQ(QualitySettings::Current().renderScale, 0.5f);  // menus do not apply it
  // An unknown step renders at High, with a warning.
  LogCapture log;
  // 3 is one past High. The cast lets it through, so the service itself has to cope with it.
  q->ApplyResolution(static_cast<QualityResolution>(3));
  EXPECT_FLOAT_EQ(QualitySettings::Current().renderScale, 1.0f);
  EXPECT_EQ(log.Count(LogLevel::Warning, "unknown resolution step 3"), 1);
  // A level preset keeps the render scale (it belongs to the resolution).
  q->ApplyResolution(QualityResolution::Medium);
  // Low replaces the other renderer settings, yet the 0.75 set by Medium just before must survive.
  q->SetQualityLevel(QualityLevel::Low);
  EXPECT_FLOAT_EQ(QualitySettings::Current().renderScale, 0.75f);
}

TEST_F(QualityTest, PerformanceModesSetTheFrameRateTargetAndVerticalSync) {
  Start();
  GameEngineQuality* q = Quality();
  struct Case {
    PerformanceMode mode;
    int inLevel, inMenu;
  };
  for (const Case& c : {Case{PerformanceMode::FullPerformance, 60, 60}, Case{PerformanceMode::SaveBattery, 30, 30},
                        Case{PerformanceMode::SaveBatteryMenuOnly, 60, 30}}) {
    q->SetPerformanceMode(c.mode);
    // Cleared first, so the 1 expected below can only have been put there by ApplyPerformanceMode.
    QualitySettings::Current().vSyncCount = 0;
    // The argument says whether a level is running; only SaveBatteryMenuOnly gives different
    // targets for the two.
    q->ApplyPerformanceMode(true);
    EXPECT_EQ(Time::targetFrameRate(), c.inLevel);
    EXPECT_EQ(QualitySettings::Current().vSyncCount, 1);
    q->ApplyPerformanceMode(false);
    EXPECT_EQ(Time::targetFrameRate(), c.inMenu);
  }
  // Stored and saved at once.
  EXPECT_EQ(Store().getInt("PerformanceMode", -1), 2);
  EXPECT_TRUE(std::filesystem::exists(GameEngineStorage::GetInternalStoragePath("gameData.plist")));
  // Loading scenes applies the mode: 60 in a level, 30 in a menu.
  env->LoadSceneText("Level_3", R"({"objects": []})");
  EXPECT_EQ(Time::targetFrameRate(), 60);
  env->LoadSceneText("Menu2", R"({"objects": []})");
  EXPECT_EQ(Time::targetFrameRate(), 30);
}

TEST_F(QualityTest, ShaderDetailFollowsTheCurrentPresetUnlessZero) {
  Start();
  GameEngineQuality* q = Quality();
  QualitySettings::Current().level = 1;
  // The three numbers belong to levels 0, 1 and 2 in that order, so level 1 picks 200.
  q->ApplyShaderLOD(100, 200, 300);
  EXPECT_EQ(QualitySettings::Current().globalMaximumShaderLOD, 200);
  QualitySettings::Current().level = 2;
  // Level 2 picks the 0, which means leave the limit alone, so the earlier 200 stays.
  q->ApplyShaderLOD(100, 200, 0);
  EXPECT_EQ(QualitySettings::Current().globalMaximumShaderLOD, 200);
  QualitySettings::Current().level = 4;
  // No number belongs to level 4, so nothing is set; had one been picked, the limit would now be
  // 1.
  q->ApplyShaderLOD(1, 1, 1);
  EXPECT_EQ(QualitySettings::Current().globalMaximumShaderLOD, 200);
}

/// Remembers the level it was told.
class QualityProbe : public GameEngineOnQuality {
 public:
  // Starts outside the levels, so a probe that was never told cannot look like one told Low.
  int told = -1;
  void OnQuality(QualityLevel level) override { told = static_cast<int>(level); }
};
// Makes the type known by name, so the scene text below can ask for it.
REGISTER_COMPONENT(QualityProbe) { t.Base<GameEngineOnQuality>(); }

// The test never calls Quality() itself: loading the probe has to bring the service up. The level
// is therefore stored before the scene loads.
TEST_F(QualityTest, OnQualityComponentsAreToldTheLevelOnceTheServiceStands) {
  Start();
  Store().setInt("GraphicsQuality", 1);
  env->LoadSceneText("Probe", R"({"objects": [{"name": "P", "components": [{"type": "QualityProbe"}]}]})");
  EXPECT_TRUE(GameEngineQuality::IsAwake());
  EXPECT_EQ(Widget::Find("P")->GetComponent<QualityProbe>()->told, 1);
}

}  // namespace
