#pragma once
// Widens an element's layout element by the part of the screen a notch takes away, on the
// left (`insetLeft` = Enlarge: by the distance from the element's left edge to the safe
// area's) or on the right (`insetRight` = Enlarge: by how far the element reaches past the
// safe area's right edge, with the left inset weighted by `factor`).

#include "framework/services/GameEngineSafeAreaBase.h"
#include "platform/core/FieldCodec.h"

class LayoutElement;

class GameEngineSafeAreaAdjustLayoutElement : public GameEngineSafeAreaBase {
 public:
  enum class InsetMode { None = 0, Enlarge = 1 };

  InsetMode insetLeft = InsetMode::None;
  InsetMode insetRight = InsetMode::None;
  float factor = 1;
  /// The layout element's minimum width when made, reference units.
  float initialLayoutElementMinimumSize = 0;
  /// The element's layout element (found when made).
  Ref<LayoutElement> layoutElement;

  void Awake() override;
  void ApplySafeArea(const Rect& safeArea) override;
};

template <>
struct EnumNames<GameEngineSafeAreaAdjustLayoutElement::InsetMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, GameEngineSafeAreaAdjustLayoutElement::InsetMode>> List() {
    return {{"None", GameEngineSafeAreaAdjustLayoutElement::InsetMode::None},
            {"Enlarge", GameEngineSafeAreaAdjustLayoutElement::InsetMode::Enlarge}};
  }
};
