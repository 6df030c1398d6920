#pragma once
// A horizontal strip of pages: every child is as wide (and counts as tall) as the group's
// parent, side by side with `m_Spacing` between them. Placed as the content of a viewport
// with a size fitter, it makes one screen-wide page per child.

#include "platform/ui/LayoutGroup.h"

class GameEngineFullWidthLayoutGroup : public LayoutGroup {
 public:
  /// Gap between pages (canvas units).
  float m_Spacing = 0;
  /// Pages count as flexible across / along the strip.
  bool m_ChildForceExpandWidth = true;
  bool m_ChildForceExpandHeight = true;

  float spacing() const { return m_Spacing; }
  bool childForceExpandWidth() const { return m_ChildForceExpandWidth; }
  bool childForceExpandHeight() const { return m_ChildForceExpandHeight; }
  /// The setters mark the layout for rebuilding when the value changes.
  void SetSpacing(float v);
  void SetChildForceExpandWidth(bool v);
  void SetChildForceExpandHeight(bool v);

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 protected:
  bool FieldsChanged() override;

 private:
  /// The size of the group's parent (0 without one).
  Vector2 ParentSize() const;
  void CalcAlongAxis(int axis);
  /// What the layout was built from: the fields and the parent's size (a page's size).
  struct Values {
    float spacing;
    bool expandWidth, expandHeight;
    Vector2 page;
    bool operator==(const Values&) const = default;
  };
  Values last_{};
  bool lastValid_ = false;
};
