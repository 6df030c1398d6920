#pragma once
// Where a menu stands in its open and close cycle (see GameEngineMenu).

#include "platform/core/FieldCodec.h"

#include <cstdint>
#include <utility>
#include <vector>

enum class MenuState : std::int32_t { Opening = 0, Open = 1, Opened = 2, Closing = 3, Close = 4, Closed = 5 };

template <>
struct EnumNames<MenuState> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, MenuState>> List() {
    return {{"Opening", MenuState::Opening}, {"Open", MenuState::Open},   {"Opened", MenuState::Opened},
            {"Closing", MenuState::Closing}, {"Close", MenuState::Close}, {"Closed", MenuState::Closed}};
  }
};

/// The state's name, as the trace and the logs show it.
const char* MenuStateName(MenuState state);
