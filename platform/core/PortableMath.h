#pragma once
// Sine, cosine and arc cosine that give the same bits on every build the game runs on.
//
// The C libraries round these differently in the last bit for some arguments (the desktop's
// and the browser's do, and one library picks another routine on a processor with fused
// multiply-add), and where such a bit turns a joint or a body of the physics, a critter is
// pushed differently and the level plays differently. These are computed with the float and
// double operations IEEE 754 rounds the same everywhere (+, -, *, /, square root) and integer
// arithmetic; their source is compiled without contracting a*b+c into one operation. In the
// game's program they also stand in for the C library's sinf, cosf, sincosf and acosf
// (platform/physics/detail/BulletMath.c), which the physics library calls. Accuracy: under
// one unit in the last place of the float result.
//
// The algorithms are those of the Sun/FreeBSD math library (msun) for single precision: a
// reduction of the argument to [-pi/4, pi/4] and short polynomials evaluated in double;
// arguments past 2^28 * pi/2 are reduced exactly with 2/pi to 384 bits.

class PortableMath {
 public:
  /// The sine of `x` radians.
  static float Sin(float x);
  /// The cosine of `x` radians.
  static float Cos(float x);
  /// The arc cosine of `x` in radians, from 0 to pi; NaN outside [-1, 1].
  static float Acos(float x);
};
