#pragma once
// The record of which values of which rect transforms a layout component drives (a group
// drives its children's anchors, positions and sizes; a fitter its own size). The driven
// values are marked on the rect transform (`drivenProperties`) so other code can tell that
// writing them is pointless: the next layout pass overwrites them. A component clears its
// record at the start of each horizontal pass and when it is switched off.

#include "platform/core/Object.h"

#include <utility>
#include <vector>

class Component;
class RectTransform;

/// Bits of the rect transform values a layout component may drive.
enum DrivenTransformProperties : int {
  DrivenNone = 0,
  DrivenAnchoredPositionX = 1 << 1,
  DrivenAnchoredPositionY = 1 << 2,
  DrivenAnchorMinX = 1 << 3,
  DrivenAnchorMinY = 1 << 4,
  DrivenAnchorMaxX = 1 << 5,
  DrivenAnchorMaxY = 1 << 6,
  DrivenSizeDeltaX = 1 << 7,
  DrivenSizeDeltaY = 1 << 8,
  DrivenPivotX = 1 << 9,
  DrivenPivotY = 1 << 10,
  DrivenAnchoredPosition = DrivenAnchoredPositionX | DrivenAnchoredPositionY,
  DrivenAnchors = DrivenAnchorMinX | DrivenAnchorMinY | DrivenAnchorMaxX | DrivenAnchorMaxY,
  DrivenSizeDelta = DrivenSizeDeltaX | DrivenSizeDeltaY,
};

class DrivenRectTransformTracker {
 public:
  DrivenRectTransformTracker() = default;
  DrivenRectTransformTracker(const DrivenRectTransformTracker&) {}  // copies (templates) start empty
  DrivenRectTransformTracker& operator=(const DrivenRectTransformTracker&) { return *this; }
  ~DrivenRectTransformTracker() { Clear(); }

  /// Records that `driver` drives `properties` (DrivenTransformProperties bits) of `rect`.
  void Add(const Component* driver, RectTransform* rect, int properties);
  /// Forgets everything recorded and takes the marks off the rect transforms.
  void Clear();
  /// Properties recorded for `rect` (0 when none).
  int PropertiesOf(const RectTransform* rect) const;

 private:
  std::vector<std::pair<Ref<RectTransform>, int>> entries_;
};
