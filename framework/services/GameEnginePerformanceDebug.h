#pragma once
// A debug panel for the renderer's costly settings: shows the frame rate in `labelFPS` and
// offers five buttons (bound in scene data to the operations below), each playing the click
// and updating its label: shadows on and off, the shadow map's resolution, the shadow
// projection, the shadow cascades and vertical sync. Exists only in a debug build (it removes
// itself otherwise). The template "GameEnginePerformanceDebug" carries a ready panel.

#include "platform/core/Component.h"

#include <cstdint>

class Text;

class GameEnginePerformanceDebug : public Component {
 public:
  /// Display refreshes waited for per frame: 0, 1 or 2.
  std::int32_t vsyncCount = 1;
  Ref<Text> labelFPS;
  Ref<Text> labelShadow;
  Ref<Text> labelShadowResolution;
  Ref<Text> labelShadowFit;
  Ref<Text> labelShadowCascades;
  Ref<Text> labelVSync;
  /// The smoothed frame time, seconds.
  float deltaTime = 0;

  /// Shadows off, or on (all kinds).
  void ToggleShadows();
  /// Low → Medium → High → VeryHigh → Low.
  void NextShadowResolution();
  /// CloseFit ↔ StableFit.
  void ToggleShadowProjection();
  /// 0 → 1 → 2 → 4 → 0.
  void NextShadowCascades();
  /// 0 → 1 → 2 → 0.
  void NextVSync();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void RefreshLabels();
  static void Click();
};
