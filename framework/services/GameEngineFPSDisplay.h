#pragma once
// A debug aid: shows the frame rate, smoothed, as a whole number (at most 99). With a UI
// label assigned it writes the number into it every frame; without one it draws "N fps" in
// black at the bottom centre of the screen, in letters 2 × screen height / 60 pixels high.
// Exists only in a debug build (it removes itself otherwise).

#include "framework/services/GameEngineDebugGUI.h"
#include "platform/core/Component.h"

#include <cstdint>
#include <memory>
#include <string>

class Text;

class GameEngineFPSDisplay : public Component {
 public:
  /// A UI label for the number; none draws it on its own overlay.
  Ref<Text> labelText;
  /// The smoothed frame time, seconds.
  float deltaTime = 0;
  GameEngineDebugGUIStyle style;
  std::int32_t prevScreenWidth = 0;
  std::int32_t prevScreenHeight = 0;
  std::int32_t prevScreenOrientation = 0;
  /// Where the text is drawn, pixels from the top left.
  Rect rect;
  /// The number last shown; -1 at start.
  std::int32_t oldFPS = -1;
  /// The text last built; empty at start.
  std::string label;

  void Awake() override;
  void Update() override;

  /// The overlay (null with a label, or before the first frame).
  const GameEngineDebugGUI* gui() const { return gui_.get(); }

 private:
  std::unique_ptr<GameEngineDebugGUI> gui_;
};
