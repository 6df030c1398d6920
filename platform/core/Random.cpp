/*
 * Every draw comes from one shared Mersenne Twister, so results depend on the seed and on the
 * order of all calls.
 */
#include "platform/core/Random.h"

#include <random>

namespace {
std::mt19937& Generator() {
  static std::mt19937 g(1);
  return g;
}
}  // namespace

void Random::InitState(std::uint32_t seed) { Generator().seed(seed); }

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Drawn by hand: the standard distributions may differ between library versions.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  std::uint64_t r = (static_cast<std::uint64_t>(Generator()()) << 32 | Generator()()) % span;
  // For min -2 and maxExclusive 3 the span is 5, r is 0 to 4 and the result -2 to 2.
  return static_cast<int>(min + static_cast<std::int64_t>(r));
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

float Random::value() { return static_cast<float>(Generator()() / 4294967295.0); }
