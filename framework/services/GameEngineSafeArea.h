#pragma once
// The usable part of the screen in the game's 1136 x 640 reference: the platform's safe area
// (the whole window on a desktop, or what `--safe-area` leaves free), each edge mapped
// linearly from screen pixels to the reference. The safe-area components keep UI elements
// inside it.
//
// Rectangles in scene data are objects: {"x": 0, "y": 0, "width": 1136, "height": 640}.

#include "framework/core/RecordCodec.h"
#include "platform/render/Screen.h"

#include <string>

template <>
struct RecordFields<Rect> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    v("x", &Rect::x);
    v("y", &Rect::y);
    v("width", &Rect::width);
    v("height", &Rect::height);
  }
};

class GameEngineSafeArea {
 public:
  /// Reference width and height.
  static constexpr float kReferenceWidth = 1136;
  static constexpr float kReferenceHeight = 640;
  /// The safe area in the reference (bottom-left origin, y up).
  static Rect GetSafeArea();
  /// "(x:0.00, y:0.00, width:1136.00, height:640.00)", for the log.
  static std::string ToString(const Rect& r);
};
