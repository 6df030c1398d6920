#pragma once
// The platform the game runs on, as device information reports it. This build runs on a
// Linux desktop (`Linux`, after the values of the phone and console builds).

#include "platform/core/FieldCodec.h"

#include <cstdint>

enum class Platform : std::int32_t {
  iOS = 0,
  Android = 1,
  Amazon = 2,
  WSA = 3,
  WebGL = 4,
  MacOS = 5,
  XboxOne = 6,
  Linux = 7
};

template <>
struct EnumNames<Platform> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, Platform>> List() {
    return {{"iOS", Platform::iOS},         {"Android", Platform::Android}, {"Amazon", Platform::Amazon},
            {"WSA", Platform::WSA},         {"WebGL", Platform::WebGL},     {"MacOS", Platform::MacOS},
            {"XboxOne", Platform::XboxOne}, {"Linux", Platform::Linux}};
  }
};
