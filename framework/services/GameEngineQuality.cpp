/*
 * Holds the player's quality level, resolution step and performance mode and passes them to the
 * renderer and the frame clock. Awake measures the display, restores the stored choices and takes
 * the device's defaults for a missing level or resolution. A level takes effect as soon as it is
 * set, whereas the setters of the other two only remember the value; OnSceneLoaded applies it,
 * called by the engine hook for loading scenes and by Awake for one already up. Level and
 * resolution changes raise OnQualityChanged before they are stored.
 */
#include "framework/services/GameEngineQuality.h"

#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/services/GameEngineDevice.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"

#include <algorithm>

// Scene data refers to fields and operations by these names, so a renamed string loses its saved
// value or binding. The native display size and the current resolution step are absent: Awake
// works them out on each start.
REGISTER_COMPONENT(GameEngineQuality) {
  t.Field("maxQualityLevel", &GameEngineQuality::maxQualityLevel);
  t.Field("defaultQualitySettingUnknown", &GameEngineQuality::defaultQualitySettingUnknown);
  t.Field("defaultQualitySettingEditor", &GameEngineQuality::defaultQualitySettingEditor);
  t.Field("defaultQualitySettingIPhoneUnknown", &GameEngineQuality::defaultQualitySettingIPhoneUnknown);
  t.Field("defaultQualitySettingIPodUnknown", &GameEngineQuality::defaultQualitySettingIPodUnknown);
  t.Field("defaultQualitySettingIPadUnknown", &GameEngineQuality::defaultQualitySettingIPadUnknown);
  t.Field("defaultQualitySettingIPhone4", &GameEngineQuality::defaultQualitySettingIPhone4);
  t.Field("defaultQualitySettingIPad1", &GameEngineQuality::defaultQualitySettingIPad1);
  t.Field("defaultQualitySettingIPad3", &GameEngineQuality::defaultQualitySettingIPad3);
  t.Field("defaultQualitySettingIPhone4S", &GameEngineQuality::defaultQualitySettingIPhone4S);
  t.Field("defaultQualitySettingIPadMini1", &GameEngineQuality::defaultQualitySettingIPadMini1);
  t.Field("defaultQualitySettingIPhone5", &GameEngineQuality::defaultQualitySettingIPhone5);
  t.Field("defaultQualitySettingIPhone5S", &GameEngineQuality::defaultQualitySettingIPhone5S);
  t.Field("defaultQualitySettingIPadMini2", &GameEngineQuality::defaultQualitySettingIPadMini2);
  t.Field("defaultQualitySettingIPad4", &GameEngineQuality::defaultQualitySettingIPad4);
  t.Field("defaultQualitySettingIPadPro", &GameEngineQuality::defaultQualitySettingIPadPro);
  t.Field("defaultQualitySettingIPhone6", &GameEngineQuality::defaultQualitySettingIPhone6);
  t.Field("defaultQualitySettingIPhone6S", &GameEngineQuality::defaultQualitySettingIPhone6S);
  t.Field("defaultQualitySettingIPhone7", &GameEngineQuality::defaultQualitySettingIPhone7);
  t.Field("defaultQualitySettingIPhone8", &GameEngineQuality::defaultQualitySettingIPhone8);
  t.Field("defaultQualitySettingIPhoneX", &GameEngineQuality::defaultQualitySettingIPhoneX);
  t.Field("defaultQualitySettingIPadMini3", &GameEngineQuality::defaultQualitySettingIPadMini3);
  t.Field("defaultQualitySettingIPadAir2", &GameEngineQuality::defaultQualitySettingIPadAir2);
  t.Field("defaultQualitySettingAndroid", &GameEngineQuality::defaultQualitySettingAndroid);
  t.Field("defaultQualitySettingAndroidTV", &GameEngineQuality::defaultQualitySettingAndroidTV);
  t.Field("defaultQualitySettingMacOS", &GameEngineQuality::defaultQualitySettingMacOS);
  t.Field("defaultQualitySettingWindows", &GameEngineQuality::defaultQualitySettingWindows);
  t.Field("defaultQualitySettingXboxOne", &GameEngineQuality::defaultQualitySettingXboxOne);
  t.Field("defaultQualitySettingWebGL", &GameEngineQuality::defaultQualitySettingWebGL);
  t.Field("defaultQualitySettingLinux", &GameEngineQuality::defaultQualitySettingLinux);
  t.Field("performanceMode", &GameEngineQuality::performanceMode);
  t.Field("useAntialiasingOnMacOSOnHigh", &GameEngineQuality::useAntialiasingOnMacOSOnHigh);
  t.Field("useVSyncOnMacOS", &GameEngineQuality::useVSyncOnMacOS);
  t.Field("aspectRatio", &GameEngineQuality::aspectRatio);
  t.Operation("NextQualityLevel", &GameEngineQuality::NextQualityLevel);
  t.Operation("SetQualityLevel", &GameEngineQuality::SetQualityLevel);
  t.Operation("SetResolution", &GameEngineQuality::SetResolution);
  t.Operation("SetPerformanceMode", &GameEngineQuality::SetPerformanceMode);
}

