#include "platform/core/PortableMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

float FromBits(std::uint32_t b) { return std::bit_cast<float>(b); }
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

struct SinCosCase {
  std::uint32_t x, sin, cos;
};

// Each result is the correctly rounded float (checked against a 700-bit computation), so the
// same bits must come out on every build and processor. Among them: both sides of each
// reduction boundary, whole turns, arguments the C libraries round differently (0.1992...,
// where one gives 0x3e4aa737), and huge ones that need the long reduction.
constexpr SinCosCase kSinCos[] = {
    {0x00000000, 0x00000000, 0x3f800000},  // 0
    {0x80000000, 0x80000000, 0x3f800000},  // -0
    {0x3727c5ac, 0x3727c5ac, 0x3f800000},  // 1e-5: sin x = x
    {0x3f000000, 0x3ef57744, 0x3f60a940},  // 0.5
    {0x3f490fda, 0x3f3504f3, 0x3f3504f4},  // just under pi/4
    {0x3f490fdb, 0x3f3504f3, 0x3f3504f3},  // pi/4
    {0x3f800000, 0x3f576aa4, 0x3f0a5140},  // 1
    {0x40000000, 0x3f68c7b7, 0xbed51133},  // 2
    {0x40490fdb, 0xb3bbbd2e, 0xbf800000},  // pi
    {0x40600000, 0xbeb399dc, 0xbf6fbba0},  // 3.5
    {0x40a00000, 0xbf757c10, 0x3e913c2c},  // 5
    {0xc0e9999a, 0xbf59b639, 0x3f06ad01},  // -7.3
    {0x41200000, 0xbf0b44f8, 0xbf56cd64},  // 10
    {0x42c80000, 0xbf01a12e, 0x3f5cc0ee},  // 100
    {0x47c35000, 0x3d126d55, 0xbf7fd61c},  // 1e5
    {0x3e4bfff9, 0x3e4aa736, 0x3f7aefcc},  // 0.199218646
    {0x3e29fffa, 0x3e293857, 0x3f7c7af3},  // 0.166015536
    {0x4dc90fdb, 0xbf3d5f98, 0x3f2c42b6},  // 2^28 * pi/2: the first huge argument
    {0x501502f9, 0xbef99a64, 0x3f5f84c5},  // 1e10
    {0x7f61b1e6, 0x3f5ff9c4, 0xbef7f57c},  // 3e38
    {0xff7fffff, 0x3f0599b3, 0x3f5a5f96},  // the lowest float
};

TEST(PortableMathTest, SineAndCosineGiveTheSameBitsEverywhere) {
  for (const SinCosCase& c : kSinCos) {
    const float x = FromBits(c.x);
    EXPECT_EQ(Bits(PortableMath::Sin(x)), c.sin) << "sin " << x << std::hexfloat << " " << x;
    EXPECT_EQ(Bits(PortableMath::Cos(x)), c.cos) << "cos " << x << std::hexfloat << " " << x;
  }
}

TEST(PortableMathTest, ArcCosineGivesTheSameBitsEverywhere) {
  constexpr std::uint32_t kCases[][2] = {
      {0x00000000, 0x3fc90fda},  // 0: pi/2
      {0x31000000, 0x3fc90fda},  // 1.9e-9
      {0x3e99999a, 0x3fa20faf},  // 0.3
      {0x3f000000, 0x3f860a92},  // 0.5
      {0xbf000000, 0x40060a92},  // -0.5
      {0xbf400000, 0x401ace94},  // -0.75
      {0x3f73a987, 0x3e9f9a96},  // 0.951805532, rounded differently by the C libraries
      {0x3f7ae148, 0x3e4d248d},  // 0.98
      {0x3f800000, 0x00000000},  // 1
      {0xbf800000, 0x40490fda},  // -1: pi
  };
  for (const auto& c : kCases) {
    const float x = FromBits(c[0]);
    EXPECT_EQ(Bits(PortableMath::Acos(x)), c[1]) << "acos " << x;
  }
}

TEST(PortableMathTest, OutsideTheDomainIsNotANumber) {
  EXPECT_TRUE(std::isnan(PortableMath::Sin(INFINITY)));
  EXPECT_TRUE(std::isnan(PortableMath::Cos(-INFINITY)));
  EXPECT_TRUE(std::isnan(PortableMath::Sin(NAN)));
  EXPECT_TRUE(std::isnan(PortableMath::Acos(1.5f)));
  EXPECT_TRUE(std::isnan(PortableMath::Acos(-1.0000001f)));
  EXPECT_TRUE(std::isnan(PortableMath::Acos(NAN)));
}

TEST(PortableMathTest, TheProgramsFloatFunctionsAreThePortableOnes) {
  // The physics library calls the C library's names: in this program they are ours. (The C
  // libraries give 0x3e4aa737 for the first sine, 0x3e9f9a95 for the arc cosine, on some
  // processors.) Called through pointers, so the compiler cannot work them out itself.
  float (*volatile sine)(float) = &sinf;
  float (*volatile cosine)(float) = &cosf;
  float (*volatile arcCosine)(float) = &acosf;
  for (const SinCosCase& c : kSinCos) {
    EXPECT_EQ(Bits(sine(FromBits(c.x))), c.sin) << std::hexfloat << FromBits(c.x);
    EXPECT_EQ(Bits(cosine(FromBits(c.x))), c.cos) << std::hexfloat << FromBits(c.x);
  }
  EXPECT_EQ(Bits(arcCosine(FromBits(0x3f73a987))), 0x3e9f9a96u);
  float s = 0, co = 0;
  sincosf(FromBits(0x3e4bfff9), &s, &co);
  EXPECT_EQ(Bits(s), 0x3e4aa736u);
  EXPECT_EQ(Bits(co), 0x3f7aefccu);
}

}  // namespace
