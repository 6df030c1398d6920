/*
 * Rebuilds the debug overlay from scratch in each Update: sizes and style are derived from the
 * screen height, then the controls are drawn between Begin and End. The panel's controls are
 * handed the live value of a setting, and what they return is written straight back to the
 * renderer, lights or camera. DrawPanel relies on Update having set gui_ and style first.
 */
#include "framework/services/GameEngineRuntimeDebug.h"

#include "platform/core/Widget.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineRuntimeDebug) {
  t.Field("lensFlares", &GameEngineRuntimeDebug::lensFlares);
  t.Field("lights", &GameEngineRuntimeDebug::lights);
  t.Field("qualityLabels", &GameEngineRuntimeDebug::qualityLabels);
  t.Field("antialiasingLabels", &GameEngineRuntimeDebug::antialiasingLabels);
  t.Field("shadowLabels", &GameEngineRuntimeDebug::shadowLabels);
  t.Field("showMenu", &GameEngineRuntimeDebug::showMenu);
}

namespace {
// Indexed by toolbar position, so the order must match antialiasingLabels.
constexpr int kSamples[] = {0, 2, 4, 8};

// Searches from the largest entry down, so a count between two entries picks the lower one: 3
// gives index 1 (2x) and 16 gives index 3 (8x). A negative count falls through to 0.
int SamplesIndex(int samples) {
  for (int i = 3; i >= 0; --i)
    if (samples >= kSamples[i]) return i;
  return 0;
}
}  // namespace

void GameEngineRuntimeDebug::Awake() {
  if (!GameEngineDebugGUI::IsDebugBuild()) Destroy(this);
}

void GameEngineRuntimeDebug::Update() {
  GameEngineDebugGUI::SmoothFrameTime(deltaTime);
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  screenRect = Rect{0, 0, w, h};
  // The lower limit of 1 matters for windows under 40 pixels high, where the division gives 0. A
  // height of 1080 gives letters of 27 and rows of 43.2 pixels.
  fontSize = std::max(1, Screen::height() / 40);
  style.fontSize = fontSize;
  style.textColor = Color::White();
  style.alignment = TextAnchor::MiddleLeft;
  const float fs = static_cast<float>(fontSize);
  const float rowHeight = fs * 1.6f;
  rectFPS = Rect{20, 2 * fs, w / 3, rowHeight};

  // Made on the first Update, so gui() returns null until then.
  if (!gui_) gui_ = std::make_unique<GameEngineDebugGUI>(*this);
  gui_->Begin();
  showMenu =
      gui_->Toggle(rectFPS, showMenu, "FPS: " + std::to_string(GameEngineDebugGUI::FrameRate(deltaTime)), fontSize);
  // showMenu already holds this frame's answer, so a click opens or closes the panel at once. The
  // toggle ends at 3.6 letter heights, which leaves a small gap above the panel at 4.
  if (showMenu) DrawPanel(20, 4 * fs, w / 3, rowHeight);
  gui_->End();
}

void GameEngineRuntimeDebug::DrawPanel(float x, float y, float width, float rowHeight) {
  const float labelWidth = width * 0.4f;
  const float controlX = x + labelWidth, controlWidth = width - labelWidth;
  QualitySettings& q = QualitySettings::Current();
  // Both lambdas capture y by reference and so follow the current row; y may only advance once the
  // label and its control are drawn.
  auto label = [&](const std::string& text) { gui_->Label(Rect{x, y, labelWidth, rowHeight}, text, style); };
  auto controlRect = [&] { return Rect{controlX, y, controlWidth, rowHeight}; };

  // The renderer's preset.
  label("Quality:");
  const int level = gui_->Toolbar(controlRect(), QualitySettings::GetQualityLevel(), qualityLabels, fontSize);
  // Compared first, so that the preset is not applied again in every frame.
  if (level != QualitySettings::GetQualityLevel()) QualitySettings::SetQualityLevel(level, true);
  y += rowHeight;
  // Samples of anti-aliasing.
  label("Antialiasing:");
  const int aa = gui_->Toolbar(controlRect(), SamplesIndex(q.antiAliasing), antialiasingLabels, fontSize);
  // The range check keeps an index outside the table from reading past kSamples.
  if (aa >= 0 && aa < 4) q.antiAliasing = kSamples[aa];
  y += rowHeight;
  // Fog.
  RenderSettings& rs = RenderSettings::Current();
  rs.fog = gui_->Toggle(Rect{x, y, width, rowHeight}, rs.fog, "Fog", fontSize);
  y += rowHeight;
  // Lens flares.
  for (const Ref<Component>& flare : lensFlares) {
    Component* c = flare.Get();
    // An empty reference takes up no row, so the controls after it move up.
    if (!c) continue;
    const bool on = gui_->Toggle(Rect{x, y, width, rowHeight}, c->enabled(), "Lensflare", fontSize);
    if (on != c->enabled()) c->SetEnabled(on);
    y += rowHeight;
  }
  // Lights and their shadows.
  for (const Ref<Light>& ref : lights) {
    Light* l = ref.Get();
    if (!l) continue;
    const bool on = gui_->Toggle(Rect{x, y, width, rowHeight}, l->enabled(), "Light", fontSize);
    if (on != l->enabled()) l->SetEnabled(on);
    y += rowHeight;
    label("Lightshadow:");
    const int shadows = gui_->Toolbar(controlRect(), static_cast<int>(l->shadows), shadowLabels, fontSize);
    // Clamped so that the cast yields one of the three values named in shadowLabels.
    l->shadows = static_cast<LightShadows>(std::clamp(shadows, 0, 2));
    y += rowHeight;
  }
  // The main camera's far clip plane.
  if (Camera* cam = Camera::main()) {
    label("farClipPlane:");
    cam->farClipPlane = gui_->HorizontalSlider(controlRect(), cam->farClipPlane, 0.01f, 250.0f);
  }
}
