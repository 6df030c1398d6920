#pragma once
// Where Scroll and the snap scroll view's ScrollTo go: the beginning of a list (its top, or
// its left end) or its end.

#include "platform/core/FieldCodec.h"

enum class ScrollTo { Beginning = 0, End = 1 };

template <>
struct EnumNames<ScrollTo> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ScrollTo>> List() {
    return {{"Beginning", ScrollTo::Beginning}, {"End", ScrollTo::End}};
  }
};
