#pragma once
// An integer kept masked in memory, so that its plain value never sits there: the value is
// stored XOR a random mask, and the mask is renewed every few writes.

#include <cstdint>
#include <string>

class GameEngineValueSecure {
 public:
  /// Starts with a fresh mask and the value 0.
  GameEngineValueSecure();

  void Set(std::int32_t v);
  std::int32_t Get() const { return _value ^ _valueX; }
  /// The text form of the plain value.
  std::string ToString() const { return std::to_string(Get()); }

 private:
  std::int32_t _value = 0;
  std::int32_t _valueX = 0;
  std::int32_t _valueXNew = 0;
};
