#pragma once
// Keeps its own rectangle at `aspectRatio` (width over height): the width follows the
// height (HeightControlsWidth), the height the width (WidthControlsHeight), or the rectangle
// fits inside its parent (FitInParent) or covers it (EnvelopeParent), centred on it. Runs in
// the layout passes as a self controller.

#include "platform/core/FieldCodec.h"
#include "platform/ui/DrivenRectTransformTracker.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/UIBehaviour.h"

enum class AspectMode {
  None = 0,
  WidthControlsHeight = 1,
  HeightControlsWidth = 2,
  FitInParent = 3,
  EnvelopeParent = 4
};

template <>
struct EnumNames<AspectMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, AspectMode>> List() {
    return {{"None", AspectMode::None},
            {"WidthControlsHeight", AspectMode::WidthControlsHeight},
            {"HeightControlsWidth", AspectMode::HeightControlsWidth},
            {"FitInParent", AspectMode::FitInParent},
            {"EnvelopeParent", AspectMode::EnvelopeParent}};
  }
};

class AspectRatioFitter : public UIBehaviour, public ILayoutSelfController {
 public:
  AspectMode aspectMode = AspectMode::None;
  /// Width over height; kept between 0.001 and 1000.
  float aspectRatio = 1;

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void SetDirty();

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override { SetDirty(); }
  void OnTransformParentChanged() override { SetDirty(); }
  void DetectChanges() override;

 private:
  float ratio() const;
  void FitToParent();
  DrivenRectTransformTracker tracker_;
  AspectMode lastMode_ = AspectMode::None;
  float lastRatio_ = 1;
  Vector2 lastParentSize_{-1, -1};
};
