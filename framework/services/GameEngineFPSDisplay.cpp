/*
 * Smooths the frame time every frame, then sends the resulting rate either to the assigned label
 * or to an overlay made on first need. Layout and text are cached and rebuilt only when the screen
 * or the number changes, but the overlay is drawn each frame because uncalled controls are hidden.
 */
#include "framework/services/GameEngineFPSDisplay.h"

#include "platform/core/Format.h"
#include "platform/core/Widget.h"
#include "platform/ui/Text.h"

REGISTER_COMPONENT(GameEngineFPSDisplay) { t.Field("labelText", &GameEngineFPSDisplay::labelText); }

void GameEngineFPSDisplay::Awake() {
  if (!GameEngineDebugGUI::IsDebugBuild()) Destroy(this);
}

void GameEngineFPSDisplay::Update() {
  GameEngineDebugGUI::SmoothFrameTime(deltaTime);
  const int fps = GameEngineDebugGUI::FrameRate(deltaTime);
  if (Text* t = labelText.Get()) {
    t->SetText(std::to_string(fps));
    return;
  }
  // The style and the place follow the screen.
  const int w = Screen::width(), h = Screen::height(), o = static_cast<int>(Screen::orientation());
  if (w != prevScreenWidth || h != prevScreenHeight || o != prevScreenOrientation) {
    prevScreenWidth = w;
    prevScreenHeight = h;
    prevScreenOrientation = o;
    style.fontSize = h * 2 / 60;
    style.textColor = Color(0, 0, 0, 1);
    style.alignment = TextAnchor::LowerCenter;
    const float lineHeight = static_cast<float>(style.fontSize) * 1.5f;
    rect = Rect{0, static_cast<float>(h) - lineHeight, static_cast<float>(w), lineHeight};
  }
  // The text only when the number changes.
  if (fps != oldFPS) {
    oldFPS = fps;
    label = Format("{} fps", fps);
  }
  if (!gui_) gui_ = std::make_unique<GameEngineDebugGUI>(*this);
  gui_->Begin();
  gui_->Label(rect, label, style);
  gui_->End();
}
