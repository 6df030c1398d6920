#pragma once
// Keeps an element's left and right edges inside the safe area by changing its offsets:
// an edge that sticks out is pulled in, and once the safe area leaves room again it goes back
// towards where it was made, never beyond. With `Move` the opposite edge follows, so the
// element keeps its width and moves instead of shrinking.

#include "framework/services/GameEngineSafeAreaBase.h"
#include "platform/core/FieldCodec.h"

class GameEngineSafeAreaInset : public GameEngineSafeAreaBase {
 public:
  enum class InsetMode { Inset = 0, Move = 1 };

  InsetMode insetLeft = InsetMode::Inset;
  InsetMode insetRight = InsetMode::Inset;
  /// Its size delta and offsets when made, canvas units.
  Vector2 initialSize{0, 0};
  Vector2 initialOffsetMin{0, 0};
  Vector2 initialOffsetMax{0, 0};

  void Awake() override;
  void ApplySafeArea(const Rect& safeArea) override;
};

template <>
struct EnumNames<GameEngineSafeAreaInset::InsetMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, GameEngineSafeAreaInset::InsetMode>> List() {
    return {{"Inset", GameEngineSafeAreaInset::InsetMode::Inset}, {"Move", GameEngineSafeAreaInset::InsetMode::Move}};
  }
};
