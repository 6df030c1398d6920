#pragma once
// What the game runs on: the platform (a Linux desktop, or Amazon for that store's build), whether it stands in for a
// TV box (couch mode: `--tv` or CRITTERS_TV=1), which hides the touch-only features and the list of other games and
// picks the TV's quality defaults, the display's native resolution, and conversions from screen pixels to the game's
// reference sizes. Made on a new empty object.
//
// It also applies a simulated safe area (`--safe-area L,T,R,B`, pixel insets) to the screen,
// again whenever the screen's size changes; without one the safe area is the whole window.
//
// Device information answers two hooks of the application core: the build configuration's
// TV check and the core's Amazon check (an Amazon build).

#include "framework/core/GameEngineSingleton.h"
#include "framework/services/Platform.h"
#include "platform/core/Math.h"
#include "platform/os/DeviceOptions.h"

#include <string>

class GameEngineDevice : public GameEngineSingleton<GameEngineDevice> {
 public:
  // Fields in declared order.
  /// Linux; Amazon in a build for Amazon's store.
  Platform platform = Platform::Linux;
  /// "linuxtv" in couch mode, else "linux".
  std::string platformName;
  /// "LinuxTV" or "Linux".
  std::string platformReadableName;
  /// The TV check has run.
  bool didCheckAndroidTV = false;
  /// Its cached answer.
  bool isAndroidTV = false;
  /// The display's resolution when the service was made (width, height as reported), pixels.
  Vector2 nativeResolution{0, 0};

  /// Whether the game runs as a TV box (couch mode); never in an Amazon build. Asked once,
  /// then cached.
  bool IsAndroidTV();
  /// 1136 / screen width in pixels.
  static float screenScaleFactor();
  /// The screen's diagonal, inches; 0 (with a warning) when its dots per inch are unknown.
  static float GetDiagonalSizeInInches();
  /// Converts a screen point in place to the 1920 x 1080 reference.
  static void ScreenToReference(Vector2& screen);
  static bool HasWebCam() { return true; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ApplySafeArea();
  bool hasSafeArea_ = false;
  SafeAreaInsets safeArea_;
  int appliedWidth_ = -1, appliedHeight_ = -1;
};
