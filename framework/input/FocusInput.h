#pragma once
// What the focus navigation asks of the input service (GameEngineInput): whether the focus
// highlight is wanted, whether a button and the confirm action went down in this frame, and
// the UI selection.
//
// The highlight is wanted while a game controller is connected, and also while the player
// steers the menus with the keyboard: an arrow key, Tab or Enter turns keyboard navigation
// on, a mouse press or a touch turns it off again. Confirm is "UISubmit": Enter, keypad Enter
// or the controller's A.

#include "platform/core/Object.h"

#include <functional>
#include <vector>

class Selectable;
class Widget;

class FocusInput {
 public:
  /// Answers of the input service; an empty function keeps the built-in answer.
  struct Queries {
    std::function<bool()> isControllerConnected;
    std::function<bool()> isAnyButtonDown;
    std::function<bool()> submitDown;
  };

  /// A game controller is connected.
  static bool IsControllerConnected();
  /// The focus highlight shows: a controller is connected or keyboard navigation is on.
  static bool HighlightShown();
  /// Keyboard navigation is on (see above); looked at once per frame.
  static bool KeyboardNavigation();
  /// Any key or controller button went down in this frame.
  static bool IsAnyButtonDown();
  /// The confirm action went down in this frame.
  static bool SubmitDown();

  /// The event system's selection; null without one.
  static Widget* selectedWidget();
  /// Clears the selection, then selects `w`, so `w` always hears a fresh select event.
  static void SetSelectedWidget(Widget* w);
  /// Gives the focus to a menu that has just opened: to `initial` (or the first control below
  /// it), else to the first usable of `candidates`; nothing when the focus already lies in
  /// `menu`.
  static void FocusOpenedMenu(Widget* menu, Widget* initial, const std::vector<Ref<Selectable>>& candidates);

  /// Whether the newsfeed overlay is showing (GameEngineInput::isNewsfeedShowing).
  static bool NewsfeedShowing();

  /// Replaces the built-in answers (the input service calls it; tests reset with {}).
  static void SetQueries(Queries queries);
  /// Forgets keyboard navigation (a new engine, tests).
  static void Reset();
};
