/*
 * Gives each build target a fixed number and a name by which field codecs can refer to it.
 */
#pragma once
// The stores and devices a build can be made for.

#include "platform/core/FieldCodec.h"

#include <cstdint>

// The numbers are written out so that reordering the list does not change them; a new target
// should take an unused one.
enum class BrightforgeBuildTarget : std::int32_t {
  Android = 0,
  Amazon = 1,
  iOS = 2,
  MacOS = 3,
  Windows10 = 4,
  XboxOne = 5,
  FacebookWebGL = 6,
};

// Has to be kept in step with the enum by hand: a target left out here compiles, but List() does
// not offer its name.
template <>
struct EnumNames<BrightforgeBuildTarget> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, BrightforgeBuildTarget>> List() {
    return {{"Android", BrightforgeBuildTarget::Android},
            {"Amazon", BrightforgeBuildTarget::Amazon},
            {"iOS", BrightforgeBuildTarget::iOS},
            {"MacOS", BrightforgeBuildTarget::MacOS},
            {"Windows10", BrightforgeBuildTarget::Windows10},
            {"XboxOne", BrightforgeBuildTarget::XboxOne},
            {"FacebookWebGL", BrightforgeBuildTarget::FacebookWebGL}};
  }
};
