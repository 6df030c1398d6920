#pragma once
// Moves an element by a fixed amount (`posAdjust`, set per placed object) from where it was
// made, for layouts that need a set nudge wherever safe areas are in play.

#include "framework/services/GameEngineSafeAreaBase.h"

class GameEngineSafeAreaAdjustPos : public GameEngineSafeAreaBase {
 public:
  /// Added to the local position it was made at (z becomes 0), canvas units.
  Vector2 posAdjust{0, 0};
  /// Its place when made: the anchored position of a UI element, else the local position.
  Vector2 initialPos{0, 0};

  void Awake() override;
  void ApplySafeArea(const Rect& safeArea) override;
};
