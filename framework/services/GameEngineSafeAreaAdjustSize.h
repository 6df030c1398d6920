#pragma once
// Grows an element by the safe-area inset on one side (`side`), weighted by `factor`: the
// width by the left or right inset, the height by the top or bottom inset.

#include "framework/services/GameEngineSafeAreaBase.h"
#include "platform/core/FieldCodec.h"

class GameEngineSafeAreaAdjustSize : public GameEngineSafeAreaBase {
 public:
  enum class Direction { Top = 0, Left = 1, Right = 2, Bottom = 3 };

  Direction side = Direction::Left;
  float factor = 1;
  /// Its size delta when made, canvas units.
  Vector2 initialSize{0, 0};

  void Awake() override;
  void ApplySafeArea(const Rect& safeArea) override;
};

template <>
struct EnumNames<GameEngineSafeAreaAdjustSize::Direction> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, GameEngineSafeAreaAdjustSize::Direction>> List() {
    using D = GameEngineSafeAreaAdjustSize::Direction;
    return {{"Top", D::Top}, {"Left", D::Left}, {"Right", D::Right}, {"Bottom", D::Bottom}};
  }
};
