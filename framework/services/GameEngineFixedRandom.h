#pragma once
// A reproducible random-number generator: the classic C library generator (state * 214013 +
// 2531011; the raw value is bits 16 to 30 of the state, 0..32767), so a seed gives the same
// sequence on every machine and in every run. Seed 1 gives 41, 18467, 6334, ...
//
// Ranges are worked out in 64 bits, so ranges up to the extremes of 32-bit integers cannot
// overflow; since a raw value never exceeds 32767, a range of more than 32768 steps only
// reaches its first 32768 values. Not for anything secret.

#include <cstdint>

class GameEngineFixedRandom {
 public:
  /// Largest raw value.
  static constexpr int kMax = 32767;

  /// The generator state, 0 at start.
  std::int64_t holdrand = 0;

  /// The shared generator, made on first use.
  static GameEngineFixedRandom& Instance();

  /// The state becomes the seed (sign-extended).
  void Seed(std::int32_t seed);
  /// A raw value 0..32767.
  int Random();
  /// `from` + raw mod (`to` - `from` + 1), both ends included; `from` when `from` >= `to`
  /// (a value is drawn all the same).
  std::int32_t Random(std::int32_t from, std::int32_t to);
  /// Both ends times 10000, cut to whole numbers a and b; a + raw mod (b - a + 1) when a < b,
  /// else a; the result times 0.0001.
  float Random(float from, float to);
  /// Bit 16 of the new state.
  bool RandomBool();
  /// raw mod 100 < `chance` (percent): 0 never, 100 always.
  bool RandomBool(int chance);

 private:
  /// Advances the state; returns the raw value.
  int Next();
  std::uint64_t lastState_ = 0;
};
