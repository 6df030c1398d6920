#pragma once
// Sets an element's layout sizes by hand, over what its graphics report (priority 1 by
// default, over the graphics' 0). Each size is in canvas units; -1 leaves it to the others.
// With `ignoreLayout` the element is left out of its parent's group and placed by its own
// anchors.

#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/UIBehaviour.h"

class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
 public:
  bool ignoreLayout = false;
  float minWidth = -1;
  float minHeight = -1;
  float preferredWidth = -1;
  float preferredHeight = -1;
  float flexibleWidth = -1;
  float flexibleHeight = -1;
  int layoutPriority = 1;

  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float GetMinWidth() const override { return minWidth; }
  float GetPreferredWidth() const override { return preferredWidth; }
  float GetFlexibleWidth() const override { return flexibleWidth; }
  float GetMinHeight() const override { return minHeight; }
  float GetPreferredHeight() const override { return preferredHeight; }
  float GetFlexibleHeight() const override { return flexibleHeight; }
  int GetLayoutPriority() const override { return layoutPriority; }
  bool IgnoreLayout() const override { return ignoreLayout; }

  /// Marks the layout this element belongs to for a rebuild.
  void SetDirty();

  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override { SetDirty(); }
  void DetectChanges() override;

 private:
  struct Values {
    bool ignore;
    float v[6];
    int priority;
    bool operator==(const Values&) const = default;
  };
  Values Current() const;
  Values last_{};
};
