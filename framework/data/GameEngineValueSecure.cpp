/*
 * Masks an integer by XOR with a random number that Set redraws when its write countdown runs out.
 */
#include "framework/data/GameEngineValueSecure.h"

#include <limits>
#include <random>

namespace {

std::mt19937& Generator() {
  static std::mt19937 gen{std::random_device{}()};
  return gen;
}

/// A random integer in [lo, hi).
std::int32_t RandomIn(std::int64_t lo, std::int64_t hi) {
  std::uniform_int_distribution<std::int64_t> d(lo, hi - 1);
  return static_cast<std::int32_t>(d(Generator()));
}

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

}  // namespace

GameEngineValueSecure::GameEngineValueSecure() {
  _valueXNew = RandomIn(0, 100);
  _valueX = RandomIn(kMin, kMax);
  Set(0);
}

void GameEngineValueSecure::Set(std::int32_t v) {
  // A drawn 0 or 1 renews on the next write, 126 on the 126th.
  if (--_valueXNew <= 0) {
    _valueXNew = RandomIn(0, 127);
    _valueX = RandomIn(kMin, kMax);
  }
  // Comes after any renewal, since Get unmasks with the current _valueX.
  _value = v ^ _valueX;
}
