#pragma once
// Editor marker for a GameEngineMinMaxRange field: the limits a range editor offers. It
// changes nothing at run time.

struct GameEngineMinMaxRangeAttribute {
  float minLimit = 0;
  float maxLimit = 0;
  constexpr GameEngineMinMaxRangeAttribute(float min, float max) : minLimit(min), maxLimit(max) {}
};
