#pragma once
// Copies its object's size into a layout element (usually on another object), so a layout
// group gives that element the same width and/or height, plus padding. With
// `referenceTransform` and `enlargeOnly` the height is at least the reference's preferred
// height. Runs when enabled and whenever its own size changes.

#include "platform/ui/UIBehaviour.h"

class LayoutElement;

class GameEngineLayoutElementSameSize : public UIBehaviour {
 public:
  /// The layout element written.
  Ref<LayoutElement> layoutElement;
  bool fitHorizontal = false;
  bool fitVertical = false;
  /// Added to the copied width / height (canvas units).
  float horizontalPadding = 0;
  float verticalPadding = 0;
  /// Optional: its preferred height is the least height (with `enlargeOnly`).
  Ref<RectTransform> referenceTransform;
  bool enlargeOnly = false;
  /// Its own rect transform, looked up on first use.
  Ref<RectTransform> m_Rect;

  /// Writes the layout element from the current size.
  void UpdateLayoutElement();

  void OnEnable() override { UpdateLayoutElement(); }
  void OnRectTransformDimensionsChange() override { UpdateLayoutElement(); }
};
