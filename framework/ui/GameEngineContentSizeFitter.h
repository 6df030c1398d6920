#pragma once
// Sizes its own rectangle to the minimum or preferred size its layout elements report, per
// axis, like the toolkit's size fitter; with `useParentMinWidth` / `useParentMinHeight` it is
// never smaller than its parent along that axis (a list shorter than its viewport still
// fills it). The size is set keeping the anchors.

#include "platform/core/FieldCodec.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/DrivenRectTransformTracker.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/UIBehaviour.h"

class GameEngineContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
 public:
  FitMode m_HorizontalFit = FitMode::Unconstrained;
  FitMode m_VerticalFit = FitMode::Unconstrained;
  bool useParentMinHeight = false;
  bool useParentMinWidth = false;
  /// Its own and its parent's rect transform, looked up on first use.
  Ref<RectTransform> m_Rect;
  Ref<RectTransform> m_RectParent;

  FitMode horizontalFit() const { return m_HorizontalFit; }
  FitMode verticalFit() const { return m_VerticalFit; }
  /// The setters mark the layout for rebuilding when the mode changes.
  void SetHorizontalFit(FitMode mode);
  void SetVerticalFit(FitMode mode);

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  /// Marks the layout for a rebuild.
  void SetDirty();

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override { SetDirty(); }
  void DetectChanges() override;

 protected:
  DrivenRectTransformTracker m_Tracker;

 private:
  RectTransform* rect();
  RectTransform* rectParent();
  void HandleSelfFittingAlongAxis(int axis);
  /// What the last pass was built from: the modes, the switches and the parent's size.
  struct Values {
    FitMode horizontal, vertical;
    bool parentHeight, parentWidth;
    Vector2 parentSize;
    bool operator==(const Values&) const = default;
  };
  Values Current();
  Values last_{};
};
