// The algorithms and coefficients follow msun (k_sinf.c, k_cosf.c, s_sinf.c, s_cosf.c,
// e_rem_pio2f.c, e_acosf.c), under this notice:
//
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   Developed at SunPro, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this software is freely granted,
//   provided that this notice is preserved.
//
// The reduction of huge arguments is our own (an exact product with 2/pi in 32-bit pieces).
#include "platform/core/PortableMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The bits of a float and back (by copy: not every standard library the game is built with
// has the cast for it).
std::uint32_t FloatBits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}
float BitsFloat(std::uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// Small multiples of pi/2 rounded to double.
constexpr double kPio2x1 = 1 * 1.57079632679489661923;
constexpr double kPio2x2 = 2 * 1.57079632679489661923;
constexpr double kPio2x3 = 3 * 1.57079632679489661923;
constexpr double kPio2x4 = 4 * 1.57079632679489661923;

/// sin(x) for |x| <= pi/4 (|sin(x)/x - s(x)| < 2^-37.5).
float SinKernel(double x) {
  constexpr double S1 = -0x15555554cbac77.0p-55;
  constexpr double S2 = 0x111110896efbb2.0p-59;
  constexpr double S3 = -0x1a00f9e2cae774.0p-65;
  constexpr double S4 = 0x16cd878c3b46a7.0p-71;
  const double z = x * x;
  const double w = z * z;
  const double r = S3 + z * S4;
  const double s = z * x;
  return static_cast<float>((x + s * (S1 + z * S2)) + s * w * r);
}

/// cos(x) for |x| <= pi/4 (|cos(x) - c(x)| < 2^-34.1).
float CosKernel(double x) {
  constexpr double C0 = -0x1ffffffd0c5e81.0p-54;
  constexpr double C1 = 0x155553e1053a42.0p-57;
  constexpr double C2 = -0x16c087e80f1e27.0p-62;
  constexpr double C3 = 0x199342e0ee5069.0p-68;
  const double z = x * x;
  const double w = z * z;
  const double r = C2 + z * C3;
  return static_cast<float>(((1.0 + z * C0) + w * C1) + (w * z) * r);
}

/// 2/pi to 384 bits, the first bit after the binary point first.
constexpr std::uint64_t kTwoOverPi[6] = {0xa2f9836e4e441529ull, 0xfc2757d1f534ddc0ull, 0xdb6295993c439041ull,
                                         0xfe5163abdebbc561ull, 0xb7246e3a424dd2e0ull, 0x06492eea09d1921cull};

/// 64 bits of 2/pi from bit `offset` on (0: the first bit after the binary point).
std::uint64_t TwoOverPiBits(int offset) {
  const int word = offset / 64, shift = offset % 64;
  if (shift == 0) return kTwoOverPi[word];
  return (kTwoOverPi[word] << shift) | (kTwoOverPi[word + 1] >> (64 - shift));
}

/// Reduces a finite |x| >= 2^28 * pi/2 (so x is a whole number) exactly: x = n * pi/2 + y
/// with |y| <= pi/4; returns n modulo 4.
int ReduceHuge(float x, double& y) {
  // 1. x = m * 2^k with a 24-bit whole m and k >= 5.
  const std::uint32_t bits = FloatBits(x);
  const std::uint32_t m = (bits & 0x7fffff) | 0x800000;
  const int k = static_cast<int>((bits >> 23) & 0xff) - 150;
  // 2. The bits of 2/pi worth 4 or more after the shift by k only add whole turns: the 128
  //    bits from the one worth 2 on give x * 2/pi modulo 4 to about 100 bits past the point.
  const std::uint64_t hi = TwoOverPiBits(k - 2), lo = TwoOverPiBits(k + 62);
  const std::uint32_t w[4] = {static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(lo >> 32),
                              static_cast<std::uint32_t>(hi), static_cast<std::uint32_t>(hi >> 32)};
  // 3. p = m * w modulo 2^128, in 32-bit pieces (least significant first); x * 2/pi modulo 4
  //    is p / 2^126.
  std::uint32_t p[4];
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t t = static_cast<std::uint64_t>(m) * w[i] + carry;
    p[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  // 4. The quarter turns are the top two bits; the rest is the fraction of a quarter turn,
  //    read as signed so that a fraction past one half counts from the next quarter.
  int n = static_cast<int>(p[3] >> 30);
  const std::uint64_t fracHi =
      (static_cast<std::uint64_t>((p[3] << 2) | (p[2] >> 30)) << 32) | ((p[2] << 2) | (p[1] >> 30));
  const std::uint64_t fracLo = (static_cast<std::uint64_t>((p[1] << 2) | (p[0] >> 30)) << 32) | (p[0] << 2);
  const auto signedHi = static_cast<std::int64_t>(fracHi);
  if (signedHi < 0) ++n;
  const double fraction = static_cast<double>(signedHi) * 0x1p-64 + static_cast<double>(fracLo) * 0x1p-128;
  y = fraction * 1.57079632679489661923;
  if (bits >> 31) {
    y = -y;
    n = -n;
  }
  return n & 3;
}

/// x = n * pi/2 + y with |y| <= pi/4 (about), for |x| > pi/4; returns n modulo 4.
int Reduce(float x, double& y) {
  constexpr double kToInt = 1.5 / 0x1p-52;
  constexpr double kPio4 = 0x1.921fb6p-1;
  constexpr double kInvPio2 = 6.36619772367581382433e-01;
  constexpr double kPio2Hi = 1.57079631090164184570e+00;  // the first 25 bits of pi/2
  constexpr double kPio2Lo = 1.58932547735281966916e-08;  // pi/2 - kPio2Hi
  const std::uint32_t ix = FloatBits(x) & 0x7fffffff;
  if (ix >= 0x4dc90fdb) return ReduceHuge(x, y);
  // Rounded to the nearest whole number by adding and taking away 1.5 * 2^52.
  double fn = static_cast<double>(x) * kInvPio2 + kToInt - kToInt;
  int n = static_cast<int>(fn);
  y = x - fn * kPio2Hi - fn * kPio2Lo;
  if (y < -kPio4) {
    --n;
    fn -= 1;
    y = x - fn * kPio2Hi - fn * kPio2Lo;
  } else if (y > kPio4) {
    ++n;
    fn += 1;
    y = x - fn * kPio2Hi - fn * kPio2Lo;
  }
  return n & 3;
}

/// p(z)/q(z) of the arc cosine's rational approximation.
float AcosRatio(float z) {
  constexpr float pS0 = 1.6666586697e-01f;
  constexpr float pS1 = -4.2743422091e-02f;
  constexpr float pS2 = -8.6563630030e-03f;
  constexpr float qS1 = -7.0662963390e-01f;
  const float p = z * (pS0 + z * (pS1 + z * pS2));
  const float q = 1.0f + z * qS1;
  return p / q;
}

}  // namespace

float PortableMath::Sin(float x) {
  const std::uint32_t bits = FloatBits(x);
  const bool negative = bits >> 31;
  const std::uint32_t ix = bits & 0x7fffffff;
  // 1. Near zero sin(x) is x; up to 9 pi/4 the nearest multiple of pi/2 is taken off directly.
  if (ix <= 0x3f490fda) {           // |x| <= pi/4
    if (ix < 0x39800000) return x;  // |x| < 2^-12
    return SinKernel(x);
  }
  if (ix <= 0x407b53d1) {    // |x| <= 5 pi/4
    if (ix <= 0x4016cbe3) {  // |x| <= 3 pi/4
      return negative ? -CosKernel(x + kPio2x1) : CosKernel(x - kPio2x1);
    }
    return SinKernel(negative ? -(x + kPio2x2) : -(x - kPio2x2));
  }
  if (ix <= 0x40e231d5) {    // |x| <= 9 pi/4
    if (ix <= 0x40afeddf) {  // |x| <= 7 pi/4
      return negative ? CosKernel(x + kPio2x3) : -CosKernel(x - kPio2x3);
    }
    return SinKernel(negative ? x + kPio2x4 : x - kPio2x4);
  }
  // 2. Infinity and NaN give NaN.
  if (ix >= 0x7f800000) return x - x;
  // 3. Otherwise by the quarter turn the argument falls in.
  double y = 0;
  switch (Reduce(x, y)) {
    case 0:
      return SinKernel(y);
    case 1:
      return CosKernel(y);
    case 2:
      return SinKernel(-y);
    default:
      return -CosKernel(y);
  }
}

float PortableMath::Cos(float x) {
  const std::uint32_t bits = FloatBits(x);
  const bool negative = bits >> 31;
  const std::uint32_t ix = bits & 0x7fffffff;
  // 1. Near zero cos(x) is 1; up to 9 pi/4 the nearest multiple of pi/2 is taken off directly.
  if (ix <= 0x3f490fda) {              // |x| <= pi/4
    if (ix < 0x39800000) return 1.0f;  // |x| < 2^-12
    return CosKernel(x);
  }
  if (ix <= 0x407b53d1) {                                                          // |x| <= 5 pi/4
    if (ix > 0x4016cbe3) return -CosKernel(negative ? x + kPio2x2 : x - kPio2x2);  // |x| > 3 pi/4
    return negative ? SinKernel(x + kPio2x1) : SinKernel(kPio2x1 - x);
  }
  if (ix <= 0x40e231d5) {                                                         // |x| <= 9 pi/4
    if (ix > 0x40afeddf) return CosKernel(negative ? x + kPio2x4 : x - kPio2x4);  // |x| > 7 pi/4
    return negative ? SinKernel(-x - kPio2x3) : SinKernel(x - kPio2x3);
  }
  // 2. Infinity and NaN give NaN.
  if (ix >= 0x7f800000) return x - x;
  // 3. Otherwise by the quarter turn the argument falls in.
  double y = 0;
  switch (Reduce(x, y)) {
    case 0:
      return CosKernel(y);
    case 1:
      return SinKernel(-y);
    case 2:
      return -CosKernel(y);
    default:
      return SinKernel(y);
  }
}

float PortableMath::Acos(float x) {
  constexpr float kPio2Hi = 1.5707962513e+00f;
  constexpr float kPio2Lo = 7.5497894159e-08f;
  const std::uint32_t bits = FloatBits(x);
  const bool negative = bits >> 31;
  const std::uint32_t ix = bits & 0x7fffffff;
  // 1. |x| >= 1 and NaN: the ends, or NaN.
  if (ix >= 0x3f800000) {
    if (ix == 0x3f800000) return negative ? 2 * kPio2Hi + 0x1p-120f : 0.0f;
    return std::numeric_limits<float>::quiet_NaN();
  }
  // 2. |x| < 1/2: pi/2 - asin(x).
  if (ix < 0x3f000000) {
    if (ix <= 0x32800000) return kPio2Hi + 0x1p-120f;  // |x| < 2^-26
    return kPio2Hi - (x - (kPio2Lo - x * AcosRatio(x * x)));
  }
  // 3. x < -1/2: pi - 2 asin(sqrt((1 + x) / 2)).
  if (negative) {
    const float z = (1 + x) * 0.5f;
    const float s = std::sqrt(z);
    const float w = AcosRatio(z) * s - kPio2Lo;
    return 2 * (kPio2Hi - (s + w));
  }
  // 4. x > 1/2: 2 asin(sqrt((1 - x) / 2)), with the square root split for precision.
  const float z = (1 - x) * 0.5f;
  const float s = std::sqrt(z);
  const float df = BitsFloat(FloatBits(s) & 0xfffff000);
  const float c = (z - df * df) / (s + df);
  const float w = AcosRatio(z) * s + c;
  return 2 * (df + w);
}

// For the C definitions that stand in for the C library's (platform/physics/detail/BulletMath.c).
extern "C" float CrittersPortableSin(float x) { return PortableMath::Sin(x); }
extern "C" float CrittersPortableCos(float x) { return PortableMath::Cos(x); }
extern "C" float CrittersPortableAcos(float x) { return PortableMath::Acos(x); }
