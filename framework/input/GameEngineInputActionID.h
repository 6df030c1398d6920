#pragma once
// Numeric ids of the input actions the framework itself addresses by id.

#include "platform/core/FieldCodec.h"

#include <cstdint>

/// The input-mapping library's id of an action; the framework knows the cancel/back action.
enum class GameEngineInputActionID : std::int32_t { UICancel = 9999 };

template <>
struct EnumNames<GameEngineInputActionID> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, GameEngineInputActionID>> List() {
    return {{"UICancel", GameEngineInputActionID::UICancel}};
  }
};
