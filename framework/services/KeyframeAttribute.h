#pragma once
// One key of an animation curve as a plain record, for saving curves in data:
// {"inTangent": 0, "inWeight": 0.33, "outTangent": 0, "outWeight": 0.33, "time": 1, "value": 2}.

#include "framework/core/RecordCodec.h"

struct KeyframeAttribute {
  float inTangent = 0;
  float inWeight = 0;
  float outTangent = 0;
  float outWeight = 0;
  /// Seconds.
  float time = 0;
  float value = 0;

  bool operator==(const KeyframeAttribute&) const = default;
};

template <>
struct RecordFields<KeyframeAttribute> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    v("inTangent", &KeyframeAttribute::inTangent);
    v("inWeight", &KeyframeAttribute::inWeight);
    v("outTangent", &KeyframeAttribute::outTangent);
    v("outWeight", &KeyframeAttribute::outWeight);
    v("time", &KeyframeAttribute::time);
    v("value", &KeyframeAttribute::value);
  }
};
