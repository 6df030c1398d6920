#pragma once
// Base of the safe-area components, which keep a UI element inside the usable part of the
// screen (GameEngineSafeArea::GetSafeArea). Every frame it checks whether the screen size,
// the safe area or the element's transform changed (the first frame always counts as a
// change) and then lets the derived kind adjust the element in ApplySafeArea. Quantities
// are in the 1136 x 640 reference.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Screen.h"

class RectTransform;

class GameEngineSafeAreaBase : public Component {
 public:
  /// The element's rectangle transform (found when made).
  Ref<RectTransform> rectTransform;
  /// Its rectangle when made.
  Rect initialRectTransform;
  /// Screen size at the last adjustment, pixels.
  Vector2 lastScreenSize{0, 0};
  /// Log the inset computation (set per placed object).
  bool debug = false;
  /// Safe area at the last adjustment.
  Rect lastSafeArea;

  /// Set-up when the element is made: finds the rectangle transform and remembers it.
  void Awake() override;
  /// Adjusts the element to `safeArea` (reference units).
  virtual void ApplySafeArea(const Rect& safeArea);
  /// The check run every frame.
  void Update() override;

 protected:
  /// The element's left edge in the reference: its world x position × 1136 / screen width −
  /// its width × its pivot's x; its right edge is that plus its width.
  float ElementLeft() const;
  float ElementRight() const;

 private:
  bool applied_ = false;
};
