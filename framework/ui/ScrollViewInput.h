#pragma once
// What the scroll views ask of the input service: the UI selection, the control selected in
// this frame, and whether a named button went down in this frame.
//
// The framework's input service is not built yet. Until it is, the selection comes from the
// toolkit's event system, the control selected in this frame is the selection during the one
// frame in which it changed (looked at once per frame, on the first question of the frame),
// and a button name is a key name of platform/input ("left shoulder", "page down"). The input
// service takes the two frame questions over with SetQueries when it starts, so the scroll
// views keep asking here.

#include "platform/core/Object.h"

#include <functional>
#include <string_view>

class Widget;

class ScrollViewInput {
 public:
  /// Answers of the input service; an empty function keeps the built-in answer.
  struct Queries {
    std::function<Widget*()> justSelectedWidget;
    std::function<bool(std::string_view)> buttonDown;
  };

  /// The event system's current selection; null without an event system.
  static Widget* selectedWidget();
  /// The new selection during the frame in which the selection changed; null otherwise.
  static Widget* justSelectedWidget();
  /// True when the button went down in this frame (for any player); false for an empty name.
  static bool GetButtonDown(std::string_view name);
  /// Replaces the built-in answers (the input service calls it; tests reset with {}).
  static void SetQueries(Queries queries);
};