namespace {

// Defined for its initialiser's side effect, which registers the service during static
// initialisation; the value itself is not read.
[[maybe_unused]] const int kQualityBringUp =
    GameEngine::RegisterService(GameEngine::Service::Quality, [] { GameEngineQuality::Initialize(); });

// Each engine run starts without the subscribers of an earlier one, and hands the service
// every scene that loads.
class QualitySceneHook : public EngineSystem {
 public:
  // A scene that loads before the service is awake is passed over here; Awake makes up for it by
  // applying itself to the active scene.
  void SceneLoaded(Scene& scene) override {
    if (GameEngineQuality::IsAwake()) GameEngineQuality::Instance()->OnSceneLoaded(scene);
  }
};
[[maybe_unused]] const int kHook = RegisterEngineSystem("GameEngineQuality", 900, [](Engine&) {
  GameEngineQuality::OnQualityChanged.Clear();
  return std::unique_ptr<EngineSystem>(new QualitySceneHook());
});

constexpr int kMinRenderWidth = 640;

// Level, resolution step and performance mode all run from 0 to 2, so they share this clamp.
int ClampStep(int v) { return std::clamp(v, 0, 2); }

/// A stored value, clamped to 0..2 with a warning when it was out of range; -1 (missing) stays.
/// A value of the wrong kind (a damaged or edited store) is repaired to the default, missing,
/// with a warning.
int StoredStep(GameEnginePropertyList& plist, const char* key) {
  int v = -1;
  try {
    v = plist.getInt(key, -1);
  } catch (const PropertyListConversionError&) {
    Log::Warning("GameEngineQuality: the stored {} is not a whole number; repaired to its default", key);
    // With the key gone the entry counts as missing. For the level and resolution, Awake then
    // stores the device's default in its place; a damaged performance mode just becomes 0.
    plist.Remove(key);
    return -1;
  }
  if (v == -1 || (v >= 0 && v <= 2)) return v;
  // A stored 5 becomes 2 and a stored -3 becomes 0. Only -1 escapes, since it means missing.
  int c = ClampStep(v);
  Log::Warning("GameEngineQuality: stored {} {} is out of range, using {}", key, v, c);
  return c;
}

// The result points into the storage service, which keeps ownership. It is null without that
// service, and callers then carry on without storing.
GameEnginePropertyList* Store() {
  GameEngineStorage* storage = GameEngineStorage::Instance();
  return storage ? &storage->plist : nullptr;
}

const char* ResolutionName(QualityResolution r) {
  switch (r) {
    case QualityResolution::Low:
      return "Low";
    case QualityResolution::Medium:
      return "Medium";
    case QualityResolution::High:
      return "High";
  }
  return "High";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Making the service

void GameEngineQuality::Awake() {
  // 1. The display's native resolution, in landscape order.
  const Resolution display = Screen::currentResolution();
  int w = display.width, h = display.height;
  // An upright 1080x1920 display becomes 1920x1080, so x is the longer side. RenderSize applies
  // its minimum width to x and relies on this order.
  if (w < h) std::swap(w, h);
  nativeResolution = Vector2(static_cast<float>(w), static_cast<float>(h));
  nativeRefreshRate = display.refreshRate;
  Log::Info("GameEngineQuality: Native Resolution is {}x{}", w, h);
  // 2. The performance mode.
  GameEnginePropertyList* plist = Store();
  // There is no device default for this mode: a missing value (-1) is raised to 0. The field is
  // set directly, which avoids the save that SetPerformanceMode would make.
  performanceMode = static_cast<PerformanceMode>(plist ? std::max(StoredStep(*plist, "PerformanceMode"), 0) : 0);
  // 3. Stored level and resolution step.
  const int storedLevel = plist ? StoredStep(*plist, "GraphicsQuality") : -1;
  const int storedResolution = plist ? StoredStep(*plist, "GraphicsResolution") : -1;
  // The setters also write the value back, so an entry that StoredStep had to clamp is corrected
  // in the store.
  if (storedLevel != -1) SetQualityLevel(static_cast<QualityLevel>(storedLevel));
  if (storedResolution != -1) SetResolution(static_cast<QualityResolution>(storedResolution));
  // 4. The device's defaults for whatever was not stored.
  if (storedLevel == -1 || storedResolution == -1) AutoChooseQualityLevel(storedLevel == -1, storedResolution == -1);
  // A service made while a scene is already up (a level started directly) applies to it now.
  if (Scene* active = Engine::Current().scenes().activeScene()) OnSceneLoaded(*active);
}

void GameEngineQuality::OnSceneLoaded(const Scene& scene) {
  const bool level = IsLevelScene(scene.name());
  // Menus leave the render scale as they find it, so only levels pay for or gain from the chosen
  // step. The frame rate below is set for both kinds of scene.
  if (level) ApplyResolution(currentQualityResolution);
  ApplyPerformanceMode(level);
}

// Searching backwards from position 0 can match only at the very start: "Level_3" passes,
// "MyLevel_3" does not. Case matters.
bool GameEngineQuality::IsLevelScene(const std::string& sceneName) { return sceneName.rfind("Level_", 0) == 0; }

// ---------------------------------------------------------------------------------------
// Level

int GameEngineQuality::GetQualityLevel() { return ClampStep(QualitySettings::GetQualityLevel()); }

// Hands on the renderer's preset unclamped: a preset of 3 comes out as the value 3, where
// GetQualityLevel reports 2.
QualityLevel GameEngineQuality::GetQualityLevelEnum() {
  return static_cast<QualityLevel>(QualitySettings::GetQualityLevel());
}

std::string GameEngineQuality::GetQualityLevelName() {
  const int level = QualitySettings::GetQualityLevel();
  switch (level) {
    case 0:
      return "Low";
    case 1:
      return "Medium";
    case 2:
      return "High";
    default:
      // A renderer preset beyond the three known ones is named by its number, such as "3".
      return std::to_string(level);
  }
}

void GameEngineQuality::SetQualityLevel(QualityLevel level) {
  const int l = ClampStep(static_cast<int>(level));
  // The preset goes in before the anti-aliasing below, which is meant to override the preset's own
  // sample count.
  QualitySettings::SetQualityLevel(l, true);
  // A desktop draws High with the samples of anti-aliasing it is set up for.
  if (l == 2 && useAntialiasingOnMacOSOnHigh > 0)
    QualitySettings::Current().antiAliasing = useAntialiasingOnMacOSOnHigh;
  // Raised even if the level did not change. Subscribers already see the new level in the
  // renderer, but the store still holds the old one.
  OnQualityChanged.Raise();
  // Sets the value in the property list only; unlike SetPerformanceMode, no Save follows.
  if (GameEnginePropertyList* plist = Store()) plist->setInt("GraphicsQuality", l);
}

void GameEngineQuality::NextQualityLevel(bool alsoSetResolution) {
  int next = GetQualityLevel() + 1;
  if (next > 2) next = 0;
  SetQualityLevel(static_cast<QualityLevel>(next));
  // Level and resolution share the same numbering, so going on from High (2) wraps both to Low
  // (0). OnQualityChanged is then raised twice, the first time with the old resolution step.
  if (alsoSetResolution) SetResolution(static_cast<QualityResolution>(next));
}

// ---------------------------------------------------------------------------------------
// Resolution

void GameEngineQuality::SetResolution(QualityResolution resolution) {
  // Only remembered here. The render scale follows when the next level scene loads, so subscribers
  // of the event below still find the old scale.
  currentQualityResolution = static_cast<QualityResolution>(ClampStep(static_cast<int>(resolution)));
  OnQualityChanged.Raise();
  if (GameEnginePropertyList* plist = Store())
    plist->setInt("GraphicsResolution", static_cast<int>(currentQualityResolution));
}

Vector2 GameEngineQuality::RenderSize(const Vector2& native, QualityResolution resolution) {
  float factor = 1;
  switch (resolution) {
    case QualityResolution::Low:
      factor = 0.5f;
      break;
    case QualityResolution::Medium:
      factor = 0.75f;
      break;
    default:
      factor = 1;
      break;  // High, and any unknown step
  }
  // Both sides take the same factor, which keeps the aspect ratio: 1920x1080 at Medium gives
  // 1440x810.
  Vector2 size = native * factor;
  // Never narrower than 640, but never beyond the display either.
  if (size.x < kMinRenderWidth && size.x > 0) {
    // 1024x768 at Low is 512x384, raised by 640 / 512 = 1.25 to 640x480. A 480x320 display at Low
    // is 240x160 and is raised only to its own 480x320.
    const float up = std::min(static_cast<float>(kMinRenderWidth), native.x) / size.x;
    size *= up;
  }
  return size;
}

void GameEngineQuality::ApplyResolution(QualityResolution resolution) {
  const int step = static_cast<int>(resolution);
  if (step < 0 || step > 2) Log::Warning("GameEngineQuality: unknown resolution step {}, rendering at High", step);
  // Without a known display size the division below would have no meaning, so the scale is left
  // alone.
  if (nativeResolution.x <= 0 || nativeResolution.y <= 0) return;
  const Vector2 size = RenderSize(nativeResolution, resolution);
  // The width alone is enough, as both sides were scaled alike. A 1024 wide display at Low renders
  // 640 wide, a scale of 0.625 instead of 0.5.
  const float scale = std::clamp(size.x / nativeResolution.x, 0.25f, 1.0f);
  // Exact comparison works because the same display and step give the same float; loading another
  // level then neither writes nor logs again.
  if (scale == QualitySettings::Current().renderScale) return;
  QualitySettings::Current().renderScale = scale;
  // Adding 0.5 before the cast rounds to the nearest pixel for the log.
  Log::Info("GameEngineQuality: rendering at {}x{} (scale {})", static_cast<int>(size.x + 0.5f),
            static_cast<int>(size.y + 0.5f), scale);
}

// ---------------------------------------------------------------------------------------
// Defaults and shader detail

const GameEngineQualitySetting& GameEngineQuality::DeviceDefault() const {
  GameEngineDevice* device = GameEngineDevice::Instance();
  // Without a device service the answer is the Linux default.
  const bool tv = device && device->IsAndroidTV();
  return tv ? defaultQualitySettingAndroidTV : defaultQualitySettingLinux;
}

// Sets only the parts asked for, so a stored choice is not overwritten by a default. The setters
// also store what they are given, so a default chosen once counts as a stored choice afterwards.
void GameEngineQuality::AutoChooseQualityLevel(bool setQuality, bool setResolution) {
  const GameEngineQualitySetting setting = DeviceDefault();
  if (setQuality) SetQualityLevel(setting.qualityLevel);
  if (setResolution) SetResolution(setting.qualityResolution);
  Log::Info("GameEngineQuality: Default auto quality set to {}, resolution {}", GetQualityLevel(),
            ResolutionName(currentQualityResolution));
}

void GameEngineQuality::ApplyShaderLOD(int low, int medium, int high) {
  int lod = 0;
  switch (QualitySettings::GetQualityLevel()) {
    case 0:
      lod = low;
      break;
    case 1:
      lod = medium;
      break;
    case 2:
      lod = high;
      break;
    default:
      return;
  }
  // A 0 means that level has no limit of its own: with (200, 0, 600) at Medium the current maximum
  // stays.
  if (lod != 0) QualitySettings::Current().globalMaximumShaderLOD = lod;
}

// ---------------------------------------------------------------------------------------
// Frame rate

void GameEngineQuality::SetPerformanceMode(PerformanceMode performanceMode_) {
  // Takes effect at the next scene load, when ApplyPerformanceMode reads it. The field changes
  // even when there is no storage to keep it.
  performanceMode = static_cast<PerformanceMode>(ClampStep(static_cast<int>(performanceMode_)));
  GameEngineStorage* storage = GameEngineStorage::Instance();
  if (!storage) return;
  storage->plist.setInt("PerformanceMode", static_cast<int>(performanceMode));
  // Asks for a save right away, whereas the level and resolution setters leave their values in the
  // list.
  storage->Save(true, false);
}

void GameEngineQuality::ApplyPerformanceMode(bool isInGame) {
  int fps = 60;
  switch (performanceMode) {
    case PerformanceMode::FullPerformance:
      fps = 60;
      break;
    case PerformanceMode::SaveBattery:
      fps = 30;
      break;
    case PerformanceMode::SaveBatteryMenuOnly:
      // Full rate in levels and half in menus, which is why this runs again on each scene load.
      fps = isInGame ? 60 : 30;
      break;
  }
  Time::SetTargetFrameRate(fps);
  // With vertical sync each frame waits for the display; the target above then caps the rate
  // (the frame loop sleeps) on displays of any refresh rate.
  QualitySettings::Current().vSyncCount = useVSyncOnMacOS ? 1 : 0;
}
