#pragma once
// The graphics quality service: chooses and remembers the quality level (the renderer's
// presets Low, Medium, High: shadows, anti-aliasing, shadow distance) and the render
// resolution step (half, three quarters or all of the native resolution, applied as the
// renderer's render scale: the window keeps its size), picks both on the first start from the
// per-device defaults of its template "GameEngineQuality", and keeps the frame-rate policy
// (performance mode). The three choices are stored as "GraphicsQuality",
// "GraphicsResolution" and "PerformanceMode" in the storage document.
//
// On this desktop build the device kinds are a desktop (defaultQualitySettingLinux) and couch
// mode, where the desktop stands in for a TV box (defaultQualitySettingAndroidTV); the other
// entries are kept for the data. The desktop settings `useAntialiasingOnMacOSOnHigh` and
// `useVSyncOnMacOS` apply here: the samples of anti-aliasing at High, and vertical sync.
//
// The resolution step takes effect when a level scene loads; the performance mode whenever a
// scene loads (its frame-rate target differs between levels and menus).

#include "framework/core/GameEngineEvent.h"
#include "framework/core/GameEngineSingleton.h"
#include "framework/services/GameEngineQualitySetting.h"
#include "framework/services/QualityLevel.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <string>

class Scene;

class GameEngineQuality : public GameEngineSingleton<GameEngineQuality> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineQuality"};

  // Fields in declared order.
  /// The highest level, 2.
  std::int32_t maxQualityLevel = 2;
  GameEngineQualitySetting defaultQualitySettingUnknown;
  GameEngineQualitySetting defaultQualitySettingEditor;
  GameEngineQualitySetting defaultQualitySettingIPhoneUnknown;
  GameEngineQualitySetting defaultQualitySettingIPodUnknown;
  GameEngineQualitySetting defaultQualitySettingIPadUnknown;
  GameEngineQualitySetting defaultQualitySettingIPhone4;
  GameEngineQualitySetting defaultQualitySettingIPad1;
  GameEngineQualitySetting defaultQualitySettingIPad3;
  GameEngineQualitySetting defaultQualitySettingIPhone4S;
  GameEngineQualitySetting defaultQualitySettingIPadMini1;
  GameEngineQualitySetting defaultQualitySettingIPhone5;
  GameEngineQualitySetting defaultQualitySettingIPhone5S;
  GameEngineQualitySetting defaultQualitySettingIPadMini2;
  GameEngineQualitySetting defaultQualitySettingIPad4;
  GameEngineQualitySetting defaultQualitySettingIPadPro;
  GameEngineQualitySetting defaultQualitySettingIPhone6;
  GameEngineQualitySetting defaultQualitySettingIPhone6S;
  GameEngineQualitySetting defaultQualitySettingIPhone7;
  GameEngineQualitySetting defaultQualitySettingIPhone8;
  GameEngineQualitySetting defaultQualitySettingIPhoneX;
  GameEngineQualitySetting defaultQualitySettingIPadMini3;
  GameEngineQualitySetting defaultQualitySettingIPadAir2;
  GameEngineQualitySetting defaultQualitySettingAndroid;
  /// Also the default in couch mode (the desktop as a TV box).
  GameEngineQualitySetting defaultQualitySettingAndroidTV;
  GameEngineQualitySetting defaultQualitySettingMacOS;
  GameEngineQualitySetting defaultQualitySettingWindows;
  GameEngineQualitySetting defaultQualitySettingXboxOne;
  GameEngineQualitySetting defaultQualitySettingWebGL;
  /// The desktop this build runs on.
  GameEngineQualitySetting defaultQualitySettingLinux;
  /// The frame-rate policy.
  PerformanceMode performanceMode = PerformanceMode::FullPerformance;
  /// Samples of anti-aliasing at High on a desktop (0 keeps the preset's).
  std::int32_t useAntialiasingOnMacOSOnHigh = 4;
  /// Vertical sync on a desktop.
  bool useVSyncOnMacOS = true;
  /// Raised when the level or the resolution step is set; shared by the whole program.
  static inline GameEngineEvent<> OnQualityChanged;
  /// The display's native size in landscape order (width >= height), pixels.
  Vector2 nativeResolution{0, 0};
  /// The display's refresh rate, hertz.
  std::int32_t nativeRefreshRate = 60;
  float aspectRatio = 1;
  /// The resolution step in force.
  QualityResolution currentQualityResolution = QualityResolution::High;

  // Level.
  /// The renderer's current preset clamped to 0..2.
  static int GetQualityLevel();
  /// The renderer's current preset as it is.
  static QualityLevel GetQualityLevelEnum();
  /// "Low", "Medium", "High"; the digits of any other number.
  static std::string GetQualityLevelName();
  /// Switches the renderer to the preset `level` (clamped to 0..2), raises OnQualityChanged and
  /// writes "GraphicsQuality" (the caller saves).
  void SetQualityLevel(QualityLevel level);
  /// The current level clamped, plus one, High followed by Low; with `alsoSetResolution` the
  /// resolution step of the same number too.
  void NextQualityLevel(bool alsoSetResolution);

  // Resolution.
  /// Stores the step (clamped to 0..2), raises OnQualityChanged and writes
  /// "GraphicsResolution" (the caller saves). The screen is not touched.
  void SetResolution(QualityResolution resolution);
  QualityResolution GetResolution() const { return currentQualityResolution; }
  /// Renders the 3D scene at the size of `resolution` (RenderSize) through the renderer's
  /// render scale; an unknown step counts as High.
  void ApplyResolution(QualityResolution resolution);
  /// The render size of a step on a display of `native` pixels: half, three quarters or all
  /// of it; a width below 640 is raised (height in proportion) to 640, never beyond `native`.
  /// An unknown step counts as High.
  static Vector2 RenderSize(const Vector2& native, QualityResolution resolution);

  // Defaults, shader detail.
  /// Takes the device's default (couch mode: defaultQualitySettingAndroidTV, else
  /// defaultQualitySettingLinux) and sets its level (`setQuality`) and step (`setResolution`).
  void AutoChooseQualityLevel(bool setQuality, bool setResolution);
  /// The device's default setting.
  const GameEngineQualitySetting& DeviceDefault() const;
  /// Makes the argument of the current preset (0, 1, 2) the maximum shader level of detail,
  /// unless it is 0.
  void ApplyShaderLOD(int low, int medium, int high);

  // Frame rate.
  /// Stores the mode (clamped to 0..2), writes "PerformanceMode" and saves at once.
  void SetPerformanceMode(PerformanceMode performanceMode_);
  /// Frame-rate target 60 for FullPerformance, 30 for SaveBattery, and for
  /// SaveBatteryMenuOnly 60 in a level and 30 elsewhere; vertical sync from useVSyncOnMacOS.
  void ApplyPerformanceMode(bool isInGame);

  /// A level scene ("Level_" + number) has loaded: its resolution step and frame rate.
  void OnSceneLoaded(const Scene& scene);
  static bool IsLevelScene(const std::string& sceneName);

  void Awake() override;
};
