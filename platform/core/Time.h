#pragma once
// Frame and game time. Game time is scaled by timeScale (0 pauses it); unscaled time always
// runs. Read through the static accessors, which use the running engine's clock.

#include <cstdint>

class Clock {
 public:
  // Settings.
  double fixedDeltaTime = 0.02;         ///< physics step length, seconds
  double maximumDeltaTime = 1.0 / 3.0;  ///< longest game-time step of one frame
  float timeScale = 1.0f;
  int targetFrameRate = -1;  ///< -1: as fast as the display allows
  /// -1 never dims the screen, -2 follows the system setting.
  int sleepTimeout = -2;

  // Per frame, read-only for game code.
  double deltaTime = 0;  ///< game time of this frame (fixedDeltaTime inside FixedUpdate)
  double unscaledDeltaTime = 0;
  double time = 0;  ///< game time since start
  double fixedTime = 0;
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  double levelLoadTime = 0;  ///< game time when the active scene was loaded
  /// Game time since the active scene was loaded: 0 at every load, then the same deltas as
  /// `time`. Delayed calls and timed waits count on it, so a scene plays the same whenever
  /// it is loaded.
  double sceneTime = 0;
  std::uint64_t frameCount = 0;
  bool inFixedStep = false;
  double frameDeltaTime = 0;  ///< game time of this frame, also during fixed steps

  /// Advances one frame by `realSeconds`.
  void BeginFrame(double realSeconds);
  /// A scene was loaded: its clock starts from 0. Returns the scene time that had passed.
  double StartScene();
};

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float time();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float timeSinceLevelLoad();
  static std::uint64_t frameCount();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static int sleepTimeout();
  static void SetSleepTimeout(int value);
  static Clock& clock();
};
