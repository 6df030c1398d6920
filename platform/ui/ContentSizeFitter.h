#pragma once
// Sizes its own rectangle to the minimum or preferred size that the layout elements on its
// object report (a group's sizes come from its children, a text's from its words), per axis.
// The size is set keeping the anchors, so the pivot decides which way the rectangle grows.

#include "platform/core/FieldCodec.h"
#include "platform/ui/DrivenRectTransformTracker.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/UIBehaviour.h"

enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

template <>
struct EnumNames<FitMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, FitMode>> List() {
    return {{"Unconstrained", FitMode::Unconstrained},
            {"MinSize", FitMode::MinSize},
            {"PreferredSize", FitMode::PreferredSize}};
  }
};

class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  /// Marks the layout for a rebuild.
  void SetDirty();

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override { SetDirty(); }
  void DetectChanges() override;

 protected:
  void HandleSelfFittingAlongAxis(int axis);
  DrivenRectTransformTracker m_Tracker;

 private:
  FitMode lastH_ = FitMode::Unconstrained, lastV_ = FitMode::Unconstrained;
};
