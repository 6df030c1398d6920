#include "framework/services/GameEngineFixedRandom.h"

#include <cmath>
#include <limits>

namespace {

/// `v` cut toward zero to a whole number, held within 64 bits (and 0 for NaN).
std::int64_t Cut(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kMaxSafe = 9.2e18;
  if (v >= kMaxSafe) return static_cast<std::int64_t>(kMaxSafe);
  if (v <= -kMaxSafe) return -static_cast<std::int64_t>(kMaxSafe);
  return static_cast<std::int64_t>(v);
}

}  // namespace

GameEngineFixedRandom& GameEngineFixedRandom::Instance() {
  static GameEngineFixedRandom instance;
  return instance;
}

void GameEngineFixedRandom::Seed(std::int32_t seed) { holdrand = seed; }

int GameEngineFixedRandom::Next() {
  // Unsigned arithmetic wraps on overflow like the generator's 64-bit state does.
  std::uint64_t s = static_cast<std::uint64_t>(holdrand) * 214013u + 2531011u;
  holdrand = static_cast<std::int64_t>(s);
  lastState_ = s;
  return static_cast<int>((s >> 16) & 0x7fff);
}

int GameEngineFixedRandom::Random() { return Next(); }

std::int32_t GameEngineFixedRandom::Random(std::int32_t from, std::int32_t to) {
  const std::int64_t r = Next();
  if (from >= to) return from;
  const std::int64_t span = static_cast<std::int64_t>(to) - from + 1;
  return static_cast<std::int32_t>(from + r % span);
}

float GameEngineFixedRandom::Random(float from, float to) {
  const std::int64_t r = Next();
  const std::int64_t a = Cut(static_cast<double>(from) * 10000.0);
  const std::int64_t b = Cut(static_cast<double>(to) * 10000.0);
  std::int64_t v = a;
  if (a < b) {
    // Both ends lie within +-9.2e18, so b - a + 1 fits in 64 unsigned bits.
    const std::uint64_t span = static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a) + 1u;
    v = a + static_cast<std::int64_t>(static_cast<std::uint64_t>(r) % span);
  }
  return static_cast<float>(v) * 0.0001f;
}

bool GameEngineFixedRandom::RandomBool() {
  Next();
  return ((lastState_ >> 16) & 1u) != 0;
}

bool GameEngineFixedRandom::RandomBool(int chance) { return Next() % 100 < chance; }
