#pragma once
// An immediate-mode GUI for the debug overlays, drawn with the UI toolkit. Each frame the
// owner calls Begin(), then the controls it wants with rectangles in screen pixels from the
// top left (as an immediate-mode GUI lays them out), then End(). Controls are made on first
// use and reused by call order; those not called in a frame are hidden. A click reaches the
// owner through the control's result in the next frame's call.
//
//   gui.Begin();
//   if (gui.Button({20, 40, 200, 30}, "FPS: 60", 18)) showMenu = !showMenu;
//   gui.End();
//
// The controls live on a canvas of their own (drawn above the game's UI) below the owner's
// object, and end with it.

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Screen.h"
#include "platform/render/TextLayout.h"

#include <memory>
#include <string>
#include <vector>

class Component;
class Widget;

/// How a debug label looks: font size in pixels, colour, alignment in its rectangle.
struct GameEngineDebugGUIStyle {
  int fontSize = 14;
  Color textColor = Color::White();
  TextAnchor alignment = TextAnchor::UpperLeft;
};

class GameEngineDebugGUI {
 public:
  /// Draws above every canvas of the game.
  static constexpr int kSortingOrder = 30000;

  explicit GameEngineDebugGUI(Component& owner) : owner_(&owner) {}

  // Shared by the debug components.
  /// One frame of smoothing: smoothed += (frame time - smoothed) * 0.1, on unscaled time.
  static void SmoothFrameTime(float& smoothed);
  /// 1 / smoothed frame time, cut to a whole number and capped at 99.
  static int FrameRate(float smoothed);
  /// The development profile says this is a debug build (the debug components exist only there).
  static bool IsDebugBuild();

  void Begin();
  void End();

  void Label(const Rect& r, const std::string& text, const GameEngineDebugGUIStyle& style);
  /// True when the button was clicked since the last frame.
  bool Button(const Rect& r, const std::string& text, int fontSize);
  /// The value, flipped when the toggle was clicked.
  bool Toggle(const Rect& r, bool value, const std::string& text, int fontSize);
  /// The index of the button clicked, else `selected`; the selected one is shown pressed.
  int Toolbar(const Rect& r, int selected, const std::vector<std::string>& texts, int fontSize);
  /// The value, moved to where the track is pressed or dragged.
  float HorizontalSlider(const Rect& r, float value, float min, float max);

  /// The overlay's root object (null before the first control).
  Widget* root() const;
  /// Texts of the controls shown in the last frame, in call order (labels, buttons, toggles).
  std::vector<std::string> ShownTexts() const;

  struct Control;

 private:
  Control& Next(int kind, const Rect& r);
  void EnsureRoot();
  Component* owner_;
  Ref<Widget> root_;
  std::vector<std::shared_ptr<Control>> controls_;
  std::size_t used_ = 0;
};
