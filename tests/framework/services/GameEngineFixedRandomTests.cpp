/*
 * Pins down the exact numbers GameEngineFixedRandom gives for a seed and how ranged and bool draws
 * are derived from them. Expected values come from the raw draws of seed 1, or from a second
 * generator that has the same seed and is stepped alongside.
 */
#include "framework/services/GameEngineFixedRandom.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(GameEngineFixedRandomTest, SeedOneGivesTheClassicSequence) {
  GameEngineFixedRandom r;
  r.Seed(1);
  EXPECT_EQ(r.Random(), 41);
  EXPECT_EQ(r.Random(), 18467);
  EXPECT_EQ(r.Random(), 6334);
  // A negative seed is sign-extended into the state.
  r.Seed(-1);
  EXPECT_EQ(r.holdrand, -1);
  EXPECT_EQ(&GameEngineFixedRandom::Instance(), &GameEngineFixedRandom::Instance());
}

TEST(GameEngineFixedRandomTest, IntegerRangesIncludeBothEndsAndAlwaysAdvance) {
  GameEngineFixedRandom r;
  r.Seed(1);
  EXPECT_EQ(r.Random(5, 5), 5);
  EXPECT_EQ(r.Random(), 18467);  // the draw above used 41
  r.Seed(1);
  EXPECT_EQ(r.Random(0, 9), 41 % 10);
  // The divisor counts both ends: 20 - 10 + 1 = 11, and 18467 % 11 is 9, so the draw is 19.
  EXPECT_EQ(r.Random(10, 20), 10 + 18467 % 11);
  EXPECT_EQ(r.Random(9, 3), 9);
}

TEST(GameEngineFixedRandomTest, RangesAtTheExtremesDoNotOverflow) {
  GameEngineFixedRandom r;
  r.Seed(7);
  for (int i = 0; i < 100; ++i) {
    std::int32_t v = r.Random(INT_MIN, INT_MAX);
    EXPECT_GE(v, INT_MIN);
    // A raw draw is at most 32767, so the result stays that close to the lower end however wide
    // the range is.
    EXPECT_LE(static_cast<std::int64_t>(v), static_cast<std::int64_t>(INT_MIN) + 32767);
    std::int32_t w = r.Random(-1, INT_MAX);
    EXPECT_GE(w, -1);
    float f = r.Random(-3.0e38f, 3.0e38f);
    EXPECT_TRUE(std::isfinite(f));
    float g = r.Random(-300000.0f, 300000.0f);  // beyond 32 bits once multiplied by 10000
    EXPECT_GE(g, -300000.0f);
    // At most 32767 steps of 0.0001 make 3.2767; the rest of 3.28 leaves room for float rounding.
    EXPECT_LE(g, -300000.0f + 3.28f);
  }
}

TEST(GameEngineFixedRandomTest, FloatRangesUseStepsOfATenThousandth) {
  GameEngineFixedRandom r;
  r.Seed(1);
  EXPECT_FLOAT_EQ(r.Random(0.0f, 1.0f), 41 * 0.0001f);
  EXPECT_FLOAT_EQ(r.Random(0.5f, 0.5f), 0.5f);
  // With the ends reversed the first argument comes back, as in the integer form.
  EXPECT_FLOAT_EQ(r.Random(2.0f, 1.0f), 2.0f);
}

TEST(GameEngineFixedRandomTest, RandomBoolOfAChanceDrawsFromAHundredOutcomes) {
  GameEngineFixedRandom r, shadow;
  r.Seed(3);
  shadow.Seed(3);
  bool hundredthOutcomeSeen = false;
  for (int i = 0; i < 2000; ++i) {
    hundredthOutcomeSeen |= shadow.Random() % 101 == 100;  // where a draw from 101 outcomes fails
    EXPECT_TRUE(r.RandomBool(100));
  }
  // Proves that the loop really met a draw that would tell 101 outcomes from 100.
  EXPECT_TRUE(hundredthOutcomeSeen);
  for (int i = 0; i < 500; ++i) EXPECT_FALSE(r.RandomBool(0));
  r.Seed(1);
  EXPECT_EQ(r.RandomBool(42), 41 % 100 < 42);
}

TEST(GameEngineFixedRandomTest, RandomBoolIsBitSixteenOfTheState) {
  GameEngineFixedRandom r, shadow;
  r.Seed(11);
  shadow.Seed(11);
  for (int i = 0; i < 50; ++i) {
    int raw = shadow.Random();
    // The lowest bit of the raw number is bit 16 of the state, and one bool uses up one draw, so
    // both generators stay in step.
    EXPECT_EQ(r.RandomBool(), (raw & 1) != 0);
  }
}

}  // namespace
