/*
 * Lets a tester change the renderer's settings while the game runs. Each button handler edits the
 * live QualitySettings in place and then rewrites the labels from them, so the panel keeps no copy
 * of its own, vertical sync excepted: Start reads that value into vsyncCount and NextVSync pushes
 * it back. The frame rate is separate, refreshed in Update from a smoothed frame time. No choice
 * made here is stored.
 */
#include "framework/services/GameEnginePerformanceDebug.h"

#include "framework/services/GameEngineAudio.h"
#include "framework/services/GameEngineDebugGUI.h"
#include "platform/core/Log.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Text.h"

#include <algorithm>

REGISTER_COMPONENT(GameEnginePerformanceDebug) {
  t.Field("vsyncCount", &GameEnginePerformanceDebug::vsyncCount);
  t.Field("labelFPS", &GameEnginePerformanceDebug::labelFPS);
  t.Field("labelShadow", &GameEnginePerformanceDebug::labelShadow);
  t.Field("labelShadowResolution", &GameEnginePerformanceDebug::labelShadowResolution);
  t.Field("labelShadowFit", &GameEnginePerformanceDebug::labelShadowFit);
  t.Field("labelShadowCascades", &GameEnginePerformanceDebug::labelShadowCascades);
  t.Field("labelVSync", &GameEnginePerformanceDebug::labelVSync);
  t.Operation("ToggleShadows", &GameEnginePerformanceDebug::ToggleShadows);
  t.Operation("NextShadowResolution", &GameEnginePerformanceDebug::NextShadowResolution);
  t.Operation("ToggleShadowProjection", &GameEnginePerformanceDebug::ToggleShadowProjection);
  t.Operation("NextShadowCascades", &GameEnginePerformanceDebug::NextShadowCascades);
  t.Operation("NextVSync", &GameEnginePerformanceDebug::NextVSync);
}

namespace {

// A panel may leave out labels; a missing one is skipped.
void SetLabel(Text* label, const std::string& text) {
  if (label) label->SetText(text);
}

const char* ResolutionName(ShadowResolution r) {
  switch (r) {
    case ShadowResolution::Low:
      return "Low";
    case ShadowResolution::Medium:
      return "Medium";
    case ShadowResolution::High:
      return "High";
    case ShadowResolution::VeryHigh:
      return "VeryHigh";
  }
  // Reached only by a value outside the four enumerators.
  return "High";
}

}  // namespace

void GameEnginePerformanceDebug::Awake() {
  if (!GameEngineDebugGUI::IsDebugBuild()) Destroy(this);
}

void GameEnginePerformanceDebug::Start() {
  // Keeps the count inside NextVSync's cycle. The renderer's own value stays as it was: with 4
  // there, the label says 2 and the next press sets 0.
  vsyncCount = std::clamp(QualitySettings::Current().vSyncCount, 0, 2);
  RefreshLabels();
}

void GameEnginePerformanceDebug::Update() {
  // Smoothing comes first so that the label includes the current frame.
  GameEngineDebugGUI::SmoothFrameTime(deltaTime);
  SetLabel(labelFPS.Get(), std::to_string(GameEngineDebugGUI::FrameRate(deltaTime)));
}

void GameEnginePerformanceDebug::Click() {
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->Click();
}

void GameEnginePerformanceDebug::RefreshLabels() {
  const QualitySettings& q = QualitySettings::Current();
  SetLabel(labelShadow.Get(), q.shadows == ShadowQuality::Disable ? "Shadows off" : "Shadows on");
  SetLabel(labelShadowResolution.Get(), ResolutionName(q.shadowResolution));
  SetLabel(labelShadowFit.Get(), q.shadowProjection == ShadowProjection::CloseFit ? "CloseFit" : "StableFit");
  SetLabel(labelShadowCascades.Get(), "Cascades " + std::to_string(q.shadowCascades));
  SetLabel(labelVSync.Get(), "VSYNC " + std::to_string(vsyncCount));
}

void GameEnginePerformanceDebug::ToggleShadows() {
  Click();
  QualitySettings& q = QualitySettings::Current();
  // Any kind except Disable counts as on, so a preset with a lesser kind goes off first and comes
  // back as All.
  q.shadows = q.shadows == ShadowQuality::Disable ? ShadowQuality::All : ShadowQuality::Disable;
  RefreshLabels();
}

void GameEnginePerformanceDebug::NextShadowResolution() {
  Click();
  QualitySettings& q = QualitySettings::Current();
  // Relies on the enumerators being numbered 0 to 3 in order: VeryHigh gives (3 + 1) % 4 = 0, Low.
  q.shadowResolution = static_cast<ShadowResolution>((static_cast<int>(q.shadowResolution) + 1) % 4);
  RefreshLabels();
}

void GameEnginePerformanceDebug::ToggleShadowProjection() {
  Click();
  QualitySettings& q = QualitySettings::Current();
  q.shadowProjection =
      q.shadowProjection == ShadowProjection::CloseFit ? ShadowProjection::StableFit : ShadowProjection::CloseFit;
  RefreshLabels();
}

void GameEnginePerformanceDebug::NextShadowCascades() {
  Click();
  QualitySettings& q = QualitySettings::Current();
  // Steps through the counts by hand because 3 is not among them; 4 and any unexpected count
  // return to 0.
  q.shadowCascades = q.shadowCascades == 0 ? 1 : q.shadowCascades == 1 ? 2 : q.shadowCascades == 2 ? 4 : 0;
  RefreshLabels();
}

void GameEnginePerformanceDebug::NextVSync() {
  Click();
  vsyncCount = (vsyncCount + 1) % 3;
  // Holds until GameEngineQuality::ApplyPerformanceMode next sets the count, which happens when a
  // scene loads.
  QualitySettings::Current().vSyncCount = vsyncCount;
  Log::Info("GameEnginePerformanceDebug: set to : {}", vsyncCount);
  RefreshLabels();
}
