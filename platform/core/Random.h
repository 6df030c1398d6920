#pragma once
// The game's random numbers: one seeded generator per engine, so a headless run draws the
// same numbers every time. Not for anything secret.

#include <cstdint>

class Random {
 public:
  /// Restarts the sequence (every engine starts with seed 1).
  static void InitState(std::uint32_t seed);
  /// A whole number from min to max - 1 (min when max <= min).
  static int Range(int min, int maxExclusive);
  /// A number from min to max, both included.
  static float Range(float min, float max);
  /// A number from 0 to 1, both included.
  static float value();
};
