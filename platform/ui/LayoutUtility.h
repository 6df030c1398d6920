#pragma once
// Queries of an element's layout sizes: what the layout elements on its object report (see
// LayoutInterfaces.h for the rules), as the groups read them. Axis 0 horizontal, 1 vertical.
// The values are those of the last input pass; ask after a rebuild (LayoutRebuilder) for
// current ones.

class RectTransform;
class ILayoutElement;

class LayoutUtility {
 public:
  static float GetMinSize(const RectTransform* rect, int axis);
  /// At least the minimum size.
  static float GetPreferredSize(const RectTransform* rect, int axis);
  static float GetFlexibleSize(const RectTransform* rect, int axis);
  static float GetMinWidth(const RectTransform* rect) { return GetMinSize(rect, 0); }
  static float GetPreferredWidth(const RectTransform* rect) { return GetPreferredSize(rect, 0); }
  static float GetFlexibleWidth(const RectTransform* rect) { return GetFlexibleSize(rect, 0); }
  static float GetMinHeight(const RectTransform* rect) { return GetMinSize(rect, 1); }
  static float GetPreferredHeight(const RectTransform* rect) { return GetPreferredSize(rect, 1); }
  static float GetFlexibleHeight(const RectTransform* rect) { return GetFlexibleSize(rect, 1); }

  /// The value of one property over the enabled layout elements of the object: the highest
  /// priority wins, then the largest value; negative values are not set. `fallback` when no
  /// element sets it.
  static float GetLayoutProperty(const RectTransform* rect, float (*property)(const ILayoutElement&), float fallback);
};
