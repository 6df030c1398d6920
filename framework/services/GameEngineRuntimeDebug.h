#pragma once
// A debug overlay in white: a toggle at the top left reads "FPS: " and the smoothed frame
// rate and opens a panel of run-time switches: the quality preset, anti-aliasing, fog, the
// listed lens flares, the listed lights and their shadows, and the main camera's far clip
// plane. Letters are screen height / 40 pixels high. Exists only in a debug build (it
// removes itself otherwise).

#include "framework/services/GameEngineDebugGUI.h"
#include "platform/core/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Light;

class GameEngineRuntimeDebug : public Component {
 public:
  /// The smoothed frame time, seconds.
  float deltaTime = 0;
  /// The screen, pixels.
  Rect screenRect;
  GameEngineDebugGUIStyle style;
  /// Components switched on and off by the "Lensflare" toggles.
  std::vector<Ref<Component>> lensFlares;
  std::vector<Ref<Light>> lights;
  std::vector<std::string> qualityLabels{"Low", "Medium", "High"};
  std::vector<std::string> antialiasingLabels{"Off", "2x", "4x", "8x"};
  std::vector<std::string> shadowLabels{"Off", "Hard", "Soft"};
  /// The panel is open.
  bool showMenu = false;
  /// The toggle's place, pixels from the top left.
  Rect rectFPS;
  std::int32_t fontSize = 18;

  void Awake() override;
  void Update() override;

  const GameEngineDebugGUI* gui() const { return gui_.get(); }

 private:
  void DrawPanel(float x, float y, float width, float rowHeight);
  std::unique_ptr<GameEngineDebugGUI> gui_;
};
